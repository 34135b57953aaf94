/*
 * Converts the viewer's settings to and from sectioned text and moves that text to and from disk.
 * SaveSettings writes the output of FormatSettings to a temporary file that then replaces the old
 * one; LoadSettings reads the whole file and hands it to ParseSettings, which tracks the current
 * section and passes view lines to ReadView. Writer and reader must agree on section names, line
 * names and separators, because an unknown line is dropped without a report.
 */
#include "viewer_settings.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <windows.h>
#include "symbol_list.h"   // column names
#include "symbol_table.h"  // kMaxScale

namespace {

constexpr char kFileName[] = "norlen-viewer.ini";

bool ReadInt(const std::string& text, long nLow, long nHigh, int* pValue) {
  // The empty test matters: strtol would consume nothing, stop at the terminator and pass as 0.
  // Eleven characters are enough for "-2147483648".
  if (text.empty() || text.size() > 11) return false;
  char* pEnd = nullptr;
  const long nValue = std::strtol(text.c_str(), &pEnd, 10);
  if (*pEnd != '\0' || nValue < nLow || nValue > nHigh) return false;
  *pValue = static_cast<int>(nValue);
  return true;
}

// An empty text gives no parts and a trailing separator adds none: "a,b," gives two parts, while
// "a,,b" gives three with an empty one in the middle.
std::vector<std::string> Split(const std::string& text, char cSeparator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, cSeparator)) parts.push_back(part);
  return parts;
}

// A colon separates identifier and key in "ID:KEY", so an identifier must not contain one.
bool ValidId(const std::string& id) {
  return !id.empty() && id.size() <= kMaxId && id.find(':') == std::string::npos;
}

void ReadView(const std::string& name, const std::string& value, ViewerSettings* pSettings) {
  if (name == "scale") {
    ReadInt(value, 0, kMaxScale, &pSettings->nScale);
  } else if (name == "columns") {
    std::vector<int> columns;
    for (const std::string& column : Split(value, ',')) {
      const int nColumn = ColumnFromName(column);
      // Unknown names are dropped and the rest keep their order; if none is known, the list is
      // empty, which means none saved.
      if (nColumn >= 0) columns.push_back(nColumn);
    }
    pSettings->columns = columns;
  } else if (name == "window") {
    const std::vector<std::string> parts = Split(value, ',');
    WindowPlace place;
    constexpr long kFar = 100000;
    // Filled in a local, so a line that fails halfway leaves the window untouched. Negative
    // coordinates are allowed because a monitor may lie left of or above the primary one;
    // "10,10,10,500,normal" fails for having no width.
    if (parts.size() != 5 || !ReadInt(parts[0], -kFar, kFar, &place.nLeft) ||
        !ReadInt(parts[1], -kFar, kFar, &place.nTop) ||
        !ReadInt(parts[2], -kFar, kFar, &place.nRight) ||
        !ReadInt(parts[3], -kFar, kFar, &place.nBottom) || place.nRight <= place.nLeft ||
        place.nBottom <= place.nTop || (parts[4] != "normal" && parts[4] != "maximized")) {
      return;
    }
    place.bMaximized = parts[4] == "maximized";
    place.bValid = true;
    pSettings->window = place;
  }
}

}  // namespace

std::string FormatSettings(const ViewerSettings& settings) {
  std::ostringstream out;
  // The section header is written even without subscriptions, so the next load can tell an empty
  // list from a file that has none.
  out << "; norlen-viewer's settings, written as it closes\n[subscriptions]\n";
  for (const std::string& id : settings.ids) out << "id=" << id << '\n';
  for (const KeySpec& key : settings.keys) out << "key=" << key.id << ':' << key.key << '\n';
  out << "[view]\n";
  if (settings.nScale >= 0) out << "scale=" << settings.nScale << '\n';
  if (!settings.columns.empty()) {
    out << "columns=";
    for (std::size_t i = 0; i < settings.columns.size(); ++i) {
      out << (i > 0 ? "," : "") << ColumnName(settings.columns[i]);
    }
    out << '\n';
  }
  const WindowPlace& place = settings.window;
  if (place.bValid) {
    out << "window=" << place.nLeft << ',' << place.nTop << ',' << place.nRight << ','
        << place.nBottom << ',' << (place.bMaximized ? "maximized" : "normal") << '\n';
  }
  out << "[scales]\n";
  for (const auto& scale : settings.symbolScales) out << scale.first << '=' << scale.second << '\n';
  return out.str();
}

ViewerSettings ParseSettings(const std::string& text) {
  ViewerSettings settings;
  std::string section;
  for (std::string line : Split(text, '\n')) {
    // The file is read in binary mode, so CRLF line ends still carry their '\r' here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.front() == '[' && line.back() == ']') {
      // Both bracket tests can pass only on two or more characters, so size() - 2 cannot wrap.
      section = line.substr(1, line.size() - 2);
      if (section == "subscriptions") settings.bHaveSubscriptions = true;
      continue;
    }
    const std::size_t nEquals = line.find('=');
    if (nEquals == std::string::npos) continue;
    const std::string name = line.substr(0, nEquals);
    const std::string value = line.substr(nEquals + 1);
    if (section == "subscriptions") {
      KeySpec key;
      if (name == "id" && ValidId(value)) settings.ids.push_back(value);
      // ParseKeySpec returns an error text; empty means that the key was read.
      if (name == "key" && ParseKeySpec(value, &key).empty()) settings.keys.push_back(key);
    } else if (section == "view") {
      ReadView(name, value, &settings);
    } else if (section == "scales") {
      KeySpec symbol;
      int nScale = 0;
      if (ParseKeySpec(name, &symbol).empty() && ReadInt(value, 0, kMaxScale, &nScale)) {
        settings.symbolScales.emplace_back(name, nScale);
      }
    }
  }
  return settings;
}

std::string DefaultSettingsPath() {
  char szFolder[MAX_PATH] = {};
  const DWORD nLength = GetEnvironmentVariableA("APPDATA", szFolder, sizeof(szFolder));
  // The call returns 0 when the variable is unset, and the size it needs when the buffer is too
  // small; both fall back to the bare file name.
  if (nLength == 0 || nLength >= sizeof(szFolder)) return kFileName;
  return std::string(szFolder) + "\\Norlen\\" + kFileName;
}

bool LoadSettings(const std::string& path, ViewerSettings* pSettings) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  // An empty file sets the fail bit on text, not the bad bit on in, so it loads as default
  // settings.
  if (in.bad()) return false;
  *pSettings = ParseSettings(text.str());
  return true;
}

bool SaveSettings(const std::string& path, const ViewerSettings& settings) {
  const std::size_t nSlash = path.find_last_of("\\/");
  if (nSlash != std::string::npos && nSlash > 0) {
    // One level is what the default needs (%APPDATA% is there); a missing parent fails below.
    CreateDirectoryA(path.substr(0, nSlash).c_str(), nullptr);
  }
  // Placed beside the target so that the final rename stays on one volume.
  const std::string temporary = path + ".new";
  {
    // The inner block closes the stream before the move, since Windows would refuse to rename a
    // file still open this way.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << FormatSettings(settings);
    // Flushing brings out a write error, such as a full disk, before the check; the old file is
    // still intact then.
    out.flush();
    if (!out) {
      out.close();
      DeleteFileA(temporary.c_str());
      return false;
    }
  }
  if (!MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    DeleteFileA(temporary.c_str());
    return false;
  }
  return true;
}
