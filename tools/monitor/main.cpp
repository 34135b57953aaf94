// norlen-monitor: the first client program to reach for. See `norlen-monitor --help`.
#include <csignal>
#include <exception>
#include <iostream>
#include <memory>
#include <vector>

#include "board_output.h"
#include "human_output.h"
#include "json_output.h"
#include "monitor_client.h"
#include "monitor_platform.h"
#include "monitor_version.h"
#include "options.h"
#include "record_output.h"

namespace {

volatile std::sig_atomic_t g_nStopRequested = 0;

}  // namespace

int main(int argc, char** argv) {
  try {
    MonitorOptions options;
    const ParseOutcome outcome = ParseOptions(argc, argv, &options, std::cout, std::cerr);
    if (outcome.bShowVersion) {
      std::cout << "norlen-monitor " << kMonitorVersion << "\nNorlen " << LoadedLibraryVersion()
                << '\n';
      return kExitClean;
    }
    if (!outcome.bRun) return outcome.nExitCode;
    InstallStopHandlers(&g_nStopRequested);
    std::unique_ptr<MonitorOutput> output;
    if (options.bJson) {
      output = std::make_unique<JsonOutput>(std::cout);
    } else if (options.bBoard) {
      // In place where the output is a terminal that takes escape sequences, else frame by frame.
      const bool bInPlace = StdoutIsTerminal() && EnableTerminalEscapes();
      output = std::make_unique<BoardOutput>(std::cout, bInPlace, &TerminalColumns, options.keys,
                                             &TerminalRows);
    } else {
      output = std::make_unique<HumanOutput>(std::cout);
    }
    std::vector<MonitorOutput*> outputs = {output.get()};
    std::unique_ptr<RecordOutput> record;
    if (!options.recordPath.empty()) {
      record = std::make_unique<RecordOutput>(options.recordPath);
      outputs.push_back(record.get());
    }
    MonitorClient client(options, outputs, &g_nStopRequested);
    int nExit = client.Run(std::cerr);
    StopHandlersFinished();
    // A stream that failed once stays failed, so one check at the end covers every line. A run
    // that stopped at the failed write has said so already.
    if (nExit != kExitFailure && !(std::cout << std::flush)) {
      std::cerr << "norlen-monitor: the output could not be written\n";
      nExit = kExitFailure;
    }
    return nExit;
  } catch (const std::exception& e) {
    std::cerr << "norlen-monitor: " << e.what() << '\n';
    StopHandlersFinished();
    return kExitFailure;
  }
}
