// The logger: where lines go, what one line looks like, and writers on several threads.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "vurer.h"

namespace {

namespace fs = std::filesystem;

struct Line {
  int nLevel;
  std::string thread;
  std::string message;
};

// Gives each test a folder of its own that does not exist yet, two levels below root, so the
// logger has to make it. Tests write through a CRKLog set up by Place and read the result back
// with Lines.
class VurerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const ::testing::TestInfo* pInfo = ::testing::UnitTest::GetInstance()->current_test_info();
    // Unique per run, so that test programs of several builds can run at once.
    root = fs::temp_directory_path() /
           ("vurer_test_" + std::to_string(std::random_device()()) + "_" + pInfo->name());
    fs::remove_all(root);
    folder = root / "nested" / "Log";
  }
  void TearDown() override {
    std::error_code ignored;
    // The overload with an error code does not throw, so a file that cannot be deleted does not
    // fail a test that has passed.
    fs::remove_all(root, ignored);
  }

  // Today's file under folder; the local date as the logger names it.
  fs::path TodaysFile() const {
    // The date is taken at each call, so a test must write and read its lines on the same local
    // day.
    const std::time_t now = std::time(nullptr);
    char szDate[16];
    std::strftime(szDate, sizeof(szDate), "%Y%m%d", std::localtime(&now));
    return folder / (std::string("Norlen_") + szDate + ".log");
  }

  // Every line of today's file, each checked against the line format.
  std::vector<Line> Lines() const {
    // The prefix is matched on its own: a regular expression over a 100 KB message would
    // exhaust the stack.
    static const std::regex kPrefix(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3} (\d+) (\d+) )");
    // Binary mode keeps a '\r' before the line end on every platform; the loop below strips it, so
    // messages compare equal everywhere.
    std::ifstream in(TodaysFile(), std::ios::binary);
    std::vector<Line> lines;
    for (std::string text; std::getline(in, text);) {
      if (!text.empty() && text.back() == '\r') text.pop_back();
      // The timestamp and its space take 24 characters, which leaves 40 for level, thread id and
      // their spaces. The match starts at the head of the line, so its length is also where the
      // message begins in the full text.
      const std::string head = text.substr(0, 64);
      std::smatch match;
      EXPECT_TRUE(std::regex_search(head, match, kPrefix)) << text.substr(0, 200);
      // EXPECT_TRUE does not end the function, and std::stoi would throw on the empty group of a
      // failed match.
      if (match.empty()) continue;
      lines.push_back(Line{std::stoi(match[1]), match[2], text.substr(match.length(0))});
    }
    return lines;
  }

  void Place(CRKLog& log) const {
    log.storage(folder.string().c_str(), "RK", "Norlen", true, false);
  }

  fs::path root;
  fs::path folder;
};

TEST_F(VurerTest, LinesAreDroppedUntilStorageWhichMakesTheFolder) {
  CRKLog log;
  log(CRKLog::LvlTrace).Write("before %d", 1);
  EXPECT_FALSE(fs::exists(root));
  Place(log);
  EXPECT_TRUE(fs::is_directory(folder)) << "missing parents are made too";
  log(CRKLog::LvlTrace).Write("Norlen Init: %d %s", 7, "x");
  log(CRKLog::LvlError).Write("%s", "QZMsgConnect Error:ffffffff ID=A Mode=1");
  const std::vector<Line> lines = Lines();
  ASSERT_EQ(2u, lines.size());
  // The file shows levels as numbers: 64 for LvlTrace and 8 for LvlError.
  EXPECT_EQ(64, lines[0].nLevel);
  EXPECT_EQ("Norlen Init: 7 x", lines[0].message);
  EXPECT_EQ(8, lines[1].nLevel);
  EXPECT_EQ("QZMsgConnect Error:ffffffff ID=A Mode=1", lines[1].message);
}

