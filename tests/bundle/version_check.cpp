// version_check FILE VERSION: reads FILE's version resource the way Windows tools do and checks
// that the fixed file and product versions and the FileVersion and ProductVersion texts are
// VERSION (major.minor.patch). Exit 0 when they are, 1 with the reason on stderr otherwise.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Returns the exit code, so that main can report and leave in one statement.
int Fail(const char* pszFile, const std::string& reason) {
  std::fprintf(stderr, "%s: %s\n", pszFile, reason.c_str());
  return 1;
}

std::string Dotted(DWORD dwMost, DWORD dwLeast) {
  return std::to_string(HIWORD(dwMost)) + "." + std::to_string(LOWORD(dwMost)) + "." +
         std::to_string(HIWORD(dwLeast)) + "." + std::to_string(LOWORD(dwLeast));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return Fail("version_check", "usage: version_check FILE VERSION");
  const char* pszFile = argv[1];
  const std::string expected = argv[2];
  DWORD dwIgnored = 0;
  const DWORD dwSize = GetFileVersionInfoSizeA(pszFile, &dwIgnored);
  if (dwSize == 0) return Fail(pszFile, "no version resource");
  // VerQueryValueA hands out pointers into this buffer, so it must outlive pFixed and pszValue;
  // neither is freed.
  std::vector<char> info(dwSize);
  if (!GetFileVersionInfoA(pszFile, 0, dwSize, info.data())) return Fail(pszFile, "unreadable");

  VS_FIXEDFILEINFO* pFixed = nullptr;
  UINT nLength = 0;
  // The path "\\" selects the root block, the fixed information. The length is checked before any
  // field is read.
  if (!VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&pFixed), &nLength) ||
      nLength < sizeof(VS_FIXEDFILEINFO))
    return Fail(pszFile, "no fixed file information");
  const std::string fixed = expected + ".0";
  if (Dotted(pFixed->dwFileVersionMS, pFixed->dwFileVersionLS) != fixed ||
      Dotted(pFixed->dwProductVersionMS, pFixed->dwProductVersionLS) != fixed)
    return Fail(pszFile, "fixed versions " +
                             Dotted(pFixed->dwFileVersionMS, pFixed->dwFileVersionLS) + " and " +
                             Dotted(pFixed->dwProductVersionMS, pFixed->dwProductVersionLS) +
                             ", expected " + fixed);
  for (const char* pszName : {"FileVersion", "ProductVersion"}) {
    char* pszValue = nullptr;
    // Looks in one string table only; texts stored under another language and code page key count
    // as missing.
    const std::string path = std::string("\\StringFileInfo\\040904B0\\") + pszName;
    if (!VerQueryValueA(info.data(), path.c_str(), reinterpret_cast<void**>(&pszValue), &nLength))
      return Fail(pszFile, std::string("no ") + pszName);
    if (expected != pszValue)
      return Fail(pszFile, std::string(pszName) + " '" + pszValue + "', expected " + expected);
  }
  std::printf("%s: version %s\n", pszFile, expected.c_str());
  return 0;
}
