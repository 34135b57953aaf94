// Reading back the library's log as a client could: today's file in the Log folder beside the
// test program, which every test that starts the library writes (they run one at a time).
#ifndef NORLEN_TESTS_SUPPORT_LOG_FILE_H_
#define NORLEN_TESTS_SUPPORT_LOG_FILE_H_

#include <cstddef>
#include <string>
#include <vector>

// The lines of today's Norlen log file beside this test executable.
std::vector<std::string> LogLines();
// The level and message of each log line ("<date> <time> <level> <thread> <message>").
struct LogEntry {
  int nLevel = 0;
  std::string message;
};
std::vector<LogEntry> LogEntries();
// How many log entries carry exactly this level and message.
std::size_t LogCount(int nLevel, const std::string& message);

// The folder of this test executable, with its trailing separator.
std::string ExecutableFolder();

#endif  // NORLEN_TESTS_SUPPORT_LOG_FILE_H_
