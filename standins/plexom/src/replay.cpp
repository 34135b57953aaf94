#include "replay.h"

#include <nlohmann/json.hpp>

#include <cstring>
#include <fstream>
#include <istream>
#include <sstream>

namespace plexom {

namespace {

using nlohmann::json;

// Lines reported one by one; beyond these, one line says how many more were skipped.
constexpr int kMaxLineReports = 10;

struct Operation {
  const char* pszName;
  int nSlot;
  const char* pszArgs;  // t: text, i: 32-bit integer, n: integer or null (a text's number)
};
const Operation kOperations[] = {{"OnNotify0", 0, "ttii"},   {"OnNotify1", 1, "tti"},
                                 {"OnNotify2", 2, "tti"},    {"OnNotify3", 3, "ttii"},
                                 {"OnNotify4", 4, "tti"},    {"OnKeepAlive", 5, ""},
                                 {"OnNotify5", 7, "ttt"},    {"OnNotify8", 8, "ttt"},
                                 {"OnTextNotify", 9, "nit"}, {"OnNotify9", 10, "ttti"}};

// A recorded text: each code point U+0000..U+00FF stands for one byte (the record writes bytes
// that are not printable ASCII as \u00XX). False for a higher code point.
bool BytesFromJson(const std::string& utf8, std::string* pBytes) {
  pBytes->clear();
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      pBytes->push_back(static_cast<char>(c));
    } else if ((c == 0xc2 || c == 0xc3) && i + 1 < utf8.size()) {
      const unsigned char next = static_cast<unsigned char>(utf8[++i]);
      if ((next & 0xc0) != 0x80) return false;
      pBytes->push_back(static_cast<char>(((c & 0x03) << 6) | (next & 0x3f)));
    } else {
      return false;
    }
  }
  return true;
}

// An integer of the file in [nLow, nHigh]. An unsigned one is read as unsigned: as a long long,
// 18446744073709551615 would be -1.
bool IntegerFrom(const json& value, long long nLow, long long nHigh, long long* pValue) {
  if (value.is_number_unsigned()) {
    const unsigned long long n = value.get<unsigned long long>();
    if (n > static_cast<unsigned long long>(nHigh)) return false;
    *pValue = static_cast<long long>(n);
    return nLow <= *pValue;
  }
  if (!value.is_number_integer()) return false;
  const long long n = value.get<long long>();
  if (n < nLow || n > nHigh) return false;
  *pValue = n;
  return true;
}

bool Int32From(const json& value, long* pValue) {
  long long n = 0;
  if (!IntegerFrom(value, INT32_MIN, INT32_MAX, &n)) return false;
  *pValue = static_cast<long>(n);
  return true;
}

bool CookieFrom(const json& value, unsigned long* pValue) {
  long long n = 0;
  if (!IntegerFrom(value, 0, 0xFFFFFFFFll, &n)) return false;
  *pValue = static_cast<unsigned long>(n);
  return true;
}

// A line of a record holds a dozen values; one of many more (a hostile one-line array) would
// cost some twenty times its size as a document, so it is counted first, without building it.
constexpr int kMaxLineValues = 64;

// Counts the values of a line as it is read, and stops the reading past kMaxLineValues or at
// the first syntax error.
class ValueCounter : public json::json_sax_t {
 public:
  bool null() override { return Count(); }
  bool boolean(bool /*value*/) override { return Count(); }
  bool number_integer(number_integer_t /*value*/) override { return Count(); }
  bool number_unsigned(number_unsigned_t /*value*/) override { return Count(); }
  bool number_float(number_float_t /*value*/, const string_t& /*text*/) override { return Count(); }
  bool string(string_t& /*value*/) override { return Count(); }
  bool binary(binary_t& /*value*/) override { return Count(); }
  bool start_object(std::size_t /*size*/) override { return Count(); }
  bool key(string_t& /*value*/) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t /*size*/) override { return Count(); }
  bool end_array() override { return true; }
  bool parse_error(std::size_t /*position*/, const std::string& /*token*/,
                   const nlohmann::detail::exception& /*error*/) override {
    return false;
  }

  bool TooMany() const { return m_nValues > kMaxLineValues; }

 private:
  bool Count() { return ++m_nValues <= kMaxLineValues; }
  int m_nValues = 0;
};

