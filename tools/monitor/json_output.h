// The monitor's format for other tools: one JSON object per line, each with a "type" of notify,
// text, query, result, reconnect or summary, and "t", the seconds since the monitor started.
#ifndef NORLEN_TOOLS_MONITOR_JSON_OUTPUT_H_
#define NORLEN_TOOLS_MONITOR_JSON_OUTPUT_H_

#include <iosfwd>

#include "monitor_output.h"

// Every string it writes is printable ASCII (texts arrive escaped), so any JSON reader takes
// the lines whatever bytes the library delivered. The stream must outlive this.
class JsonOutput : public MonitorOutput {
 public:
  explicit JsonOutput(std::ostream& out) : m_out(out) {}

  void Begin() override {}
  void Notify(const NotifyEvent& event) override;
  void Text(const TextEvent& event) override;
  void Query(const QueryEvent& event) override;
  void Result(const ResultEvent& event) override;
  void Reconnect(const ReconnectEvent& event) override;
  void Summary(const SummaryEvent& event, bool bFullStats) override;

 private:
  std::ostream& m_out;
};

#endif  // NORLEN_TOOLS_MONITOR_JSON_OUTPUT_H_
