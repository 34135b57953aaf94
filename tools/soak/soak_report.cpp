/*
 * Judges a finished soak run by balancing the senders', the client's and the library's counts
 * against each other, and prints its figures. CheckResult hands its list to a Checks object, which
 * appends one line per failed comparison; it goes on after a failure, so that one run shows
 * everything that disagrees. Only a failed start ends it early. PrintResult takes that list as the
 * verdict and reports a pass when it is empty, so CheckResult has to run first.
 */
#include "soak_report.h"

#include <cinttypes>

namespace {

// Writes into the caller's list, which must outlive it. A check that holds adds nothing, so an
// empty list means that all of them held.
class Checks {
 public:
  explicit Checks(std::vector<std::string>* pFailures) : m_pFailures(pFailures) {}

  // Records a failure "what: got <a>, expected <b>" unless a == b.
  void Equal(const char* pszWhat, uint64_t a, uint64_t b) {
    if (a != b) Fail(pszWhat, a, "expected", b);
  }
  void AtMost(const char* pszWhat, uint64_t a, uint64_t b) {
    if (a > b) Fail(pszWhat, a, "at most", b);
  }
  // The text has to name the failure, not the quantity, because it goes into the list unchanged
  // when b is false.
  void True(const char* pszWhat, bool b) {
    if (!b) m_pFailures->push_back(pszWhat);
  }

 private:
  void Fail(const char* pszWhat, uint64_t a, const char* pszHow, uint64_t b) {
    char sz[256];
    std::snprintf(sz, sizeof(sz), "%s: got %" PRIu64 ", %s %" PRIu64, pszWhat, a, pszHow, b);
    m_pFailures->push_back(sz);
  }

  std::vector<std::string>* m_pFailures;
};

// Gives 0 when no time was measured, so that a printed rate is never infinite or NaN.
double PerSecond(uint64_t n, double dSeconds) {
  return dSeconds > 0 ? static_cast<double>(n) / dSeconds : 0.0;
}

// The bound in bytes: 16 MiB become 16 << 20 = 16,777,216. The cast has to come before the shift,
// since 65536 << 20 does not fit a 32-bit int.
uint64_t MaxGrowth(const SoakOptions& options) {
  return static_cast<uint64_t>(options.nMaxGrowthMiB) << 20;
}

double MiB(uint64_t n) { return static_cast<double>(n) / (1024.0 * 1024.0); }

}  // namespace

std::vector<std::string> CheckResult(const SoakResult& r) {
  std::vector<std::string> failures;
  Checks check(&failures);
  check.True("QZMInit failed", r.bStarted);
  if (!r.bStarted) return failures;
  check.True("QZMGetStats failed at the end", r.bStats);
  const NorlenStats& s = r.stats;
  const SoakTally& t = r.tally;

  check.Equal("notification calls completed", r.nCompleted, r.options.nNotifications);
  check.Equal("notification calls with a non-zero status", r.sent.nFailed, 0);
  // Compared kind by kind, because a record counted under the wrong kind would leave the total
  // unchanged.
  for (int k = 0; k <= 10; ++k) {
    char sz[64];
    std::snprintf(sz, sizeof(sz), "records of kind %d counted by the library", k);
    check.Equal(sz, s.Recorded[k], r.sent.nSent[k]);
  }

  // Each record is read at least once, or overwritten unread, or found unread by a sweep.
  check.Equal("records: pulled first + overwritten unread + swept",
              t.nPulledFirst + s.OverwrittenUnread + t.nSwept, RingRecords(s));
  // 1000 ring records, 10 stored texts and 5 accepted completions, for example, require Posted +
  // PostsFailed to be 1015.
  check.Equal("posts attempted (posted + refused)", s.Posted + s.PostsFailed, PostsAttempted(s));
  check.Equal("messages received", t.nMessages, s.Posted);
  check.Equal("records not as sent", t.nBroken, 0);
  check.Equal("messages naming an empty slot", t.nEmpty, 0);
  check.Equal("pulls refused (client count)", t.nRefused, 0);
  check.Equal("pulls refused (library count)", s.PullsRefused, 0);

  check.Equal("texts stored", s.TextsStored, r.sent.nSent[NORLEN_KIND_TEXT]);
  check.Equal("texts taken", s.TextsTaken, t.nTextsTaken);
  check.Equal("texts not as sent", t.nTextsBroken, 0);
  // Only a bound: a text that the client left on purpose can be evicted as well, and that eviction
  // makes no text missing.
  check.AtMost("texts gone before they were taken", t.nTextsMissing, s.TextsEvicted);

  check.Equal("queries refused", t.nQueriesRefused, 0);
  check.Equal("queries sent (library count)", s.QueriesSent, t.nQueriesSent);
  check.Equal("answers accepted", s.CompletionsAccepted, t.nQueriesSent);
  check.Equal("answers read whole and released", t.nAnswered, t.nQueriesSent);
  // Only a bound, since a refused post may just as well have announced a record or a text.
  check.AtMost("answers whose message never came", t.nAnswersUnannounced, s.PostsFailed);
  check.Equal("answers not as asked", t.nAnswersBroken, 0);
  check.Equal("releases refused", t.nReleasesFailed, 0);
  check.Equal("answers ignored or failed", s.CompletionsIgnored + s.CompletionsFailed, 0);
  // An accepted answer is either still stored or already purged: with 5000 accepted and 4990
  // purged, 10 must be left.
  check.Equal("results stored + purged", s.ResultsStored + s.ResultsPurged, s.CompletionsAccepted);

  // Ordinary connection checks must not register a sink while notifications flow, so the forced
  // pauses have to account for the whole count.
  check.Equal("fresh sinks registered", s.SinkRegistrations, t.nForcedRegistrations);
  check.Equal("pauses without exactly one fresh sink", t.nRegistrationsWrong, 0);
  check.Equal("drains that timed out", t.nDrainTimeouts, 0);

  // One failed reading is enough to skip the growth check below, which would otherwise judge a
  // figure that was never measured.
  bool bMemory = true;
  for (const MemorySample& sample : r.samples) bMemory = bMemory && sample.bRead;
  check.True("resident memory could not be read", bMemory);
  const uint64_t nBound = MaxGrowth(r.options);
  // The sizes are unsigned, so the comparison comes before the subtraction: shrinking from 50 to
  // 40 MiB would otherwise wrap round to an enormous growth. A bound of 0 turns the check off.
  if (bMemory && nBound > 0 && r.samples[2].usage.nResident > r.samples[0].usage.nResident) {
    check.AtMost("resident memory growth after warm-up (bytes)",
                 r.samples[2].usage.nResident - r.samples[0].usage.nResident, nBound);
  }
  return failures;
}

