// A monitor's --record file as the simulator replays it (PLEXOM_SIM_REPLAY): the sink calls in
// the order recorded, and the recorded answers to the recorded queries. The format is described
// in docs/monitor-json.md.
#ifndef PLEXOM_REPLAY_H_
#define PLEXOM_REPLAY_H_

#include <string>
#include <vector>

#include "answer_block.h"
#include "platform/afx/afxstr.h"

namespace plexom {

// The record format version this simulator reads.
constexpr int kReplayVersion = 1;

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

// Reads the file at path into *pScript. A line that cannot be replayed (bad JSON, an unknown
// type or operation, arguments that do not fit) is skipped with one report line naming the file
// and line; the "lost" lines of a recording are skipped silently. Returns false, with a report,
// when the file cannot be read or does not begin with a header of a version this simulator
// reads. Throws std::bad_alloc.
bool LoadReplay(const std::string& path, ReplayScript* pScript, std::vector<std::string>* pReports);

// The same from the text of a file (for tests); name is used in reports.
bool ParseReplay(const std::string& name, const std::string& text, ReplayScript* pScript,
                 std::vector<std::string>* pReports);

}  // namespace plexom

#endif  // PLEXOM_REPLAY_H_
