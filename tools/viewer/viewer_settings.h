// What the viewer remembers from one run to the next: the subscriptions, the columns and their
// order, the scales and the main window's place. They live in a per-user text file,
// %APPDATA%\Norlen\norlen-viewer.ini, written as the viewer closes:
//   [subscriptions]      id=CEDAR, key=ALPHA:SPOT (one line each)
//   [view]               scale=2, columns=id,key,last,..., window=LEFT,TOP,RIGHT,BOTTOM,STATE
//   [scales]             ALPHA:SPOT=4 (a symbol's own scale)
// A line that does not read is skipped, so a damaged file costs only what it damaged.
#ifndef NORLEN_TOOLS_VIEWER_VIEWER_SETTINGS_H_
#define NORLEN_TOOLS_VIEWER_VIEWER_SETTINGS_H_

#include <string>
#include <utility>
#include <vector>

#include "watch_options.h"  // KeySpec

struct WindowPlace {
  bool bValid = false;
  int nLeft = 0;
  int nTop = 0;
  int nRight = 0;
  int nBottom = 0;
  bool bMaximized = false;
};

struct ViewerSettings {
  bool bHaveSubscriptions = false;  // the file has the section (it may be empty)
  std::vector<std::string> ids;
  std::vector<KeySpec> keys;
  int nScale = -1;           // -1: none saved
  std::vector<int> columns;  // SymbolColumn values in their order on screen; empty: none saved
  std::vector<std::pair<std::string, int>> symbolScales;  // "ID:KEY" and its scale
  WindowPlace window;
};

// The file's text for settings, and the settings of a text. Any thread.
std::string FormatSettings(const ViewerSettings& settings);
ViewerSettings ParseSettings(const std::string& text);

// %APPDATA%\Norlen\norlen-viewer.ini, or a name in the current folder without APPDATA.
std::string DefaultSettingsPath();
// Reads the file at path into *pSettings; false (and *pSettings untouched) when it cannot be
// read.
bool LoadSettings(const std::string& path, ViewerSettings* pSettings);
// Writes the file whole or not at all (a new file, then renamed over the old one), making its
// folder when needed. Returns false when it could not be written.
bool SaveSettings(const std::string& path, const ViewerSettings& settings);

#endif  // NORLEN_TOOLS_VIEWER_VIEWER_SETTINGS_H_
