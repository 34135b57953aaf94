// norlen-monitor: the first client program to reach for. See `norlen-monitor --help`.
#include <csignal>
#include <exception>
#include <iostream>
#include <memory>

#include "human_output.h"
#include "json_output.h"
#include "monitor_client.h"
#include "options.h"

namespace {

volatile std::sig_atomic_t g_nInterrupted = 0;

void OnInterrupt(int) { g_nInterrupted = 1; }

}  // namespace

int main(int argc, char** argv) {
  try {
    MonitorOptions options;
    const ParseOutcome outcome = ParseOptions(argc, argv, &options, std::cout, std::cerr);
    if (!outcome.bRun) return outcome.nExitCode;
    std::signal(SIGINT, &OnInterrupt);
    std::unique_ptr<MonitorOutput> output;
    if (options.bJson) {
      output = std::make_unique<JsonOutput>(std::cout);
    } else {
      output = std::make_unique<HumanOutput>(std::cout);
    }
    MonitorClient client(options, output.get(), &g_nInterrupted);
    return client.Run(std::cerr);
  } catch (const std::exception& e) {
    std::cerr << "norlen-monitor: " << e.what() << '\n';
    return 1;
  }
}
