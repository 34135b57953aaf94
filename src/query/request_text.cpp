#include "query/request_text.h"

namespace {

// The entity for a markup character, or null for a byte that goes in as it is.
const char* EntityFor(char ch) noexcept {
  switch (ch) {
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '\'':
      return "&apos;";
    case '"':
      return "&quot;";
    default:
      return nullptr;
  }
}

// Appends pszValue to text with its markup characters escaped. Runs of ordinary bytes are
// appended in one piece, so a value without markup costs a single append.
void AppendEscaped(CString& text, const char* pszValue) {
  const char* pRun = pszValue;
  const char* p = pszValue;
  for (; *p != '\0'; ++p) {
    const char* pszEntity = EntityFor(*p);
    if (pszEntity == nullptr) continue;
    if (p > pRun) text.Append(pRun, static_cast<int>(p - pRun));
    text += pszEntity;
    pRun = p + 1;
  }
  if (p > pRun) text.Append(pRun, static_cast<int>(p - pRun));
}

}  // namespace

CString BuildRequest(int cmd, const CStringArray& params) {
  CString text;
  text.Format("<Request Cmd='%d'><Parameters Count='%d'>", cmd, params.GetSize());
  CString tag;
  for (int i = 0; i < params.GetSize(); ++i) {
    CString value = params[i];
    value.TrimRight();
    tag.Format("<P%d>", i);
    text += tag;
    AppendEscaped(text, value.GetString());
    tag.Format("</P%d>", i);
    text += tag;
  }
  text += "</Parameters></Request>";
  return text;
}
