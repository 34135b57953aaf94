// The hand-written JSON lines: bytes as \u00XX, wall-clock times as RFC 3339 in UTC, and members
// joined correctly whatever nests.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "json_writer.h"

namespace {

// The cases sit on both sides of the limits: 0x7e (~) passes as it is and 0x7f is escaped. Bytes
// from 0x80 up are escaped singly, so the UTF-8 pair c3 a9 gives two escapes, not one character.
TEST(MonitorJsonWriter, BytesThatAreNotPrintableBecomeUnicodeEscapes) {
  const struct {
    std::string bytes;
    std::string written;
  } cases[] = {
      {"", ""},
      {"DEMO ALPHA ~!'", "DEMO ALPHA ~!'"},
      {"\"\\", "\\\"\\\\"},
      {std::string("a\0b", 3), "a\\u0000b"},
      {"\t\n\x1b\x7f", "\\u0009\\u000a\\u001b\\u007f"},
      {"\x80\xc3\xa9\xff", "\\u0080\\u00c3\\u00a9\\u00ff"},
      {"\\x41", "\\\\x41"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    std::string out;
    // The length is passed along, so the NUL inside "a\0b" is written like any other byte instead
    // of ending the text.
    AppendJsonBytes(&out, reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size());
    EXPECT_EQ(c.written, out);
  }
}

// The times ending in 999 are the last millisecond of a second, a day or a year, where rounding
// would carry into the next.
TEST(MonitorJsonWriter, WallClockAsRfc3339WithMillisecondsInUtc) {
  const struct {
    int64_t nWallMs;
    const char* pszText;
  } cases[] = {
      {0, "1970-01-01T00:00:00.000Z"},
      {999, "1970-01-01T00:00:00.999Z"},
      {951782400000, "2000-02-29T00:00:00.000Z"},  // a leap day of a century year
      {1798102862345, "2026-12-24T09:01:02.345Z"},
      {1798156799999, "2026-12-24T23:59:59.999Z"},
      {253402300799999, "9999-12-31T23:59:59.999Z"},
  };
  for (const auto& c : cases) {
    std::string out;
    AppendRfc3339Ms(&out, c.nWallMs);
    EXPECT_EQ(c.pszText, out) << c.nWallMs;
  }
}

TEST(MonitorJsonWriter, NestedMembersMakeOneValidObject) {
  JsonLine line;
  line.Begin("summary", 1.5, 0);
  line.BeginArray("empty");
  line.EndArray();
  line.BeginArray("list");
  line.ValueInt(-1);
  line.ValueNull();
  line.ValueHex(reinterpret_cast<const unsigned char*>("\x01\xab"), 2);
  line.EndArray();
  line.BeginObject("stats");
  // The largest uint64_t: a detour through a signed integer or a double would change its digits.
  line.Uint("a", 18446744073709551615ull);
  line.Bool("b", false);
  line.EndObject();
  line.Number("rate", 2.50, 1);
  // The last argument is an upper limit on decimals, not a fixed width: 3.0 with 3 is written as
  // 3.
  line.Number("whole", 3.0, 3);
  const std::string& text = line.End();
  ASSERT_EQ('\n', text.back());
  EXPECT_EQ(
      "{\"type\":\"summary\",\"t\":1.5,\"ts\":\"1970-01-01T00:00:00.000Z\",\"empty\":[],"
      "\"list\":[-1,null,\"01ab\"],\"stats\":{\"a\":18446744073709551615,\"b\":false},"
      "\"rate\":2.5,\"whole\":3}\n",
      text);
  // With exceptions off, bad JSON comes back as a discarded value and fails the check instead of
  // throwing.
  EXPECT_FALSE(nlohmann::json::parse(text, nullptr, false).is_discarded());
}

}  // namespace
