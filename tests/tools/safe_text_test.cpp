// Bytes from the library reach a terminal or a JSON reader only as printable ASCII, and a field
// is never read past its width.
#include <gtest/gtest.h>

#include <string>

#include "safe_text.h"

namespace {

struct EscapeCase {
  std::string bytes;
  std::string shown;
};

class MonitorSafeText : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(MonitorSafeText, EscapesEveryByteThatIsNotPrintable) {
  std::string out = "kept:";
  const std::string& bytes = GetParam().bytes;
  AppendSafeText(&out, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  EXPECT_EQ("kept:" + GetParam().shown, out);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MonitorSafeText,
    ::testing::Values(EscapeCase{"", ""}, EscapeCase{"DEMO ALPHA ~!\"'", "DEMO ALPHA ~!\"'"},
                      EscapeCase{std::string("a\0b", 3), "a\\x00b"},
                      EscapeCase{"\t\r\n\x1b", "\\x09\\x0d\\x0a\\x1b"},
                      EscapeCase{"\x7f\x80\xff", "\\x7f\\x80\\xff"},
                      // A backslash is doubled, so an escape in the output is never ambiguous.
                      EscapeCase{"\\x41", "\\\\x41"}, EscapeCase{"\xc3\xa9", "\\xc3\\xa9"}));

TEST(MonitorFieldText, StopsAtTheFirstZeroOrAtTheWidth) {
  const char field[9] = {'A', 'B', 0, 'C', 'D', 'E', 'F', 'G', 'H'};
  EXPECT_EQ(2u, FieldLength(field, sizeof(field)));
  const char full[12] = {'1', '2', '3', '4', '5', '6', '7', '8', '9', 'X', 'Y', 'Z'};
  // No zero inside the first nine bytes: the text ends with the field, not after it.
  EXPECT_EQ(9u, FieldLength(full, 9));
  std::string shown = "stale";
  AssignFieldText(&shown, full, 9);
  EXPECT_EQ("123456789", shown);
  // The field's bytes as they are: escaping is the output's business.
  const char raw[4] = {'\x01', '\\', 'z', 0};
  AssignFieldText(&shown, raw, sizeof(raw));
  EXPECT_EQ("\x01\\z", shown);
}

TEST(MonitorHex, WithAndWithoutSeparator) {
  const unsigned char bytes[] = {0x00, 0x0f, 0xa0, 0xff};
  std::string spaced;
  AppendHex(&spaced, bytes, sizeof(bytes), ' ');
  EXPECT_EQ("00 0f a0 ff", spaced);
  std::string packed;
  AppendHex(&packed, bytes, sizeof(bytes), 0);
  EXPECT_EQ("000fa0ff", packed);
}

}  // namespace
