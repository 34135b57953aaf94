// What the monitor needs of the system beyond the window messages: stop requests, the console,
// and the loaded library's version. posix/ and win32/ each implement all of it.
#ifndef NORLEN_TOOLS_MONITOR_MONITOR_PLATFORM_H_
#define NORLEN_TOOLS_MONITOR_MONITOR_PLATFORM_H_

#include <csignal>
#include <string>

// From now on Ctrl+C and SIGTERM (on Windows: Ctrl+C, Ctrl+Break and the console's close, logoff
// and shutdown events) set *pStop to 1 instead of ending the process, so the run ends as its
// deadline would; on POSIX SIGPIPE is ignored, so a write to a pipe whose reader went away fails.
// The flag must live for the rest of the process. Call once, from main.
void InstallStopHandlers(volatile std::sig_atomic_t* pStop);

// The run has stopped the library and printed its summary. On Windows a console close, logoff or
// shutdown event ends the process as soon as its handler returns, so the handler waits (at most a
// few seconds) for this call. Call once, from the thread that ran the monitor.
void StopHandlersFinished();

// True when standard output is a terminal (a console on Windows).
bool StdoutIsTerminal();

// Makes the terminal on standard output take ANSI escape sequences (on Windows 10 and later the
// console's virtual-terminal mode). False when it cannot.
bool EnableTerminalEscapes();

// Columns of the terminal on standard output; 0 when unknown.
int TerminalColumns();

// Rows of the terminal on standard output; 0 when unknown.
int TerminalRows();

// The version of the Norlen library in the process as the library itself states it (Windows: the
// DLL's version resource; Linux: its file's name), else the version the monitor was built with
// followed by " (as built)".
std::string LoadedLibraryVersion();

#endif  // NORLEN_TOOLS_MONITOR_MONITOR_PLATFORM_H_
