/*
 * Checks the exact text BuildRequest writes for a command number and a list of parameters. Each
 * case in the table is loaded into a CStringArray by Fill, built, and compared with the whole
 * expected frame, so element order, the count and the escaping are all pinned at once. Two further
 * tests cover what the table does not: an index of two digits, and that the caller's array is
 * unchanged afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "query/request_text.h"

namespace {

struct RequestCase {
  const char* name;
  int cmd;
  std::vector<std::string> params;
  const char* expected;
};

// Appends without clearing, so the array must start empty. The length is passed explicitly, so the
// bytes are not measured again up to a NUL.
void Fill(CStringArray& array, const std::vector<std::string>& values) {
  for (const std::string& value : values) {
    array.Add(CString(value.data(), static_cast<int>(value.size())));
  }
}

std::string ElevenParameters() {
  std::string text = "<Request Cmd='0'><Parameters Count='11'>";
  for (int i = 0; i < 11; ++i) {
    text += "<P" + std::to_string(i) + ">v" + std::to_string(i) + "</P" + std::to_string(i) + ">";
  }
  return text + "</Parameters></Request>";
}

class BuildRequestTest : public ::testing::TestWithParam<RequestCase> {};

TEST_P(BuildRequestTest, WritesTheFrame) {
  const RequestCase& c = GetParam();
  CStringArray params;
  Fill(params, c.params);
  EXPECT_STREQ(BuildRequest(c.cmd, params).GetString(), c.expected);
}

// Blanks are cut only at the end: "  B01 \t " becomes "  B01", while a value of nothing but blanks
// still keeps its element and its place in Count. Escaping happens once per character, so "<"
// gives "&lt;" and not "&amp;lt;".
const RequestCase kCases[] = {
    {"WorkedExample",
     0,
     {"B01", "K7", "7", "0", "50"},
     "<Request Cmd='0'><Parameters Count='5'><P0>B01</P0><P1>K7</P1><P2>7</P2><P3>0</P3>"
     "<P4>50</P4></Parameters></Request>"},
    {"EmptyList", 0, {}, "<Request Cmd='0'><Parameters Count='0'></Parameters></Request>"},
    {"NegativeCommand", -1, {}, "<Request Cmd='-1'><Parameters Count='0'></Parameters></Request>"},
    {"EmptyAndBlankValues",
     0,
     {"", " \t\n\v\f\r"},
     "<Request Cmd='0'><Parameters Count='2'><P0></P0><P1></P1></Parameters></Request>"},
    {"TrailingBlanksGoLeadingStay",
     0,
     {"  B01 \t "},
     "<Request Cmd='0'><Parameters Count='1'><P0>  B01</P0></Parameters></Request>"},
    {"EachMarkupCharacterEscaped",
     0,
     {"a&b", "<", ">", "it's", "\"q\""},
     "<Request Cmd='0'><Parameters Count='5'><P0>a&amp;b</P0><P1>&lt;</P1><P2>&gt;</P2>"
     "<P3>it&apos;s</P3><P4>&quot;q&quot;</P4></Parameters></Request>"},
    {"ForgedElementStaysOneParameter",
     0,
     {"x</P0><P1>y"},
     "<Request Cmd='0'><Parameters Count='1'><P0>x&lt;/P0&gt;&lt;P1&gt;y</P0></Parameters>"
     "</Request>"},
    {"OtherBytesGoInUnchanged",
     0,
     {"\xC4\xD6 = 100%; [ok]"},
     "<Request Cmd='0'><Parameters Count='1'><P0>\xC4\xD6 = 100%; [ok]</P0></Parameters>"
     "</Request>"},
};

INSTANTIATE_TEST_SUITE_P(Edges, BuildRequestTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RequestCase>& param) {
                           // Becomes part of the test's name, so it must be unique and hold only
                           // letters, digits and underscores.
                           return std::string(param.param.name);
                         });

TEST(BuildRequest, EleventhParameterIsP10) {
  std::vector<std::string> values;
  for (int i = 0; i < 11; ++i) values.push_back("v" + std::to_string(i));
  CStringArray params;
  Fill(params, values);
  EXPECT_EQ(std::string(BuildRequest(0, params).GetString()), ElevenParameters());
}

TEST(BuildRequest, LeavesTheParametersAlone) {
  CStringArray params;
  Fill(params, {"B01  ", "a&b"});
  BuildRequest(0, params);
  EXPECT_STREQ(params[0].GetString(), "B01  ");
  EXPECT_STREQ(params[1].GetString(), "a&b");
}

}  // namespace
