// norlen-viewer: the windowed client. See `norlen-viewer --help`.
#include <cstdio>
#include <exception>
#include <string>

#include "main_window.h"
#include "viewer_loop.h"
#include "viewer_options.h"

namespace {

// A GUI program may have no console: messages go to a message box, and to stderr for a
// program started from a shell.
void Tell(const std::string& text, bool bError) {
  std::fputs(text.c_str(), stderr);
  std::fputc('\n', stderr);
  MessageBoxA(nullptr, text.c_str(), "norlen-viewer",
              MB_OK | (bError ? MB_ICONERROR : MB_ICONINFORMATION));
}

}  // namespace

int main(int argc, char** argv) {
  try {
    ViewerOptions options;
    const ViewerParseOutcome outcome = ParseViewerOptions(argc, argv, &options);
    if (!outcome.bRun) {
      Tell(outcome.message, outcome.nExitCode != 0);
      return outcome.nExitCode;
    }
    std::string error;
    const HWND hMain = MainWindow::Create(options, SW_SHOWNORMAL, &error);
    if (hMain == nullptr) {
      Tell("norlen-viewer: " + error, true);
      return 1;
    }
    ViewerLoop loop(hMain, MainWindow::Accelerators());
    return loop.Run();
  } catch (const std::exception& e) {
    Tell(std::string("norlen-viewer: ") + e.what(), true);
    return 1;
  }
}
