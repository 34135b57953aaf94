// The command line of norlen-viewer: what to watch from the start. --id, --key and --query read
// as the monitor's do, so a user and a test start both tools the same way; --scale and
// --settings are the viewer's own.
#ifndef NORLEN_TOOLS_VIEWER_VIEWER_OPTIONS_H_
#define NORLEN_TOOLS_VIEWER_VIEWER_OPTIONS_H_

#include <string>
#include <vector>

#include "watch_options.h"  // KeySpec, QuerySpec and their parsers, shared with the monitor

struct ViewerOptions {
  std::vector<std::string> ids;  // --id: whole identifiers to connect to
  std::vector<KeySpec> keys;     // --key
  std::vector<QuerySpec> queries;
  unsigned nCheckIntervalMs = 5000;  // QZMCheckConnect period
  int nScale = -1;                   // --scale: decimal places of prices; -1: the settings' or 2
  // --settings: the file that the viewer restores from at its start and saves to as it closes;
  // empty: none (a test's viewer). The parse puts the per-user file here when none is given.
  std::string settingsPath;
  unsigned nFlashMs = 600;  // how long a changed cell flashes (tests lengthen it)
};

// What the caller does after ParseViewerOptions.
struct ViewerParseOutcome {
  bool bRun = false;    // the options are complete: open the viewer
  int nExitCode = 0;    // when not running: 0 after --help, 2 for bad arguments
  std::string message;  // the usage, or what is wrong and a pointer to --help; empty when running
};

// Parses argv (argv[0] is the program) into *pOptions. A GUI program has no console to print
// to, so the usage and errors come back as text for the caller to show. Any thread.
ViewerParseOutcome ParseViewerOptions(int argc, const char* const* argv, ViewerOptions* pOptions);

#endif  // NORLEN_TOOLS_VIEWER_VIEWER_OPTIONS_H_
