/*
 * Finds today's log beside the executable, splits it into lines and takes level and message out of
 * each, so that tests can count exact entries. Each call reads the file anew, and a file that
 * cannot be opened gives no lines.
 */
#include "support/log_file.h"

#include <cstdlib>
#include <ctime>
#include <fstream>

#include "platform/win.h"

std::string ExecutableFolder() {
  char szName[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, szName, MAX_PATH);
  std::string name(szName, n);
  const std::size_t nCut = name.find_last_of("/\\");
  // Without a separator nCut is npos, and adding 1 wraps to 0, so the folder is an empty string.
  return name.substr(0, nCut + 1);
}

std::vector<std::string> LogLines() {
  const std::time_t now = std::time(nullptr);
  char szDate[16];
  std::strftime(szDate, sizeof(szDate), "%Y%m%d", std::localtime(&now));
  const std::string path = ExecutableFolder() + "Log/Norlen_" + szDate + ".log";
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::vector<LogEntry> LogEntries() {
  std::vector<LogEntry> entries;
  for (const std::string& line : LogLines()) {
    // Skip date, time; then level, thread id, message.
    std::size_t nPos = 0;
    // Each round moves nPos past one space: in "<date> <time> 8 12 text" it ends on the 8. Lines
    // with too few fields are skipped.
    for (int nField = 0; nField < 2 && nPos != std::string::npos; ++nField) {
      nPos = line.find(' ', nPos);
      if (nPos != std::string::npos) ++nPos;
    }
    if (nPos == std::string::npos) continue;
    const std::size_t nLevelEnd = line.find(' ', nPos);
    if (nLevelEnd == std::string::npos) continue;
    const std::size_t nThreadEnd = line.find(' ', nLevelEnd + 1);
    if (nThreadEnd == std::string::npos) continue;
    LogEntry entry;
    entry.nLevel = std::atoi(line.substr(nPos, nLevelEnd - nPos).c_str());
    entry.message = line.substr(nThreadEnd + 1);
    entries.push_back(entry);
  }
  return entries;
}

std::size_t LogCount(int nLevel, const std::string& message) {
  std::size_t n = 0;
  for (const LogEntry& entry : LogEntries()) {
    n += entry.nLevel == nLevel && entry.message == message ? 1 : 0;
  }
  return n;
}
