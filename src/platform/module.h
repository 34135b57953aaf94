// What a module knows of its own unloading. Its entry point says so (win32/dllmain.cpp, Norlen's,
// which the unload probe of tests/platform shares); the framework's threads and Norlen's unload
// guard ask.
#ifndef NORLEN_PLATFORM_MODULE_H_
#define NORLEN_PLATFORM_MODULE_H_

#if defined(_WIN32)
constexpr char kPathSeparator = '\\';
#else
constexpr char kPathSeparator = '/';
#endif

// Called by a module's entry point when it is being unloaded, before its static objects are
// destroyed. bProcessExit is true when the whole process ends (the other threads are already
// gone, so nothing may wait for them).
void ModuleSetUnloading(bool bProcessExit) noexcept;
// True between ModuleSetUnloading and the end of the module. On Windows the loader lock is
// then held: no wait for a thread's exit may be made.
bool ModuleIsUnloading() noexcept;
// True when the process is exiting; waits and unregistrations must then be skipped.
bool ModuleIsProcessExiting() noexcept;

#endif  // NORLEN_PLATFORM_MODULE_H_
