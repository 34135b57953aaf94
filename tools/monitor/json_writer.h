// Writing JSON lines by hand: the monitor's two JSON formats (the --json stream and the --record
// file, docs/monitor-json.md) need exact control over how bytes appear, and a line built in a
// reused string costs no allocation once warm.
#ifndef NORLEN_TOOLS_MONITOR_JSON_WRITER_H_
#define NORLEN_TOOLS_MONITOR_JSON_WRITER_H_

#include <cstddef>
#include <cstdint>
#include <string>

// Appends bytes as the inside of a JSON string: printable ASCII as it is (with \" and \\), every
// other byte b as \u00XX (lower-case hex), so byte b reads back as code point U+00XX and the
// line is printable ASCII whatever the bytes were.
void AppendJsonBytes(std::string* pOut, const unsigned char* pBytes, std::size_t nLength);

// Appends a time in milliseconds since 1970 UTC as RFC 3339 with milliseconds, UTC:
// "2026-12-24T09:01:02.345Z". Years 1970 to 9999.
void AppendRfc3339Ms(std::string* pOut, int64_t nWallMs);

// Milliseconds since 1970 UTC now (the system clock). Any thread.
int64_t WallClockMs();

// One JSON object on one line, built member by member. Keys are plain ASCII literals. A member
// after Begin/EndArray/... gets its comma automatically. Not thread-safe; reuse one per stream.
class JsonLine {
 public:
  // Starts {"type":TYPE,"t":SECONDS,"ts":RFC3339 (seconds to 3 decimals).
  void Begin(const char* pszType, double dSeconds, int64_t nWallMs);
  // Starts an object without the common members (used by tests and nested objects).
  void BeginPlain();
  void Key(const char* pszKey);
  void Bytes(const char* pszKey, const std::string& bytes);
  void Bytes(const char* pszKey, const unsigned char* pBytes, std::size_t nLength);
  // A NUL-terminated text (escaped as Bytes are).
  void Ascii(const char* pszKey, const char* pszText);
  void Hex(const char* pszKey, const unsigned char* pBytes, std::size_t nLength);
  void Int(const char* pszKey, int64_t nValue);
  void Uint(const char* pszKey, uint64_t nValue);
  // A number with nDecimals decimals (trailing zeros kept off, so 2.5 and 3 stay short).
  void Number(const char* pszKey, double dValue, int nDecimals);
  void Bool(const char* pszKey, bool bValue);
  void Null(const char* pszKey);
  // Arrays: values inside them are added with the Value... calls.
  void BeginArray(const char* pszKey);
  void EndArray();
  void BeginObject(const char* pszKey);
  void EndObject();
  void ValueInt(int64_t nValue);
  void ValueUint(uint64_t nValue);
  void ValueBytes(const std::string& bytes);
  void ValueBytes(const unsigned char* pBytes, std::size_t nLength);
  void ValueHex(const unsigned char* pBytes, std::size_t nLength);
  void ValueNull();
  // Closes the object and returns the line with its '\n'.
  const std::string& End();

 private:
  void Separate();
  std::string m_line;
  bool m_bFirst = true;  // no member yet in the innermost object or array
};

#endif  // NORLEN_TOOLS_MONITOR_JSON_WRITER_H_
