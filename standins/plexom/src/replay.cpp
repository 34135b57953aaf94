#include "replay.h"

#include <nlohmann/json.hpp>

#include <cstring>
#include <fstream>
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

bool Int32From(const json& value, long* pValue) {
  if (!value.is_number_integer()) return false;
  const long long n = value.get<long long>();
  if (n < INT32_MIN || n > INT32_MAX) return false;
  *pValue = static_cast<long>(n);
  return true;
}

bool CookieFrom(const json& value, unsigned long* pValue) {
  if (!value.is_number_unsigned() && !value.is_number_integer()) return false;
  const long long n = value.get<long long>();
  if (n < 0 || n > 0xFFFFFFFFll) return false;
  *pValue = static_cast<unsigned long>(n);
  return true;
}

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

bool ParseReplay(const std::string& name, const std::string& text, ReplayScript* pScript,
                 std::vector<std::string>* pReports) {
  const std::string prefix = "plexom: PLEXOM_SIM_REPLAY='" + name + "'";
  *pScript = ReplayScript();
  std::istringstream in(text);
  int nLine = 0;
  int nSkipped = 0;
  bool bHeader = false;
  double dLast = 0;
  for (std::string lineText; std::getline(in, lineText);) {
    ++nLine;
    if (!lineText.empty() && lineText.back() == '\r') lineText.pop_back();
    if (lineText.empty()) continue;
    const json line = json::parse(lineText, nullptr, false);
    std::string reason;
    const bool bObject = !line.is_discarded() && line.is_object() && line.contains("type") &&
                         line["type"].is_string();
    if (!bHeader) {
      const bool bOurs = bObject && line["type"] == "header" && line.contains("format") &&
                         line["format"] == "norlen-record" && line.contains("version") &&
                         line["version"] == kReplayVersion;
      if (!bOurs) {
        pReports->push_back(prefix + " does not begin with a header of norlen-record version " +
                            std::to_string(kReplayVersion) + "; using the generated feed");
        return false;
      }
      bHeader = true;
      continue;
    }
    double dSeconds = dLast;
    if (!bObject) {
      reason = "not a JSON object with a \"type\"";
    } else if (!line.contains("t") || !line["t"].is_number() || line["t"].get<double>() < 0) {
      reason = "no time \"t\"";
    } else {
      // The order of the file is the order of the calls, whatever the times say.
      dSeconds = std::max(dLast, line["t"].get<double>());
      const std::string type = line["type"].get<std::string>();
      if (type == "call") {
        ReplayStep step;
        reason = StepFrom(line, &step);
        step.dSeconds = dSeconds;
        if (reason.empty()) pScript->steps.push_back(std::move(step));
      } else if (type == "query") {
        ReplayQuery query;
        reason = QueryFrom(line, &query);
        const bool bAccepted = !line.contains("accepted") || line["accepted"] == true;
        if (reason.empty() && bAccepted) pScript->queries.push_back(std::move(query));
      } else if (type != "lost") {
        reason = "unknown type '" + type + "'";
      }
    }
    if (!reason.empty()) {
      if (++nSkipped <= kMaxLineReports) {
        pReports->push_back(prefix + " line " + std::to_string(nLine) + ": " + reason +
                            "; skipped");
      }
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

bool LoadReplay(const std::string& path, ReplayScript* pScript,
                std::vector<std::string>* pReports) {
  std::ifstream file(path, std::ios::in | std::ios::binary);
  if (!file) {
    pReports->push_back("plexom: PLEXOM_SIM_REPLAY='" + path +
                        "' cannot be opened; using the generated feed");
    return false;
  }
  std::ostringstream text;
  text << file.rdbuf();
  return ParseReplay(path, text.str(), pScript, pReports);
}

}  // namespace plexom
