/*
 * Converts text from the system's ANSI code page to UTF-16 and back, each way with one call that
 * measures and one that fills, so characters the code page cannot carry may come back changed.
 */
#include "platform/ansi.h"

#include "platform/afx/except.h"
#include "platform/win.h"

namespace {
// Frees an AfxAlloc block at the end of its scope.
class CAfxBlock {
 public:
  explicit CAfxBlock(std::size_t nBytes) : m_p(AfxAlloc(nBytes)) {}
  // A copy would free the same block twice.
  CAfxBlock(const CAfxBlock&) = delete;
  CAfxBlock& operator=(const CAfxBlock&) = delete;
  ~CAfxBlock() { AfxFree(m_p); }
  template <class T>
  T* As() const noexcept {
    return static_cast<T*>(m_p);
  }

 private:
  void* m_p;
};
}  // namespace

CString AnsiRoundTrip(const CString& text) {
  if (text.IsEmpty()) return text;
  // The explicit length keeps embedded nulls and leaves the terminator out of both counts.
  const int nWide = MultiByteToWideChar(CP_ACP, 0, text.GetString(), text.GetLength(), nullptr, 0);
  if (nWide <= 0) return CString();
  // nWide counts wchar_t units, not bytes: 3 units take 6 bytes.
  CAfxBlock wide(sizeof(wchar_t) * static_cast<std::size_t>(nWide));
  MultiByteToWideChar(CP_ACP, 0, text.GetString(), text.GetLength(), wide.As<wchar_t>(), nWide);
  const int nNarrow =
      WideCharToMultiByte(CP_ACP, 0, wide.As<wchar_t>(), nWide, nullptr, 0, nullptr, nullptr);
  if (nNarrow <= 0) return CString();
  CAfxBlock narrow(static_cast<std::size_t>(nNarrow));
  WideCharToMultiByte(CP_ACP, 0, wide.As<wchar_t>(), nWide, narrow.As<char>(), nNarrow, nullptr,
                      nullptr);
  return CString(narrow.As<char>(), nNarrow);
}
