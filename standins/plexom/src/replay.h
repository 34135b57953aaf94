// A monitor's --record file as the simulator replays it (PLEXOM_SIM_REPLAY): the sink calls in
// the order recorded, and the recorded answers to the recorded queries. The format is described
// in docs/monitor-json.md.
#ifndef PLEXOM_REPLAY_H_
#define PLEXOM_REPLAY_H_

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

#include "answer_block.h"
#include "platform/afx/afxstr.h"

namespace plexom {

// The record format version this simulator reads.
constexpr int kReplayVersion = 1;

// A line of the file is at most this long (an answer of some 4 MiB of records as hex); a longer
// one is skipped, and a first line as long ends the reading.
constexpr std::size_t kMaxReplayLineBytes = 8u << 20;

// What a replay keeps of a file (its calls, answers and queries) and reads past in lines too
// long to keep: the file is refused beyond it, in a 32-bit process too.
constexpr std::size_t kMaxReplayKeptBytes = 128u << 20;

// The latest recorded time "t" in seconds (about 115 days): divided by the slowest pace
// (kMinReplaySpeed) it still fits the clock. A later one makes a bad line.
constexpr double kMaxReplaySeconds = 1e7;

// The slowest pace PLEXOM_SIM_REPLAY_SPEED takes, apart from 0 (as fast as possible).
constexpr double kMinReplaySpeed = 0.01;

// One recorded sink call.
struct ReplayStep {
  double dSeconds = 0;  // since the recording started
  int nSlot = 0;        // the sink operation; 6 is an answer
  // Texts and integers in the simulator's generic order (sink_call.h).
  CString texts[3];
  long ints[2] = {0, 0};
  // Slot 9: the recording cannot know the first argument (no client sees it); the replay
  // numbers its texts 1, 2, 3 ... instead.
  bool bNumberTexts = false;
  // Slot 6: the recorded completion; its cookie is the recording's, mapped to the cookie of the
  // matching query of this run.
  long nStatus = 0;
  unsigned long dwRecordedCookie = 0;
  long nValue = 0;
  std::vector<unsigned char> block;
};

// One recorded query: a query of this run with the same five parameters takes its answer.
struct ReplayQuery {
  AnswerQuery query;
  unsigned long dwRecordedCookie = 0;
  bool bMatched = false;
  unsigned long dwLiveCookie = 0;  // the cookie of the matching query of this run
};

struct ReplayScript {
  std::vector<ReplayStep> steps;
  std::vector<ReplayQuery> queries;
};

// Reads the file at path into *pScript, line by line. A line that cannot be replayed (bad JSON,
// an unknown type or operation, arguments or a time that do not fit, a line longer than
// kMaxReplayLineBytes) is skipped with one report line naming the file and line; the "lost"
// lines of a recording are skipped silently. Returns false, with a report naming the file (and
// the line), when the file cannot be read, does not begin with a header of a version this
// simulator reads, or holds more than kMaxReplayKeptBytes. Throws std::bad_alloc.
bool LoadReplay(const std::string& path, ReplayScript* pScript, std::vector<std::string>* pReports);

// The same from a stream, and from the text of a file (for tests); name is used in reports.
// nMaxKeptBytes: kMaxReplayKeptBytes, or less in tests.
bool ReadReplay(const std::string& name, std::istream& in, ReplayScript* pScript,
                std::vector<std::string>* pReports,
                std::size_t nMaxKeptBytes = kMaxReplayKeptBytes);
bool ParseReplay(const std::string& name, const std::string& text, ReplayScript* pScript,
                 std::vector<std::string>* pReports);

}  // namespace plexom

#endif  // PLEXOM_REPLAY_H_
