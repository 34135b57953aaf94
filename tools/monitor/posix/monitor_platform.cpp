#include "monitor_platform.h"

#include <dlfcn.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "monitor_version.h"
#include "norlen.h"
#include <windows.h>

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
  // A reader that goes away (| head -1) makes the next write fail instead of ending the process
  // unseen, so the run stops as on any failed write: QZMFini, the record file closed whole, one
  // line on stderr and exit 1.
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}

void StopHandlersFinished() {}

bool StdoutIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

bool EnableTerminalEscapes() { return true; }

int TerminalColumns() {
  struct winsize size = {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

int TerminalRows() {
  struct winsize size = {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_row;
}

// The library states its version in its file's name (libnorlen.so.1.2.3, which the names the
// loader follows link to), so the file it was loaded from tells.
std::string LoadedLibraryVersion() {
  const std::string built = std::string(kMonitorVersion) + " (as built)";
  Dl_info info = {};
  if (dladdr(reinterpret_cast<void*>(&QZMInit), &info) == 0 || info.dli_fname == nullptr) {
    return built;
  }
  char szPath[PATH_MAX];
  if (realpath(info.dli_fname, szPath) == nullptr) return built;
  const std::string path = szPath;
  const std::string marker = "libnorlen.so.";
  const std::size_t nAt = path.rfind(marker);
  if (nAt == std::string::npos) return built;
  const std::string version = path.substr(nAt + marker.size());
  if (version.empty() || version.find_first_not_of("0123456789.") != std::string::npos) {
    return built;
  }
  return version;
}