TEST_F(VurerTest, ControlCharactersAreEscapedSoOneWriteIsOneLine) {
  struct Case {
    std::string message;
    std::string written;
  };
  // Bytes below 0x20 and 0x7F become \xNN, while high bytes stay as they are. A backslash is not
  // escaped, so a message that already holds the text \x41 is written unchanged and looks like an
  // escape.
  const Case cases[] = {
      {"a\r\nfake line", "a\\x0D\\x0Afake line"},
      {"tab\there", "tab\\x09here"},
      {"\x01\x1F\x7F", "\\x01\\x1F\\x7F"},
      {"plain \\x41 and high \xE9\xFF bytes", "plain \\x41 and high \xE9\xFF bytes"},
      {"", ""},
  };
  CRKLog log;
  Place(log);
  for (const Case& c : cases) log(CRKLog::LvlTrace).Write("%s", c.message.c_str());
  const std::vector<Line> lines = Lines();
  ASSERT_EQ(sizeof(cases) / sizeof(cases[0]), lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(cases[i].written, lines[i].message);
}

TEST_F(VurerTest, LongMessagesAreWrittenWhole) {
  CRKLog log;
  Place(log);
  const std::string big(100000, 'y');
  log(CRKLog::LvlTrace).Write("<%s>", big.c_str());
  const std::vector<Line> lines = Lines();
  ASSERT_EQ(1u, lines.size());
  // The brackets show a cut at either end: all 100002 characters must come back.
  EXPECT_EQ("<" + big + ">", lines[0].message);
}

TEST_F(VurerTest, ASecondStorageOfTheSamePlaceContinuesTheFile) {
  {
    CRKLog log;
    Place(log);
    log(CRKLog::LvlTrace).Write("one");
    Place(log);
    log(CRKLog::LvlTrace).Write("two");
  }
  CRKLog later;  // a later load of the library appends too
  Place(later);
  later(CRKLog::LvlTrace).Write("three");
  const std::vector<Line> lines = Lines();
  ASSERT_EQ(3u, lines.size());
  EXPECT_EQ("one", lines[0].message);
  EXPECT_EQ("two", lines[1].message);
  EXPECT_EQ("three", lines[2].message);
}

// The level is chosen in one call and used in the next, on a logger shared by all writers. Four
// different levels make it visible when one thread's choice reaches another thread's line.
TEST_F(VurerTest, ConcurrentWritersEachKeepTheirOwnLevel) {
  CRKLog log;
  Place(log);
  constexpr int kLines = 300;
  const int levels[] = {CRKLog::LvlError, CRKLog::LvlTrace, 1, 2};
  std::vector<std::thread> writers;
  for (int nWriter = 0; nWriter < 4; ++nWriter) {
    writers.emplace_back([&log, nWriter, &levels] {
      for (int i = 0; i < kLines; ++i) {
        log(static_cast<CRKLog::Lvl>(levels[nWriter])).Write("writer %d line %d", nWriter, i);
      }
    });
  }
  // All writers must be done before the file is read; they also hold references to log and levels.
  for (std::thread& writer : writers) writer.join();

  const std::vector<Line> lines = Lines();
  ASSERT_EQ(4u * kLines, lines.size()) << "one line per Write, none lost or merged";
  std::map<int, int> nextLine;
  std::map<int, std::string> threadOf;
  for (const Line& line : lines) {
    int nWriter = -1;
    int nLine = -1;
    ASSERT_EQ(2, std::sscanf(line.message.c_str(), "writer %d line %d", &nWriter, &nLine))
        << line.message;
    // The number comes from the file, so its range is checked before it indexes levels.
    ASSERT_GE(nWriter, 0);
    ASSERT_LT(nWriter, 4);
    EXPECT_EQ(levels[nWriter], line.nLevel) << line.message;
    // A missing entry starts at 0, so each writer must show 0, 1, 2 up to 299, however the writers
    // interleave.
    EXPECT_EQ(nextLine[nWriter]++, nLine) << "a writer's lines keep their order";
    if (threadOf.count(nWriter) == 0) threadOf[nWriter] = line.thread;
    EXPECT_EQ(threadOf[nWriter], line.thread);
  }
  std::set<std::string> threads;
  for (const auto& entry : threadOf) threads.insert(entry.second);
  EXPECT_EQ(4u, threads.size()) << "each writer shows its own thread id";
}

TEST_F(VurerTest, AWriteWithoutALevelUsesTraceAndALevelIsUsedOnce) {
  CRKLog log;
  Place(log);
  // Only chooses the level and writes nothing. The next Write uses it up (8), and the one after is
  // back at trace (64).
  log(CRKLog::LvlError);
  log.Write("error");
  log.Write("plain");
  const std::vector<Line> lines = Lines();
  ASSERT_EQ(2u, lines.size());
  EXPECT_EQ(8, lines[0].nLevel);
  EXPECT_EQ(64, lines[1].nLevel);
}

}  // namespace
