// The file that lines go to: <folder>/<name>_<YYYYMMDD>.log for the local date of each line.
#ifndef VURER_LOG_FILE_H_
#define VURER_LOG_FILE_H_

#include <cstdio>
#include <mutex>
#include <string>

#include "log_platform.h"

namespace vurer {

class LogFile {
 public:
  LogFile() = default;
  // Closes the open file, if any.
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // Sets the place (the folder is created with its missing parents) and closes the file of
  // the previous place; the next Append opens the file. Setting the same place again continues
  // the same file. Throws std::bad_alloc when the names cannot be held. Any thread.
  void SetPlace(const std::string& folder, const std::string& name);

  // Appends one finished line and flushes it. Before the first SetPlace, or when the file
  // cannot be opened, the line is dropped and false returned. A line of a new local date goes
  // to that date's file. Any thread; lines from several threads never mix.
  bool Append(const LocalTime& when, const std::string& line) noexcept;

 private:
  void CloseLocked() noexcept;
  bool OpenLocked(const LocalTime& when) noexcept;

  std::mutex m_mutex;
  bool m_bPlaced = false;
  std::string m_strFolder;
  std::string m_strName;
  std::FILE* m_pFile = nullptr;
  int m_nFileDate = 0;  // YYYYMMDD of the open file
};

}  // namespace vurer

#endif  // VURER_LOG_FILE_H_
