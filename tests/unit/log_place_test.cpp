/*
 * Checks where the log folder is placed: LogFolderFor is tested with made-up module paths, then
 * LogFolder with the running program's real one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/log_place.h"
#include "platform/module.h"

namespace {

// Lets the cases be written with forward slashes on every platform.
std::string Native(std::string path) {
  for (char& ch : path) {
    if (ch == '/') ch = kPathSeparator;
  }
  return path;
}

TEST(LogPlaceTest, LogGoesBesideTheExecutableOrIntoTheCurrentDirectory) {
  struct Case {
    const char* name;
    std::string module;
    unsigned nBufferSize;
    std::string expected;
  };
  // The last path has 10 characters, equal to its buffer size, so it may be cut short and its
  // folder is not used.
  const Case cases[] = {
      {"beside the executable", Native("C:/Client/bin/client.exe"), 260,
       Native("C:/Client/bin/Log")},
      {"at the root", Native("/client.exe"), 260, Native("/Log")},
      {"no folder part", "client.exe", 260, "Log"},
      {"no name at all", "", 260, "Log"},
      {"name filled the buffer", Native("C:/a/b.exe"), 10, "Log"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CString folder =
        LogFolderFor(c.module.c_str(), static_cast<unsigned>(c.module.size()), c.nBufferSize);
    EXPECT_EQ(c.expected, std::string(folder.GetString()));
  }
}

TEST(LogPlaceTest, TheCallingProgramsFolderIsUsed) {
  const std::string folder = LogFolder().GetString();
  // Guards the subtraction below, which would wrap around for a shorter path.
  ASSERT_GT(folder.size(), 4u);
  EXPECT_EQ(Native("/Log"), folder.substr(folder.size() - 4));
}

}  // namespace
