/*
 * Declares the shared watch options with CLI11 and turns their texts into specs. Values pass
 * through twice: during the parse, validators run the parsers on throwaway results just to get the
 * error text, and afterwards ReadWatchTexts runs the same parsers again to keep the results. Using
 * one parser for both is what lets the second pass ignore errors, so ReadWatchTexts must follow a
 * successful parse. Throughout, an empty string means that the value is good.
 */
#include "watch_options.h"

#include <CLI/CLI.hpp>

#include <charconv>

namespace {

// A whole decimal 32-bit integer with an optional minus sign; nothing else around it.
bool ParseInt32(const std::string& text, int32_t* pValue) {
  // from_chars skips no spaces, takes no plus sign and reports overflow through ec. Comparing ptr
  // with the end refuses trailing characters, as in "12x".
  const char* const pBegin = text.data();
  const char* const pEnd = pBegin + text.size();
  const std::from_chars_result r = std::from_chars(pBegin, pEnd, *pValue);
  return !text.empty() && r.ec == std::errc() && r.ptr == pEnd;
}

// Gives one field more than there are commas and keeps empty ones: "a,,b" makes three, and an
// empty text makes one empty field.
std::vector<std::string> SplitAtCommas(const std::string& text) {
  std::vector<std::string> fields;
  std::size_t nStart = 0;
  for (;;) {
    const std::size_t nComma = text.find(',', nStart);
    // At the last field nComma is npos; the count is then huge and substr clamps it to the end of
    // the text.
    fields.push_back(text.substr(nStart, nComma - nStart));
    if (nComma == std::string::npos) return fields;
    nStart = nComma + 1;
  }
}

std::string CheckId(const std::string& text) {
  std::string reason = NotAnOption(text, "an identifier");
  if (!reason.empty()) return reason;
  if (text.empty()) return "an identifier cannot be empty";
  if (text.size() > kMaxId) {
    return "identifier '" + text + "' is longer than " + std::to_string(kMaxId) + " characters";
  }
  return std::string();
}

std::string CheckKeySpec(const std::string& text) {
  std::string reason = NotAnOption(text, "ID:KEY");
  if (!reason.empty()) return reason;
  KeySpec wanted;
  return ParseKeySpec(text, &wanted);
}

std::string CheckQuerySpec(const std::string& text) {
  std::string reason = NotAnOption(text, "BID,KEY,TRADEDATE,RESETSEED,RECCOUNT");
  if (!reason.empty()) return reason;
  QuerySpec wanted;
  return ParseQuerySpec(text, &wanted);
}

// A day: a longer period would hide a lost connection for good.
constexpr uint64_t kMaxCheckIntervalMs = 86400000;

}  // namespace

// *pValue may already be overwritten when this returns false, for example by a number outside the
// range, so callers must go by the result. A minus sign fails, as from_chars takes none for an
// unsigned type.
bool ParseWhole(const std::string& text, uint64_t nLow, uint64_t nHigh, uint64_t* pValue) {
  const char* const pBegin = text.data();
  const char* const pEnd = pBegin + text.size();
  const std::from_chars_result r = std::from_chars(pBegin, pEnd, *pValue);
  return !text.empty() && r.ec == std::errc() && r.ptr == pEnd && *pValue >= nLow &&
         *pValue <= nHigh;
}

// Looks at the first character alone, so a query such as "A,B,-1,0,5" keeps its negative number.
std::string NotAnOption(const std::string& text, const char* pszWhat) {
  if (!text.empty() && text[0] == '-') {
    return "'" + text + "' is an option, not " + pszWhat + " (the value is missing)";
  }
  return std::string();
}

// CLI11 hands validators a mutable string and takes an empty result as success. The check is
// captured by copy, so the validator does not depend on the caller's object.
CLI::Validator Check(std::function<std::string(const std::string&)> check) {
  return CLI::Validator([check](std::string& text) { return check(text); }, "", "");
}

// The pointer pszUnit is captured, not its text, so it must outlive the validator; a string
// literal does.
CLI::Validator WholeNumber(uint64_t nLow, uint64_t nHigh, const char* pszUnit) {
  return Check([nLow, nHigh, pszUnit](const std::string& text) {
    uint64_t nValue = 0;
    if (ParseWhole(text, 0, UINT64_MAX, &nValue) && nValue >= nLow && nValue <= nHigh) {
      return std::string();
    }
    return "'" + text + "' is not a whole number of " + pszUnit + " (" + std::to_string(nLow) +
           (nHigh == UINT64_MAX ? " or more)" : " to " + std::to_string(nHigh) + ")");
  });
}