// The line as a document; a discarded one when it does not parse or has too many values
// (*pbTooMany).
json ParseLine(const std::string& text, bool* pbTooMany) {
  ValueCounter counter;
  *pbTooMany = false;
  if (!json::sax_parse(text, &counter)) {
    *pbTooMany = counter.TooMany();
    return json(json::value_t::discarded);
  }
  return json::parse(text, nullptr, false);
}

// What a kept step costs, roughly: the step and the bytes it holds.
std::size_t KeptBytes(const ReplayStep& step) {
  std::size_t nBytes = sizeof(ReplayStep) + step.block.size();
  for (const CString& text : step.texts) nBytes += static_cast<std::size_t>(text.GetLength());
  return nBytes;
}

// Reads a stream line by line, each at most kMaxReplayLineBytes: a longer line is handed on
// cut, as too long, the moment it passes the limit, and its rest is skipped only when asked.
class LineReader {
 public:
  explicit LineReader(std::istream& in) : m_in(in) {}

  // The next line without its end into *pLine; false at the end of the stream. *pbTooLong: the
  // line passed the limit (then *pLine is empty and the reader stands inside the line).
  bool Next(std::string* pLine, bool* pbTooLong) {
    pLine->clear();
    *pbTooLong = false;
    bool bAny = false;
    while (Fill()) {
      bAny = true;
      const char* pStart = m_buffer.data() + m_nAt;
      const char* pEnd = static_cast<const char*>(std::memchr(pStart, '\n', m_nFilled - m_nAt));
      const std::size_t nPart =
          pEnd == nullptr ? m_nFilled - m_nAt : static_cast<std::size_t>(pEnd - pStart);
      if (pLine->size() + nPart > kMaxReplayLineBytes) {
        m_nAt += kMaxReplayLineBytes - pLine->size();
        pLine->clear();
        *pbTooLong = true;
        return true;
      }
      pLine->append(pStart, nPart);
      m_nAt += nPart;
      if (pEnd != nullptr) {
        ++m_nAt;
        return true;
      }
    }
    return bAny;
  }

  // Reads on to the end of the current line, at most nBudget bytes; the bytes read, or more
  // than nBudget when the line goes on beyond it.
  std::size_t SkipLine(std::size_t nBudget) {
    std::size_t nSkipped = 0;
    while (nSkipped <= nBudget && Fill()) {
      const char* pStart = m_buffer.data() + m_nAt;
      const char* pEnd = static_cast<const char*>(std::memchr(pStart, '\n', m_nFilled - m_nAt));
      if (pEnd != nullptr) {
        nSkipped += static_cast<std::size_t>(pEnd - pStart);
        m_nAt += static_cast<std::size_t>(pEnd - pStart) + 1;
        return nSkipped;
      }
      nSkipped += m_nFilled - m_nAt;
      m_nAt = m_nFilled;
    }
    return nSkipped;
  }

 private:
  // True when a byte is at hand.
  bool Fill() {
    if (m_nAt < m_nFilled) return true;
    m_in.read(m_buffer.data(), static_cast<std::streamsize>(m_buffer.size()));
    m_nFilled = static_cast<std::size_t>(m_in.gcount());
    m_nAt = 0;
    return m_nFilled > 0;
  }

  std::istream& m_in;
  std::vector<char> m_buffer = std::vector<char>(64 * 1024);
  std::size_t m_nFilled = 0;
  std::size_t m_nAt = 0;
};

bool HexFrom(const std::string& hex, std::vector<unsigned char>* pBytes) {
  if (hex.size() % 2 != 0) return false;
  pBytes->clear();
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    unsigned nByte = 0;
    for (int k = 0; k < 2; ++k) {
      const char c = hex[i + static_cast<std::size_t>(k)];
      const unsigned nDigit = c >= '0' && c <= '9'   ? static_cast<unsigned>(c - '0')
                              : c >= 'a' && c <= 'f' ? static_cast<unsigned>(c - 'a' + 10)
                              : c >= 'A' && c <= 'F' ? static_cast<unsigned>(c - 'A' + 10)
                                                     : 16u;
      if (nDigit > 15) return false;
      nByte = nByte * 16 + nDigit;
    }
    pBytes->push_back(static_cast<unsigned char>(nByte));
  }
  return true;
}

