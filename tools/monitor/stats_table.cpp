/*
 * Turns a counter snapshot into rows of name and value, either the full set or a short selection.
 * The values are copied, so the rows outlive the NorlenStats they came from.
 */
#include "stats_table.h"

namespace {
// Rows keep only the pointer, so the names must be literals; names built inside the loop would
// dangle after the return. The index is the kind: Recorded[5] becomes recorded_5.
const char* const kRecordedNames[11] = {"recorded_0", "recorded_1", "recorded_2", "recorded_3",
                                        "recorded_4", "recorded_5", "recorded_6", "recorded_7",
                                        "recorded_8", "recorded_9", "recorded_10"};
}  // namespace

std::vector<StatRow> AllStatRows(const NorlenStats& s) {
  std::vector<StatRow> rows;
  for (int i = 0; i < 11; ++i) rows.push_back({kRecordedNames[i], s.Recorded[i]});
  // These follow the 11 array rows, so keep_alives is row 11. Nothing checks that a name matches
  // its field.
  rows.insert(rows.end(), {{"keep_alives", s.KeepAlives},
                           {"posted", s.Posted},
                           {"posts_failed", s.PostsFailed},
                           {"overwritten_unread", s.OverwrittenUnread},
                           {"pulls_refused", s.PullsRefused},
                           {"texts_stored", s.TextsStored},
                           {"texts_taken", s.TextsTaken},
                           {"texts_evicted", s.TextsEvicted},
                           {"queries_sent", s.QueriesSent},
                           {"completions_accepted", s.CompletionsAccepted},
                           {"completions_ignored", s.CompletionsIgnored},
                           {"completions_failed", s.CompletionsFailed},
                           {"results_stored", s.ResultsStored},
                           {"results_purged", s.ResultsPurged},
                           {"sink_registrations", s.SinkRegistrations}});
  return rows;
}

// These names repeat those in AllStatRows, so a rename must be made in both places.
std::vector<StatRow> ShortStatRows(const NorlenStats& s) {
  return {{"posted", s.Posted},
          {"posts_failed", s.PostsFailed},
          {"overwritten_unread", s.OverwrittenUnread},
          {"texts_evicted", s.TextsEvicted},
          {"sink_registrations", s.SinkRegistrations}};
}
