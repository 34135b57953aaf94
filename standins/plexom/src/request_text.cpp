/*
 * Reads the frame of a request text strictly from left to right and hands back its command number
 * and decoded values. ParseRequest drives a Reader, whose single position moves only past text
 * that matched, and the first piece that fails ends the parse with false. Raw values are cut out
 * by their closing tag before Decode turns entities into characters, so an escaped tag inside a
 * value cannot end it.
 */
#include "request_text.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace plexom {

namespace {

constexpr long kMaxParameters = 100000;

// A cursor over the text that consumes expected pieces.
class Reader {
 public:
  explicit Reader(const std::string& text) : m_text(text), m_nPos(0) {}

  bool AtEnd() const { return m_nPos == m_text.size(); }

  bool Literal(const char* psz) {
    const std::size_t nLength = std::strlen(psz);
    // The position never passes the end of the text, which compare needs in order not to throw; a
    // remainder shorter than psz simply compares unequal.
    if (m_text.compare(m_nPos, nLength, psz) != 0) return false;
    m_nPos += nLength;
    return true;
  }

  // 'digits' or "digits", an optional minus sign first.
  bool QuotedNumber(long* pValue) {
    if (m_nPos >= m_text.size()) return false;
    const char chQuote = m_text[m_nPos];
    if (chQuote != '\'' && chQuote != '"') return false;
    const std::size_t nClose = m_text.find(chQuote, m_nPos + 1);
    if (nClose == std::string::npos) return false;
    const std::string digits = m_text.substr(m_nPos + 1, nClose - m_nPos - 1);
    // Keeps out the leading blanks and the plus sign that strtoll would take; a misplaced minus,
    // as in '-' or '1-2', passes here and fails at the *pEnd test below.
    if (digits.empty() || digits.find_first_not_of("-0123456789") != std::string::npos) {
      return false;
    }
    errno = 0;
    char* pEnd = nullptr;
    const long long nValue = std::strtoll(digits.c_str(), &pEnd, 10);
    if (errno != 0 || *pEnd != '\0' || nValue < LONG_MIN || nValue > LONG_MAX) return false;
    *pValue = static_cast<long>(nValue);
    m_nPos = nClose + 1;
    return true;
  }

  // Everything up to the next occurrence of psz, which is consumed too.
  bool Until(const std::string& end, std::string* pRaw) {
    const std::size_t nEnd = m_text.find(end, m_nPos);
    if (nEnd == std::string::npos) return false;
    pRaw->assign(m_text, m_nPos, nEnd - m_nPos);
    m_nPos = nEnd + end.size();
    return true;
  }

 private:
  const std::string& m_text;
  std::size_t m_nPos;
};

// One pass that never rereads its output, so '&amp;lt;' gives the text '&lt;' and not '<'.
std::string Decode(const std::string& raw) {
  static const struct {
    const char* pszEscape;
    char ch;
  } kEscapes[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&apos;", '\''}, {"&quot;", '"'}};
  std::string value;
  value.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size();) {
    bool bDecoded = false;
    if (raw[i] == '&') {
      for (const auto& escape : kEscapes) {
        const std::size_t nLength = std::strlen(escape.pszEscape);
        if (raw.compare(i, nLength, escape.pszEscape) == 0) {
          value += escape.ch;
          i += nLength;
          bDecoded = true;
          break;
        }
      }
    }
    if (!bDecoded) value += raw[i++];
  }
  return value;
}

}  // namespace

bool ParseRequest(const std::string& text, ParsedRequest* pRequest) {
  Reader reader(text);
  long nCommand = 0;
  long nCount = 0;
  if (!reader.Literal("<Request Cmd=") || !reader.QuotedNumber(&nCommand) || !reader.Literal(">") ||
      !reader.Literal("<Parameters Count=") || !reader.QuotedNumber(&nCount) ||
      !reader.Literal(">")) {
    return false;
  }
  if (nCount < 0 || nCount > kMaxParameters) return false;
  std::vector<std::string> params;
  std::string raw;
  for (long i = 0; i < nCount; ++i) {
    const std::string number = std::to_string(i);
    if (!reader.Literal(("<P" + number + ">").c_str())) return false;
    if (!reader.Until("</P" + number + ">", &raw)) return false;
    params.push_back(Decode(raw));
  }
  if (!reader.Literal("</Parameters>") || !reader.Literal("</Request>") || !reader.AtEnd()) {
    return false;
  }
  // Written only once the whole frame has matched, so a failed parse leaves *pRequest as it was.
  pRequest->nCommand = nCommand;
  pRequest->params.swap(params);
  return true;
}

}  // namespace plexom