// A call line into *pStep; an empty string, or what is wrong.
std::string StepFrom(const json& line, ReplayStep* pStep) {
  if (!line.contains("op") || !line["op"].is_string()) return "no \"op\"";
  if (!line.contains("args") || !line["args"].is_array()) return "no \"args\" array";
  const std::string op = line["op"].get<std::string>();
  const json& args = line["args"];
  if (op == "OnReqNotify") {
    std::vector<unsigned char> block;
    unsigned long nLength = 0;
    if (args.size() != 5 || !Int32From(args[0], &pStep->nStatus) ||
        !CookieFrom(args[1], &pStep->dwRecordedCookie) || !Int32From(args[2], &pStep->nValue) ||
        !args[3].is_string() || !HexFrom(args[3].get<std::string>(), &pStep->block) ||
        !CookieFrom(args[4], &nLength) || nLength != pStep->block.size()) {
      return "OnReqNotify needs [status, cookie, value, hex block, its length]";
    }
    pStep->nSlot = 6;
    return std::string();
  }
  for (const Operation& operation : kOperations) {
    if (op != operation.pszName) continue;
    const std::size_t nArgs = std::strlen(operation.pszArgs);
    if (args.size() != nArgs) return op + " needs " + std::to_string(nArgs) + " arguments";
    int nText = 0;
    int nInt = 0;
    std::string bytes;
    for (std::size_t i = 0; i < nArgs; ++i) {
      const char type = operation.pszArgs[i];
      if (type == 't') {
        if (!args[i].is_string() || !BytesFromJson(args[i].get<std::string>(), &bytes)) {
          return op + " argument " + std::to_string(i + 1) + " is not a text of bytes";
        }
        pStep->texts[nText++] = CString(bytes.data(), static_cast<int>(bytes.size()));
      } else if (type == 'n' && args[i].is_null()) {
        pStep->bNumberTexts = true;
        ++nInt;
      } else if (!Int32From(args[i], &pStep->ints[nInt++])) {
        return op + " argument " + std::to_string(i + 1) + " is not a 32-bit integer";
      }
    }
    pStep->nSlot = operation.nSlot;
    return std::string();
  }
  return "unknown operation '" + op + "'";
}

std::string QueryFrom(const json& line, ReplayQuery* pQuery) {
  const char* const pszNumbers[] = {"trade_date", "reset_seed", "rec_count"};
  int32_t* const pNumbers[] = {&pQuery->query.nTradeDate, &pQuery->query.nResetSeed,
                               &pQuery->query.nRecCount};
  if (!line.contains("bid") || !line["bid"].is_string() || !line.contains("key") ||
      !line["key"].is_string() || !line.contains("cookie") ||
      !CookieFrom(line["cookie"], &pQuery->dwRecordedCookie) ||
      !BytesFromJson(line["bid"].get<std::string>(), &pQuery->query.bid) ||
      !BytesFromJson(line["key"].get<std::string>(), &pQuery->query.key)) {
    return "a query needs \"cookie\", \"bid\" and \"key\"";
  }
  for (int i = 0; i < 3; ++i) {
    long nValue = 0;
    if (!line.contains(pszNumbers[i]) || !Int32From(line[pszNumbers[i]], &nValue)) {
      return std::string("a query needs \"") + pszNumbers[i] + "\" as a 32-bit integer";
    }
    *pNumbers[i] = static_cast<int32_t>(nValue);
  }
  return std::string();
}

}  // namespace

