// The request text with arbitrary command numbers and values, read back by the messaging
// library's stand-in: each value must arrive as it was given, less its trailing white space,
// and the number of values must match. Values hold no zero byte, as every caller's values come
// from NUL-terminated texts or decimal numbers; every other byte may occur, markup included.
//
// Input: one byte for the number of values (1 + byte % 12), a 32-bit little-endian command
// number, then per value a length byte and that many bytes (cut short at the input's end; zero
// bytes are dropped).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/afx.h"
#include "plexom.h"
#include "plexom_sim.h"
#include "query/request_text.h"

namespace {

constexpr int kMaxValues = 12;

void Check(bool bHolds) {
  if (!bHolds) std::abort();
}

// A loaded application object that records requests and answers none.
CCApplication& Application() {
  static CCApplication* const s_pApp = [] {
    auto* pApp = new CCApplication;
    Check(pApp->Load() >= 0);
    PlexomSim_Reset();
    PlexomSim_SetAutoAnswer(0);
    return pApp;
  }();
  return *s_pApp;
}

std::string WithoutTrailingSpace(std::string value) {
  while (!value.empty() && std::strchr(" \t\n\v\f\r", value.back()) != nullptr) value.pop_back();
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::size_t nPos = 0;
  auto next = [&]() -> uint8_t { return nPos < size ? data[nPos++] : 0; };
  const int nValues = 1 + next() % kMaxValues;
  uint32_t nCmdBits = 0;
  for (int i = 0; i < 4; ++i) nCmdBits |= static_cast<uint32_t>(next()) << (8 * i);
  int32_t nCmd;
  std::memcpy(&nCmd, &nCmdBits, sizeof(nCmd));

  std::vector<std::string> values(static_cast<std::size_t>(nValues));
  CStringArray params;
  for (std::string& value : values) {
    const std::size_t nLength = next();
    for (std::size_t i = 0; i < nLength && nPos < size; ++i) {
      const char ch = static_cast<char>(data[nPos++]);
      if (ch != '\0') value += ch;
    }
    params.Add(CString(value.data(), static_cast<int>(value.size())));
  }

  const CString request = BuildRequest(nCmd, params);
  // The builder reads the parameters and leaves them as they were.
  for (int i = 0; i < nValues; ++i) {
    const std::string& value = values[static_cast<std::size_t>(i)];
    Check(params[i].GetLength() == static_cast<int>(value.size()));
    Check(std::memcmp(params[i].GetString(), value.data(), value.size()) == 0);
  }

  Check(Application().ExecReq(request, 1) >= 0);
  Check(PlexomSim_LastRequestCommand() == nCmd);
  std::vector<char> buffer(512);
  for (int i = 0; i < nValues; ++i) {
    const std::string expected = WithoutTrailingSpace(values[static_cast<std::size_t>(i)]);
    const int nLength =
        PlexomSim_LastRequestParam(i, buffer.data(), static_cast<int>(buffer.size()));
    Check(nLength == static_cast<int>(expected.size()));
    Check(std::memcmp(buffer.data(), expected.data(), expected.size()) == 0);
  }
  Check(PlexomSim_LastRequestParam(nValues, buffer.data(), static_cast<int>(buffer.size())) == -1);
  return 0;
}
