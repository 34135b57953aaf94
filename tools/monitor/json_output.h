// The monitor's format for other tools: one JSON object per line, each with a "type" (start,
// notify, text, query, result, reconnect, summary), "t", the seconds since the monitor started,
// and "ts", the wall-clock time. docs/monitor-json.md describes every line.
#ifndef NORLEN_TOOLS_MONITOR_JSON_OUTPUT_H_
#define NORLEN_TOOLS_MONITOR_JSON_OUTPUT_H_

#include <iosfwd>

#include "json_writer.h"
#include "monitor_output.h"

// The version of the --json stream's format: the "version" of its start line.
constexpr int kJsonStreamVersion = 1;

// Puts the query line, the same in the --json stream and the record, into *pLine.
void PutQueryLine(JsonLine* pLine, const QueryEvent& event);

// Every line is printable ASCII: bytes that are not are written as \u00XX, so any JSON reader
// takes the lines whatever the library delivered. The stream must outlive this.
class JsonOutput : public MonitorOutput {
 public:
  explicit JsonOutput(std::ostream& out) : m_out(out) {}

  void Begin(const StartEvent& event) override;
  void Notify(const NotifyEvent& event) override;
  void Text(const TextEvent& event) override;
  void Query(const QueryEvent& event) override;
  void Result(const ResultEvent& event) override;
  void Reconnect(const ReconnectEvent& event) override;
  void Summary(const SummaryEvent& event, bool bFullStats) override;

 private:
  void Write();

  std::ostream& m_out;
  JsonLine m_line;
};

#endif  // NORLEN_TOOLS_MONITOR_JSON_OUTPUT_H_
