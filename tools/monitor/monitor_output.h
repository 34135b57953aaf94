// Where the monitor's lines go: one implementation per format (HumanOutput, JsonOutput,
// BoardOutput), and the --record file (RecordOutput).
#ifndef NORLEN_TOOLS_MONITOR_MONITOR_OUTPUT_H_
#define NORLEN_TOOLS_MONITOR_MONITOR_OUTPUT_H_

#include <ostream>
#include <stdexcept>

#include "events.h"

// Throws when out has failed (its reader went away, the disk is full): the run stops at the first
// line that could not be written instead of going on to its end unread. Every output calls it
// after each flush of its stream.
inline void ThrowWhenUnwritten(const std::ostream& out) {
  if (!out) throw std::runtime_error("the output could not be written");
}

// Each call writes whole lines to the stream given at creation and flushes it, so a reader on a
// pipe sees every event as it happens. Called from the monitor's message-loop thread only.
class MonitorOutput {
 public:
  virtual ~MonitorOutput() = default;
  // Once, before any event (the column header, for formats that have one).
  virtual void Begin(const StartEvent& event) = 0;
  // A ring notification, as decoded by the kind that the pull returned.
  virtual void Notify(const NotifyEvent& event) = 0;
  // A kind-10 text, with its preview and full length.
  virtual void Text(const TextEvent& event) = 0;
  // A query as sent, with its cookie and whether the library took it.
  virtual void Query(const QueryEvent& event) = 0;
  // An answer: its header fields, head and first records.
  virtual void Result(const ResultEvent& event) = 0;
  // A connection check that registered a fresh notification sink.
  virtual void Reconnect(const ReconnectEvent& event) = 0;
  // Every refresh interval; only formats that redraw need it.
  virtual void Tick(const TickEvent& /*event*/) {}
  // Once, last. bFullStats: every library counter, else the short set.
  virtual void Summary(const SummaryEvent& event, bool bFullStats) = 0;
};

#endif  // NORLEN_TOOLS_MONITOR_MONITOR_OUTPUT_H_
