/*
 * Builds the texts of generated notifications in a buffer the caller owns, without allocating or
 * keeping state between calls. Symbol texts are one snprintf chosen by slot, with the result
 * passed through Finish; news texts start with a formatted head and are then filled with words up
 * to an exact length. Both return the length without the NUL, and the buffer is terminated on each
 * path.
 */
#include "feed_text.h"

#include <cstdio>
#include <cstring>

#include "rng.h"

namespace plexom {

namespace {

// snprintf returns the length it wanted, not what it stored, so a cut text must be reported as
// 511: a result of 600 becomes 511, and a negative one an empty text.
int Finish(int nWritten, char (&szText)[kFeedTextSize]) noexcept {
  if (nWritten < 0) {
    szText[0] = '\0';
    return 0;
  }
  return nWritten < static_cast<int>(kFeedTextSize) ? nWritten
                                                    : static_cast<int>(kFeedTextSize) - 1;
}

}  // namespace

int FormatSymbolText(int nSlot, const std::string& key, const FeedValues& values,
                     char (&szText)[kFeedTextSize]) noexcept {
  const int nUnits = values.nValue / 100;
  // 12305 gives 123 and 5, which %02d prints as 123.05.
  const int nCents = values.nValue % 100;
  // Keys are cut to 16 bytes so every text stays well inside its field.
  const int nKey = key.size() < 16 ? static_cast<int>(key.size()) : 16;
  switch (nSlot) {
    case 7:
      return Finish(std::snprintf(szText, kFeedTextSize, "TRADE %.*s %d.%02d x %d #%d", nKey,
                                  key.c_str(), nUnits, nCents, values.nVolume, values.nSeq),
                    szText);
    case 8: {
      // The bid stops at 1 instead of falling to 0; a value of 10000 quotes 99.99 / 100.01.
      const int nBid = values.nValue > 1 ? values.nValue - 1 : values.nValue;
      const int nAsk = values.nValue + 1;
      return Finish(std::snprintf(szText, kFeedTextSize, "QUOTE %.*s %d.%02d / %d.%02d", nKey,
                                  key.c_str(), nBid / 100, nBid % 100, nAsk / 100, nAsk % 100),
                    szText);
    }
    case 10:
      return Finish(std::snprintf(szText, kFeedTextSize, "LAST %d.%02d", nUnits, nCents), szText);
    default:
      szText[0] = '\0';
      return 0;
  }
}

int FormatNewsText(const std::string& id, const std::string& key, uint64_t nSeed, int nLength,
                   char (&szText)[kFeedTextSize]) noexcept {
  static const char* const kWords[] = {"market", "update", "session", "volume",  "steady",
                                       "quiet",  "report", "figures", "opening", "close",
                                       "review", "notice", "higher",  "lower",   "range"};
  constexpr int kWordCount = sizeof(kWords) / sizeof(kWords[0]);
  if (nLength < 20) nLength = 20;
  if (nLength > 400) nLength = 400;
  const int nIdLength = id.size() < 8 ? static_cast<int>(id.size()) : 8;
  const int nKeyLength = key.size() < 16 ? static_cast<int>(key.size()) : 16;
  // The head can take 30 bytes (5 + 8 + 1 + 16), more than the shortest length of 20; the cut
  // after the loop handles that.
  int nUsed = std::snprintf(szText, kFeedTextSize, "NEWS %.*s:%.*s", nIdLength, id.c_str(),
                            nKeyLength, key.c_str());
  if (nUsed < 0) nUsed = 0;
  Rng rng(nSeed);
  while (nUsed < nLength) {
    const char* pszWord = kWords[rng.Below(kWordCount)];
    szText[nUsed++] = ' ';
    for (const char* p = pszWord; *p != '\0' && nUsed < nLength; ++p) szText[nUsed++] = *p;
  }
  if (nUsed > nLength) nUsed = nLength;
  szText[nUsed] = '\0';
  return nUsed;
}

}  // namespace plexom