std::string ParseKeySpec(const std::string& text, KeySpec* pSpec) {
  // Later colons belong to the key: "AB:C:D" gives id "AB" and key "C:D".
  const std::size_t nColon = text.find(':');
  if (nColon == std::string::npos) return "'" + text + "' is not ID:KEY";
  pSpec->id = text.substr(0, nColon);
  pSpec->key = text.substr(nColon + 1);
  if (pSpec->id.empty() || pSpec->key.empty()) return "'" + text + "' needs both ID and KEY";
  if (pSpec->id.size() > kMaxId) {
    return "ID '" + pSpec->id + "' is longer than " + std::to_string(kMaxId) + " characters";
  }
  if (pSpec->key.size() > kMaxKey) {
    return "KEY '" + pSpec->key + "' is longer than " + std::to_string(kMaxKey) + " characters";
  }
  return std::string();
}

std::string ParseQuerySpec(const std::string& text, QuerySpec* pSpec) {
  const std::vector<std::string> fields = SplitAtCommas(text);
  // Must come before any indexing below. BID and KEY are checked for length alone, so either may
  // be empty.
  if (fields.size() != 5) {
    return "'" + text + "' is not BID,KEY,TRADEDATE,RESETSEED,RECCOUNT (5 fields)";
  }
  if (fields[0].size() > kMaxQueryBid) {
    return "BID '" + fields[0] + "' is longer than " + std::to_string(kMaxQueryBid) + " characters";
  }
  if (fields[1].size() > kMaxQueryKey) {
    return "KEY '" + fields[1] + "' is longer than " + std::to_string(kMaxQueryKey) + " characters";
  }
  // A zero byte cannot come from a command line, so the texts are whole once copied.
  pSpec->bid = fields[0];
  pSpec->key = fields[1];
  // Both arrays follow the order of fields 2 to 4, so that an error names the field that failed.
  // Numbers before the failing one are already stored by then.
  int32_t* const pNumbers[3] = {&pSpec->nTradeDate, &pSpec->nResetSeed, &pSpec->nRecCount};
  const char* const pszNames[3] = {"TRADEDATE", "RESETSEED", "RECCOUNT"};
  for (int i = 0; i < 3; ++i) {
    if (!ParseInt32(fields[2 + i], pNumbers[i])) {
      return std::string(pszNames[i]) + " '" + fields[2 + i] + "' is not a 32-bit integer";
    }
  }
  return std::string();
}

std::vector<KeySpec> ParseKeyList(const std::string& list) {
  std::vector<KeySpec> keys;
  for (const std::string& text : SplitAtCommas(list)) {
    KeySpec wanted;
    // An empty list arrives as one empty field, which is refused here, so the result is empty too.
    if (ParseKeySpec(text, &wanted).empty()) keys.push_back(wanted);
  }
  return keys;
}

void AddWatchOptions(CLI::App* pApp, std::vector<std::string>* pIds, WatchTexts* pTexts,
                     const char* pszQueryHelp) {
  // A vector option in CLI11 would otherwise take several values after one flag. With extra
  // arguments off, each --id takes one value, and more need the flag again; --key and --query work
  // the same way.
  pApp->add_option("--id", *pIds, "connect to a whole identifier, up to 8 characters (repeatable)")
      ->allow_extra_args(false)
      ->type_name("ID")
      ->check(Check(&CheckId));
  pApp->add_option("--key", pTexts->keys,
                   "add one key (up to 16 characters) under an identifier (repeatable)")
      ->allow_extra_args(false)
      ->type_name("ID:KEY")
      ->check(Check(&CheckKeySpec));
  pApp->add_option("--query", pTexts->queries, pszQueryHelp)
      ->allow_extra_args(false)
      ->type_name("BID,KEY,TRADEDATE,RESETSEED,RECCOUNT")
      ->check(Check(&CheckQuerySpec));
  pApp->add_option("--check-interval", pTexts->checkInterval,
                   "milliseconds between connection checks (default 5000)")
      ->type_name("MS")
      ->check(WholeNumber(1, kMaxCheckIntervalMs, "milliseconds"));
}

void ReadWatchTexts(const WatchTexts& texts, std::vector<KeySpec>* pKeys,
                    std::vector<QuerySpec>* pQueries, unsigned* pCheckIntervalMs) {
  for (const std::string& text : texts.keys) {
    // Parsed in place, in the element just appended; a text that had not passed its check would
    // leave a partly filled entry behind.
    pKeys->emplace_back();
    ParseKeySpec(text, &pKeys->back());
  }
  for (const std::string& text : texts.queries) {
    pQueries->emplace_back();
    ParseQuerySpec(text, &pQueries->back());
  }
  uint64_t nValue = 0;
  // An option that was not given is an empty text, which fails here and leaves the caller's
  // default alone. The upper limit of 86400000 fits a 32-bit unsigned, so the cast loses nothing.
  if (ParseWhole(texts.checkInterval, 1, kMaxCheckIntervalMs, &nValue)) {
    *pCheckIntervalMs = static_cast<unsigned>(nValue);
  }
}