void PrintResult(const SoakResult& r, const std::vector<std::string>& failures, std::FILE* pOut) {
  const NorlenStats& s = r.stats;
  const SoakTally& t = r.tally;
  const double d = r.dSeconds;
  std::fprintf(pOut, "norlen-soak: %" PRIu64 " notifications from %d threads in %.1f s\n",
               r.nCompleted, r.options.nThreads, d);
  std::fprintf(pOut, "  notifications  %12.0f /s\n", PerSecond(r.nCompleted, d));
  std::fprintf(pOut, "  messages       %12" PRIu64 "  (%.0f /s), posts refused %" PRIu64 "\n",
               t.nMessages, PerSecond(t.nMessages, d), s.PostsFailed);
  std::fprintf(pOut,
               "  records        %12" PRIu64 "  pulled %" PRIu64 " (%.0f /s), again %" PRIu64
               ", overwritten unread %" PRIu64 ", swept %" PRIu64 "\n",
               RingRecords(s), t.nPulledFirst, PerSecond(t.nPulledFirst, d), t.nPulledAgain,
               s.OverwrittenUnread, t.nSwept);
  std::fprintf(pOut,
               "  texts          %12" PRIu64 "  taken %" PRIu64 ", left %" PRIu64
               ", evicted %" PRIu64 ", gone before taken %" PRIu64 "\n",
               s.TextsStored, t.nTextsTaken, t.nTextsLeft, s.TextsEvicted, t.nTextsMissing);
  std::fprintf(pOut,
               "  queries        %12" PRIu64 "  answered %" PRIu64 " (%.0f /s; %" PRIu64
               " without a message), purged %" PRIu64 ", still stored %" PRIu64 "\n",
               t.nQueriesSent, t.nAnswered, PerSecond(t.nAnswered, d), t.nAnswersUnannounced,
               s.ResultsPurged, s.ResultsStored);
  // A forced registration takes two connection checks that nChecks leaves out, so 100 checks and 3
  // pauses print as 106.
  std::fprintf(pOut,
               "  connection     %12" PRIu64 "  checks, %" PRIu64 " fresh sinks (%" PRIu64
               " after a pause)\n",
               t.nChecks + 2 * t.nForcedRegistrations, s.SinkRegistrations, t.nForcedRegistrations);
  static const char* const kNames[] = {"10%", "50%", "100%"};
  for (int i = 0; i < 3; ++i) {
    const MemorySample& sample = r.samples[i];
    std::fprintf(pOut, "  memory at %-4s (%10" PRIu64 "): resident %8.1f MiB, peak %8.1f MiB\n",
                 kNames[i], sample.nAt, MiB(sample.usage.nResident), MiB(sample.usage.nPeak));
  }
  // Subtracted as doubles, so that a run whose memory shrank prints a negative growth.
  const double dGrowth = static_cast<double>(r.samples[2].usage.nResident) -
                         static_cast<double>(r.samples[0].usage.nResident);
  std::fprintf(pOut, "  memory growth after warm-up: %.1f MiB (bound %d MiB%s)\n",
               dGrowth / (1024.0 * 1024.0), r.options.nMaxGrowthMiB,
               r.options.nMaxGrowthMiB == 0 ? ", not checked" : "");
  if (failures.empty()) {
    std::fprintf(pOut, "every check passed\n");
    return;
  }
  std::fprintf(pOut, "%zu checks FAILED:\n", failures.size());
  for (const std::string& failure : failures) std::fprintf(pOut, "  %s\n", failure.c_str());
}
