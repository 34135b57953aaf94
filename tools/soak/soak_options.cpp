/*
 * Binds each command-line option straight to a field of SoakOptions, so a field keeps its default
 * unless its option is given, and turns the parser's exceptions into an exit code.
 */
#include "soak_options.h"

#include <CLI/CLI.hpp>

int ParseSoakOptions(int argc, char** argv, SoakOptions* pOptions) {
  CLI::App app{
      "Drives Norlen on the simulator with notifications, texts and queries from several "
      "threads, checks every record and every counter, and watches the resident memory."};
  app.add_option("--notifications", pOptions->nNotifications, "notifications to send in all")
      ->check(CLI::Range(uint64_t{1000}, uint64_t{1} << 40));
  app.add_option("--threads", pOptions->nThreads, "sender threads")->check(CLI::Range(1, 64));
  app.add_option("--query-interval-ms", pOptions->nQueryIntervalMs,
                 "one query per this many milliseconds; 0 sends none")
      ->check(CLI::Range(0, 60000));
  app.add_option("--max-growth-mib", pOptions->nMaxGrowthMiB,
                 "how far the resident memory may grow from 10% of the run to its end; 0 does "
                 "not check")
      ->check(CLI::Range(0, 65536));
  app.set_version_flag("--version", "norlen-soak " NORLEN_PROJECT_VERSION, "print the version");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help and --version arrive here as exceptions too: exit prints their text and returns 0, a
    // usage error gives a positive code, so neither collides with -1.
    return app.exit(e);
  }
  return -1;
}
