// The texts of generated notifications. Each fits the field its slot lands in: texts of
// slots 7 and 8 stay under 255 bytes, short texts of slot 10 under 33, and the free texts of
// slot 9 run from a few dozen to a few hundred bytes.
#ifndef PLEXOM_FEED_TEXT_H_
#define PLEXOM_FEED_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace plexom {

// What a generated notification reports of its symbol.
struct FeedValues {
  int32_t nValue;  // hundredths
  int32_t nVolume;
  int32_t nSeq;
};

constexpr std::size_t kFeedTextSize = 512;  // room for any generated text and its NUL

// Writes the text for slot 7 (a trade), 8 (a quote) or 10 (a short status) into szText and
// returns its length; 0 for other slots. Pure.
int FormatSymbolText(int nSlot, const std::string& key, const FeedValues& values,
                     char (&szText)[kFeedTextSize]) noexcept;

// Writes a free text about the symbol of nLength bytes (clamped to 20..400) into szText and
// returns its length; nSeed chooses the words. Pure.
int FormatNewsText(const std::string& id, const std::string& key, uint64_t nSeed, int nLength,
                   char (&szText)[kFeedTextSize]) noexcept;

}  // namespace plexom

#endif  // PLEXOM_FEED_TEXT_H_
