#include "viewer_options.h"

#include <CLI/CLI.hpp>

#include <utility>

namespace {

// Adapts a parse function of the monitor's options to a CLI11 check that reports its error.
template <typename Parsed>
CLI::Validator SpecCheck(std::string (*pParse)(const std::string&, Parsed*), const char* pszName) {
  return CLI::Validator(
      [pParse](std::string& text) {
        Parsed wanted;
        return pParse(text, &wanted);
      },
      "", pszName);
}

}  // namespace

ViewerParseOutcome ParseViewerOptions(int argc, const char* const* argv, ViewerOptions* pOptions) {
  CLI::App app{
      "Shows what Norlen delivers in a window: a live table of the subscribed symbols, the "
      "latest texts, the library's counters, and the answers of queries.",
      "norlen-viewer"};
  app.footer(
      "Without --id or --key it subscribes to the simulator's default symbols.\n"
      "Example: norlen-viewer --key DEMO:ALPHA --query DEMO,ALPHA,20261222,1,5");

  ViewerOptions options;
  std::vector<std::string> keyTexts;
  std::vector<std::string> queryTexts;
  app.add_option("--id", options.ids, "connect to a whole identifier (repeatable)")
      ->allow_extra_args(false)
      ->type_name("ID");
  app.add_option("--key", keyTexts, "add one key under an identifier (repeatable)")
      ->allow_extra_args(false)
      ->type_name("ID:KEY")
      ->check(SpecCheck(&ParseKeySpec, "ID:KEY"));
  app.add_option("--query", queryTexts, "send a query and open its answer (repeatable)")
      ->allow_extra_args(false)
      ->type_name("BID,KEY,TRADEDATE,RESETSEED,RECCOUNT")
      ->check(SpecCheck(&ParseQuerySpec, "QUERY"));
  app.add_option("--check-interval", options.nCheckIntervalMs,
                 "milliseconds between connection checks (default 5000)")
      ->type_name("MS")
      ->check(CLI::Range(1u, 86400000u).description(""));

  ViewerParseOutcome outcome;
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    outcome.message = app.help();
    return outcome;
  } catch (const CLI::ParseError& e) {
    outcome.nExitCode = 2;
    outcome.message = std::string("norlen-viewer: ") + e.what() + "\n\n" + app.help();
    return outcome;
  }
  for (const std::string& text : keyTexts) {
    options.keys.emplace_back();
    ParseKeySpec(text, &options.keys.back());
  }
  for (const std::string& text : queryTexts) {
    options.queries.emplace_back();
    ParseQuerySpec(text, &options.queries.back());
  }
  *pOptions = std::move(options);
  outcome.bRun = true;
  return outcome;
}
