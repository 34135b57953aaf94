// What a module knows of its own loading and unloading. On Windows its entry point says so
// (win32/dllmain.cpp, shared by Norlen.dll, Plexom.dll and the unload probe of tests/platform);
// the framework's threads, Norlen's unload guard and the simulator's engine ask.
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

// What the system's loader does for a module (win32/loader.cpp, posix/loader.cpp).

// Keeps the calling module mapped for the rest of the process, so that threads it started
// never run in unmapped code; a later FreeLibrary leaves it in place. Windows only: on Linux
// nothing is done, since there a module's static objects are destroyed outside any loader lock
// and can stop and join its threads. Any thread; calling it again is harmless.
void ModulePinForProcess() noexcept;
// True once the process has begun to exit as the loader knows it, which on Windows is already
// while the modules that depend on the calling one are detached, before its own entry point
// has been told (ModuleIsProcessExiting). Threads other than the caller may have vanished:
// nothing may wait for them. Always false on Linux. Any thread.
bool LoaderIsEndingProcess() noexcept;

#endif  // NORLEN_PLATFORM_MODULE_H_
