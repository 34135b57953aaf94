// --record FILE: what the monitor receives, as the sink operations that the messaging library
// called, so that the simulator can replay it (PLEXOM_SIM_REPLAY). docs/monitor-json.md gives the
// format: a header line, then one line per query sent and per notification, text and answer.
#ifndef NORLEN_TOOLS_MONITOR_RECORD_OUTPUT_H_
#define NORLEN_TOOLS_MONITOR_RECORD_OUTPUT_H_

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "json_writer.h"
#include "monitor_output.h"

// The version of the record format: the "version" of its header line.
constexpr int kRecordVersion = 1;

// The sink operation behind a notification of the pulled kind nKind: its name and slot
// ("OnNotify5" and slot 7 for kind 5). False for a kind that no operation posts (6, 7, others).
bool SinkOperationForKind(int nKind, const char** ppszName, int* pSlot);

// Writes the lines to a file of its own. Throws std::runtime_error when the file cannot be
// opened or a line cannot be written (the message names the file); a write that failed (a full
// disk) first cuts the file back to its last whole line, so a replay reads every line it holds.
// Lines are flushed on every Tick and at the end, so a run that is killed loses at most one
// refresh interval of lines.
class RecordOutput : public MonitorOutput {
 public:
  explicit RecordOutput(const std::string& path);

  void Begin(const StartEvent& event) override;
  void Notify(const NotifyEvent& event) override;
  void Text(const TextEvent& event) override;
  void Query(const QueryEvent& event) override;
  void Result(const ResultEvent& event) override;
  void Reconnect(const ReconnectEvent& /*event*/) override {}
  void Tick(const TickEvent& event) override;
  void Summary(const SummaryEvent& event, bool bFullStats) override;

 private:
  // A notification whose call cannot be rebuilt (a refused or overwritten pull, a text that
  // could not be taken, an answer not in the store): it is listed, and the replay skips it.
  void Lost(double dSeconds, int64_t nWallMs, const char* pszWhat, int nPostedKind, long nSlot);
  void Write();
  // Throws, after closing the file and cutting it back to its last whole line, when the stream
  // has failed.
  void ThrowWhenFailed();

  std::string m_path;
  std::ofstream m_file;
  JsonLine m_line;
  std::vector<unsigned char> m_block;  // an answer block rebuilt from IMSGData, reused
};

#endif  // NORLEN_TOOLS_MONITOR_RECORD_OUTPUT_H_
