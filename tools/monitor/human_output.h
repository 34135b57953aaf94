// The monitor's format for people: one aligned row per event under a column header.
#ifndef NORLEN_TOOLS_MONITOR_HUMAN_OUTPUT_H_
#define NORLEN_TOOLS_MONITOR_HUMAN_OUTPUT_H_

#include <iosfwd>
#include <string>

#include "monitor_output.h"

// Columns: seconds, event, kind, slot (the text id for texts), id, key, values, text. A query
// answer adds indented rows for its head and first records. The stream must outlive this.
class HumanOutput : public MonitorOutput {
 public:
  explicit HumanOutput(std::ostream& out) : m_out(out) {}

  void Begin(const StartEvent& event) override;
  void Notify(const NotifyEvent& event) override;
  void Text(const TextEvent& event) override;
  void Query(const QueryEvent& event) override;
  void Result(const ResultEvent& event) override;
  void Reconnect(const ReconnectEvent& event) override;
  void Summary(const SummaryEvent& event, bool bFullStats) override;

 private:
  // Writes one row from its eight cells (m_line is reused so rows do not allocate once warm).
  void Row(double dSeconds, const char* pszEvent, const std::string& kind, const std::string& slot,
           const std::string& id, const std::string& key, const std::string& values,
           const std::string& text);

  std::ostream& m_out;
  std::string m_line;
  std::string m_cells[4];
  std::string m_id;   // escaped identifier or BID
  std::string m_key;  // escaped key
};

#endif  // NORLEN_TOOLS_MONITOR_HUMAN_OUTPUT_H_
