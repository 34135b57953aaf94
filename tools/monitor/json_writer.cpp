/*
 * Assembles a JSON object as text in one reused string. Begin or BeginPlain starts it, member
 * calls extend it and End closes it. Besides the text, the only state is m_bFirst: opening a
 * container sets it, closing one clears it, and Separate reads it to decide on a comma. Nesting is
 * not tracked, so callers must pair the Begin and End calls and keep the Value calls to arrays.
 */
#include "json_writer.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "safe_text.h"

namespace {
const char kHexDigits[] = "0123456789abcdef";

// Days since 1970-01-01 to a civil date (proleptic Gregorian), after H. Hinnant's algorithm:
// pure arithmetic, so it needs no thread-unsafe or platform-specific time call.
void CivilFromDays(int64_t nDays, int* pYear, unsigned* pMonth, unsigned* pDay) {
  // Moves day 0 to 1 March of year 0. With years starting in March, the leap day comes last and
  // shifts no month.
  nDays += 719468;
  // An era is 400 years, or 146097 days. The adjustment makes the division round down for negative
  // days too.
  const int64_t nEra = (nDays >= 0 ? nDays : nDays - 146096) / 146097;
  const unsigned nDayOfEra = static_cast<unsigned>(nDays - nEra * 146097);
  const unsigned nYearOfEra =
      (nDayOfEra - nDayOfEra / 1460 + nDayOfEra / 36524 - nDayOfEra / 146096) / 365;
  const unsigned nDayOfYear = nDayOfEra - (365 * nYearOfEra + nYearOfEra / 4 - nYearOfEra / 100);
  // Months count from March as 0. Day 0 of 1970 gives era 4, year 369 and day 306 of that year,
  // hence index 10 and 1 January; January and February belong to the next civil year, so 1600 +
  // 369 + 1 = 1970.
  const unsigned nMonthIndex = (5 * nDayOfYear + 2) / 153;
  *pDay = nDayOfYear - (153 * nMonthIndex + 2) / 5 + 1;
  *pMonth = nMonthIndex < 10 ? nMonthIndex + 3 : nMonthIndex - 9;
  *pYear = static_cast<int>(static_cast<int64_t>(nYearOfEra) + nEra * 400 + (*pMonth <= 2 ? 1 : 0));
}

}  // namespace

void AppendJsonBytes(std::string* pOut, const unsigned char* pBytes, std::size_t nLength) {
  for (std::size_t i = 0; i < nLength; ++i) {
    const unsigned char c = pBytes[i];
    if (c == '"' || c == '\\') {
      pOut->push_back('\\');
      pOut->push_back(static_cast<char>(c));
    } else if (c >= 0x20 && c < 0x7f) {
      pOut->push_back(static_cast<char>(c));
    } else {
      const char escaped[6] = {'\\', 'u', '0', '0', kHexDigits[c >> 4], kHexDigits[c & 0x0f]};
      pOut->append(escaped, sizeof(escaped));
    }
  }
}

void AppendRfc3339Ms(std::string* pOut, int64_t nWallMs) {
  // Rounds down, so the milliseconds stay within 0 to 999: -1 ms becomes second -1 and 999 ms. The
  // days below are split the same way.
  const int64_t nSeconds = nWallMs >= 0 ? nWallMs / 1000 : (nWallMs - 999) / 1000;
  const int nMs = static_cast<int>(nWallMs - nSeconds * 1000);
  const int64_t nDays = nSeconds >= 0 ? nSeconds / 86400 : (nSeconds - 86399) / 86400;
  const int nSecondOfDay = static_cast<int>(nSeconds - nDays * 86400);
  int nYear = 0;
  unsigned nMonth = 0;
  unsigned nDay = 0;
  CivilFromDays(nDays, &nYear, &nMonth, &nDay);
  char sz[96];  // room for any int the compiler cannot rule out
  // Second 32462 of the day gives 09:01:02.
  std::snprintf(sz, sizeof(sz), "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", nYear, nMonth, nDay,
                nSecondOfDay / 3600, nSecondOfDay / 60 % 60, nSecondOfDay % 60, nMs);
  pOut->append(sz);
}

int64_t WallClockMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

void JsonLine::Separate() {
  if (!m_bFirst) m_line.push_back(',');
  m_bFirst = false;
}

void JsonLine::BeginPlain() {
  m_line.assign("{");
  m_bFirst = true;
}

