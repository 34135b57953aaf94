/*
 * Appends log lines to a file per date, in a folder and under a name that can be changed between
 * lines. SetPlace stores the place, while Append opens the file on demand and switches it when the
 * date changes. Both hold m_mutex while they call the Locked helpers, which take no lock
 * themselves.
 */
#include "log_file.h"

namespace vurer {

namespace {

// 7 March 2024 gives 20240307, which serves both as the date comparison and as the file name's
// suffix.
int DateNumber(const LocalTime& when) noexcept {
  return when.nYear * 10000 + when.nMonth * 100 + when.nDay;
}

}  // namespace

LogFile::~LogFile() { CloseLocked(); }

void LogFile::SetPlace(const std::string& folder, const std::string& name) {
  std::lock_guard<std::mutex> lock(m_mutex);
  CloseLocked();
  m_strFolder = folder;
  m_strName = name;
  m_bPlaced = true;
  MakeFolders(m_strFolder);
}

bool LogFile::Append(const LocalTime& when, const std::string& line) noexcept {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_bPlaced) return false;
  if (m_pFile != nullptr && m_nFileDate != DateNumber(when)) CloseLocked();
  if (m_pFile == nullptr && !OpenLocked(when)) return false;
  const bool bWritten = std::fwrite(line.data(), 1, line.size(), m_pFile) == line.size();
  // The flush is the left operand, so it runs even after a short write.
  return std::fflush(m_pFile) == 0 && bWritten;
}

void LogFile::CloseLocked() noexcept {
  if (m_pFile != nullptr) std::fclose(m_pFile);
  m_pFile = nullptr;
  m_nFileDate = 0;
}

bool LogFile::OpenLocked(const LocalTime& when) noexcept {
  // Building the path can throw, and nothing may leave a noexcept function.
  try {
    // The folder may have been removed since the place was set.
    MakeFolders(m_strFolder);
    char szSuffix[32];
    std::snprintf(szSuffix, sizeof(szSuffix), "_%08d.log", DateNumber(when));
    std::string path = m_strFolder;
    if (!path.empty() && path.back() != PathSeparator() && path.back() != '/') {
      path += PathSeparator();
    }
    path += m_strName;
    path += szSuffix;
    // Binary, so that the line ends are written exactly as built.
    m_pFile = std::fopen(path.c_str(), "ab");
  } catch (...) {
    m_pFile = nullptr;
  }
  if (m_pFile == nullptr) return false;
  m_nFileDate = DateNumber(when);
  return true;
}

}  // namespace vurer
