#include "monitor_platform.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include "monitor_version.h"

namespace {

volatile std::sig_atomic_t* g_pStop = nullptr;

void OnStopSignal(int) {
  if (g_pStop != nullptr) *g_pStop = 1;
}

}  // namespace

void InstallStopHandlers(volatile std::sig_atomic_t* pStop) {
  g_pStop = pStop;
  struct sigaction action = {};
  action.sa_handler = &OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

void StopHandlersFinished() {}

bool StdoutIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

bool EnableTerminalEscapes() { return true; }

int TerminalColumns() {
  struct winsize size = {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

// A shared library carries no version that the process could read back; the library and the
// monitor are built and shipped together.
std::string LoadedLibraryVersion() { return std::string(kMonitorVersion) + " (as built)"; }