bool ReadReplay(const std::string& name, std::istream& in, ReplayScript* pScript,
                std::vector<std::string>* pReports, std::size_t nMaxKeptBytes) {
  const std::string prefix = "plexom: PLEXOM_SIM_REPLAY='" + name + "'";
  *pScript = ReplayScript();
  LineReader reader(in);
  long long nLine = 0;
  int nSkipped = 0;
  bool bHeader = false;
  double dLast = 0;
  std::size_t nKept = 0;  // what the script holds, and the lines read past without keeping them
  std::string lineText;
  bool bTooLong = false;
  while (reader.Next(&lineText, &bTooLong)) {
    ++nLine;
    const std::string where = prefix + " line " + std::to_string(nLine);
    if (bTooLong && !bHeader) {
      // Not a header, and nothing after it is read: /dev/zero is one endless line.
      pReports->push_back(where + " is longer than " + std::to_string(kMaxReplayLineBytes) +
                          " bytes, not a header of norlen-record version " +
                          std::to_string(kReplayVersion) + "; using the generated feed");
      *pScript = ReplayScript();
      return false;
    }
    if (bTooLong) {
      // Read past, not kept, but paid for: a file of endless lines ends at the limit.
      const std::size_t nBudget = nMaxKeptBytes - std::min(nKept, nMaxKeptBytes);
      nKept += kMaxReplayLineBytes + reader.SkipLine(nBudget);
    }
    if (!lineText.empty() && lineText.back() == '\r') lineText.pop_back();
    if (lineText.empty() && !bTooLong) continue;
    bool bTooMany = false;
    const json line = bTooLong ? json(json::value_t::discarded) : ParseLine(lineText, &bTooMany);
    std::string reason;
    const bool bObject = !line.is_discarded() && line.is_object() && line.contains("type") &&
                         line["type"].is_string();
    if (!bHeader) {
      const bool bOurs = bObject && line["type"] == "header" && line.contains("format") &&
                         line["format"] == "norlen-record" && line.contains("version") &&
                         line["version"] == kReplayVersion;
      if (!bOurs) {
        pReports->push_back(where + " is not a header of norlen-record version " +
                            std::to_string(kReplayVersion) +
                            ", which a record begins with; using the generated feed");
        return false;
      }
      bHeader = true;
      continue;
    }
    double dSeconds = dLast;
    if (bTooLong) {
      reason = "longer than " + std::to_string(kMaxReplayLineBytes) + " bytes";
    } else if (bTooMany) {
      reason = "more than " + std::to_string(kMaxLineValues) + " values";
    } else if (!bObject) {
      reason = "not a JSON object with a \"type\"";
    } else if (!line.contains("t") || !line["t"].is_number() || !(line["t"].get<double>() >= 0)) {
      reason = "no time \"t\"";
    } else if (line["t"].get<double>() > kMaxReplaySeconds) {
      // Divided by the slowest pace, the time must still fit the clock.
      reason = "time \"t\" beyond " + std::to_string(static_cast<long long>(kMaxReplaySeconds)) +
               " seconds";
    } else {
      // The order of the file is the order of the calls, whatever the times say.
      dSeconds = std::max(dLast, line["t"].get<double>());
      const std::string type = line["type"].get<std::string>();
      if (type == "call") {
        ReplayStep step;
        reason = StepFrom(line, &step);
        step.dSeconds = dSeconds;
        if (reason.empty()) {
          nKept += KeptBytes(step);
          pScript->steps.push_back(std::move(step));
        }
      } else if (type == "query") {
        ReplayQuery query;
        reason = QueryFrom(line, &query);
        const bool bAccepted = !line.contains("accepted") || line["accepted"] == true;
        if (reason.empty() && bAccepted) {
          nKept += sizeof(ReplayQuery) + query.query.bid.size() + query.query.key.size();
          pScript->queries.push_back(std::move(query));
        }
      } else if (type != "lost") {
        reason = "unknown type '" + type + "'";
      }
    }
    if (nKept > nMaxKeptBytes) {
      pReports->push_back(where + " goes past the " + std::to_string(nMaxKeptBytes) +
                          " bytes a replay keeps; using the generated feed");
      *pScript = ReplayScript();
      return false;
    }
    if (!reason.empty()) {
      if (++nSkipped <= kMaxLineReports) pReports->push_back(where + ": " + reason + "; skipped");
      continue;
    }
    dLast = dSeconds;
  }
  if (!bHeader) {
    pReports->push_back(prefix + " is empty; using the generated feed");
    return false;
  }
  if (nSkipped > kMaxLineReports) {
    pReports->push_back(prefix + ": " + std::to_string(nSkipped - kMaxLineReports) +
                        " more lines skipped");
  }
  return true;
}

bool ParseReplay(const std::string& name, const std::string& text, ReplayScript* pScript,
                 std::vector<std::string>* pReports) {
  std::istringstream in(text);
  return ReadReplay(name, in, pScript, pReports);
}

bool LoadReplay(const std::string& path, ReplayScript* pScript,
                std::vector<std::string>* pReports) {
  std::ifstream file(path, std::ios::in | std::ios::binary);
  if (!file) {
    pReports->push_back("plexom: PLEXOM_SIM_REPLAY='" + path +
                        "' cannot be opened; using the generated feed");
    return false;
  }
  return ReadReplay(path, file, pScript, pReports);
}

}  // namespace plexom
