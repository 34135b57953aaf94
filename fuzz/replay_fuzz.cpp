// The simulator's reader of a monitor's record (PLEXOM_SIM_REPLAY) on arbitrary text: it must
// never fault, whatever the file, and what it keeps must be what a replay can call: known
// operations, times in order within the clock's range, answer blocks only on answers, and at
// most eleven report lines for the skipped ones.
//
// Input: the file's bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "replay.h"

namespace {

// The sink's operations by slot, as the simulator numbers them; 6 is the answer.
constexpr int kSlotCount = 11;
constexpr int kSlotAnswer = 6;

void Check(bool bHolds) {
  if (!bHolds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, std::size_t nSize) {
  const std::string text(reinterpret_cast<const char*>(pData), nSize);
  plexom::ReplayScript script;
  std::vector<std::string> reports;
  const bool bRead = plexom::ParseReplay("fuzz", text, &script, &reports);
  if (!bRead) {
    Check(script.steps.empty() && script.queries.empty());
    Check(reports.size() == 1);
    return 0;
  }
  Check(reports.size() <= 11);
  double dLast = 0;
  for (const plexom::ReplayStep& step : script.steps) {
    Check(step.nSlot >= 0 && step.nSlot < kSlotCount);
    Check(step.dSeconds >= dLast && step.dSeconds <= plexom::kMaxReplaySeconds);
    dLast = step.dSeconds;
    Check(step.nSlot == kSlotAnswer || step.block.empty());
    Check(!step.bNumberTexts || step.nSlot == 9);
    for (const CString& value : step.texts) Check(value.GetLength() >= 0);
  }
  for (const plexom::ReplayQuery& query : script.queries) {
    Check(!query.bMatched && query.dwRecordedCookie <= 0xFFFFFFFFul);
  }
  return 0;
}
