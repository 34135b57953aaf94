/*
 * Turns the command line into a ViewerOptions with CLI11: the watch options shared with the
 * monitor, then the viewer's own two. Some values are collected as text, checked during the parse
 * and converted only once it has succeeded. Everything is built in a local object, so the caller's
 * options change only on the path that sets bRun.
 */
#include "viewer_options.h"

#include <CLI/CLI.hpp>

#include <utility>

#include "symbol_table.h"  // kMaxScale
#include "viewer_settings.h"

ViewerParseOutcome ParseViewerOptions(int argc, const char* const* argv, ViewerOptions* pOptions) {
  CLI::App app{
      "Shows what Norlen delivers in a window: a live table of the subscribed symbols, the "
      "latest texts, the library's counters, and the answers of queries.",
      "norlen-viewer"};
  app.footer(
      "Without --id or --key it subscribes to the simulator's default symbols.\n"
      "Example: norlen-viewer --key DEMO:ALPHA --query DEMO,ALPHA,20261222,1,5");

  ViewerOptions options;
  WatchTexts texts;
  AddWatchOptions(&app, &options.ids, &texts, "send a query and open its answer (repeatable)");
  std::string scale;
  app.add_option("--scale", scale,
                 "decimal places of the prices, 0 to " + std::to_string(kMaxScale) +
                     " (default: as last time, else 2)")
      ->type_name("N")
      ->check(WholeNumber(0, kMaxScale, "decimal places"));
  app.add_option("--settings", options.settingsPath,
                 "the settings file to restore and save (default: " + DefaultSettingsPath() + ")")
      ->type_name("FILE")
      ->check(Check([](const std::string& text) { return NotAnOption(text, "a file name"); }));

  ViewerParseOutcome outcome;
  // CallForHelp derives from ParseError, so its handler has to come first; otherwise --help would
  // end with exit code 2 and an error text instead of the usage and 0.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    outcome.message = app.help();
    return outcome;
  } catch (const CLI::ParseError& e) {
    outcome.nExitCode = 2;
    // As the monitor says it: one line with what is wrong, one with where the options are.
    outcome.message =
        std::string("norlen-viewer: ") + e.what() + "\nRun 'norlen-viewer --help' for the options.";
    return outcome;
  }
  ReadWatchTexts(texts, &options.keys, &options.queries, &options.nCheckIntervalMs);
  uint64_t nScale = 0;
  // When no number is read, nScale keeps -1, which leaves the choice to the saved settings.
  if (ParseWhole(scale, 0, kMaxScale, &nScale)) options.nScale = static_cast<int>(nScale);
  if (options.settingsPath.empty()) options.settingsPath = DefaultSettingsPath();
  *pOptions = std::move(options);
  outcome.bRun = true;
  return outcome;
}
