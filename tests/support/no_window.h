// A window handle that names no window, so every post to it fails at once and allocates
// nothing anywhere: for driving the sink or the library without a client window.
#ifndef NORLEN_TESTS_SUPPORT_NO_WINDOW_H_
#define NORLEN_TESTS_SUPPORT_NO_WINDOW_H_

#include <cstdint>

#include "platform/win.h"

inline HWND NoWindow() noexcept {
  return reinterpret_cast<HWND>(static_cast<intptr_t>(0x7FFF0002));
}

#endif  // NORLEN_TESTS_SUPPORT_NO_WINDOW_H_
