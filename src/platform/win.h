// The Win32 window-message subset that Norlen uses: the real <windows.h> on Windows, the
// emulation (libwin32msg) on Linux. Code outside the platform layer includes this header,
// never <windows.h> itself.
#ifndef NORLEN_PLATFORM_WIN_H_
#define NORLEN_PLATFORM_WIN_H_

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#endif
#include <windows.h>

// True where the real Win32 stands behind this header, false for the Linux emulation. Code that
// runs on both can say which of the rules that differ between them it relies on.
#if defined(_WIN32)
constexpr bool kNativeWin32 = true;
#else
constexpr bool kNativeWin32 = false;
#endif

#endif  // NORLEN_PLATFORM_WIN_H_