// The type is copied unescaped, so it must hold no quote, backslash or control character. Any
// unfinished line is discarded.
void JsonLine::Begin(const char* pszType, double dSeconds, int64_t nWallMs) {
  BeginPlain();
  Key("type");
  m_line.push_back('"');
  m_line.append(pszType);
  m_line.push_back('"');
  Number("t", dSeconds, 3);
  Key("ts");
  m_line.push_back('"');
  AppendRfc3339Ms(&m_line, nWallMs);
  m_line.push_back('"');
}

// The caller must append the value directly; a Value call after a key would put a comma before it.
void JsonLine::Key(const char* pszKey) {
  Separate();
  m_line.push_back('"');
  m_line.append(pszKey);
  m_line.append("\":");
}

void JsonLine::Bytes(const char* pszKey, const std::string& bytes) {
  Bytes(pszKey, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

void JsonLine::Bytes(const char* pszKey, const unsigned char* pBytes, std::size_t nLength) {
  Key(pszKey);
  m_line.push_back('"');
  AppendJsonBytes(&m_line, pBytes, nLength);
  m_line.push_back('"');
}

void JsonLine::Ascii(const char* pszKey, const char* pszText) {
  Bytes(pszKey, reinterpret_cast<const unsigned char*>(pszText), std::strlen(pszText));
}

void JsonLine::Hex(const char* pszKey, const unsigned char* pBytes, std::size_t nLength) {
  Key(pszKey);
  m_line.push_back('"');
  AppendHex(&m_line, pBytes, nLength, 0);
  m_line.push_back('"');
}

void JsonLine::Int(const char* pszKey, int64_t nValue) {
  Key(pszKey);
  m_line.append(std::to_string(nValue));
}

void JsonLine::Uint(const char* pszKey, uint64_t nValue) {
  Key(pszKey);
  m_line.append(std::to_string(nValue));
}

void JsonLine::Number(const char* pszKey, double dValue, int nDecimals) {
  Key(pszKey);
  // JSON has no notation for NaN or infinity.
  if (!std::isfinite(dValue)) dValue = 0;
  char sz[64];
  std::snprintf(sz, sizeof(sz), "%.*f", nDecimals, dValue);
  std::string text(sz);
  // Zeros are stripped only after a decimal point; otherwise 100 with no decimals would shrink to
  // 1. So 2.500 becomes 2.5 and 3.000 becomes 3.
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  // A small negative such as -0.0004 at three decimals is rounded to -0.000 and stripped to -0.
  if (text == "-0") text = "0";
  m_line.append(text);
}

void JsonLine::Bool(const char* pszKey, bool bValue) {
  Key(pszKey);
  m_line.append(bValue ? "true" : "false");
}

void JsonLine::Null(const char* pszKey) {
  Key(pszKey);
  m_line.append("null");
}

void JsonLine::BeginArray(const char* pszKey) {
  Key(pszKey);
  m_line.push_back('[');
  m_bFirst = true;
}

void JsonLine::EndArray() {
  m_line.push_back(']');
  // The array is itself a member of what encloses it, so even after an empty one the next member
  // needs a comma.
  m_bFirst = false;
}

void JsonLine::BeginObject(const char* pszKey) {
  Key(pszKey);
  m_line.push_back('{');
  m_bFirst = true;
}

void JsonLine::EndObject() {
  m_line.push_back('}');
  m_bFirst = false;
}

void JsonLine::ValueInt(int64_t nValue) {
  Separate();
  m_line.append(std::to_string(nValue));
}

void JsonLine::ValueUint(uint64_t nValue) {
  Separate();
  m_line.append(std::to_string(nValue));
}

void JsonLine::ValueBytes(const std::string& bytes) {
  ValueBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

void JsonLine::ValueBytes(const unsigned char* pBytes, std::size_t nLength) {
  Separate();
  m_line.push_back('"');
  AppendJsonBytes(&m_line, pBytes, nLength);
  m_line.push_back('"');
}

void JsonLine::ValueHex(const unsigned char* pBytes, std::size_t nLength) {
  Separate();
  m_line.push_back('"');
  AppendHex(&m_line, pBytes, nLength, 0);
  m_line.push_back('"');
}

void JsonLine::ValueNull() {
  Separate();
  m_line.append("null");
}

// The returned reference is to the reused string and holds its text only until the next line
// begins. A second call would append another brace.
const std::string& JsonLine::End() {
  m_line.append("}\n");
  return m_line;
}
