// QZMQuery with an arbitrary query record of exactly 40 bytes on the heap, so that the address
// sanitizer catches any read past the record. The request that reaches the messaging library
// must carry the record's fields: BID and Key cut at their NUL or at their field's end (less
// trailing white space, which the request text drops), the three numbers in decimal.
//
// Input: the record's bytes; a shorter input is padded with zeros, a longer one cut.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/msg_client.h"
#include "core/norlen_app.h"
#include "norlen.h"
#include "plexom_sim.h"

namespace {

constexpr std::size_t kRecordSize = 40;

void Check(bool bHolds) {
  if (!bHolds) std::abort();
}

// A running messaging client whose sink's window refuses every post, on a library that
// answers no request. The log is never given a place, so its lines are dropped.
void StartOnce() {
  static const bool s_bStarted = [] {
    const CNorlenApp::CQueries queries = theApp.Queries();
    theApp.m_pMsgClient = new CMsgClient(&queries.cookies, &queries.store, &theApp.m_textIds);
    Check(theApp.m_pMsgClient->Init(reinterpret_cast<HWND>(static_cast<intptr_t>(0x7FFF0002)), 0,
                                    "fuzz", nullptr) == 1);
    PlexomSim_Reset();
    PlexomSim_SetAutoAnswer(0);
    return true;
  }();
  Check(s_bStarted);
}

std::string FieldText(const unsigned char* pField, std::size_t nWidth) {
  std::size_t nLength = 0;
  while (nLength < nWidth && pField[nLength] != 0) ++nLength;
  std::string text(reinterpret_cast<const char*>(pField), nLength);
  while (!text.empty() && std::strchr(" \t\n\v\f\r", text.back()) != nullptr) text.pop_back();
  return text;
}

std::string Decimal(const unsigned char* p) {
  uint32_t nBits = 0;
  for (int i = 0; i < 4; ++i) nBits |= static_cast<uint32_t>(p[i]) << (8 * i);
  int32_t nValue;
  std::memcpy(&nValue, &nBits, sizeof(nValue));
  return std::to_string(nValue);
}

void ExpectParam(int nIndex, const std::string& expected) {
  char buffer[64];
  const int nLength = PlexomSim_LastRequestParam(nIndex, buffer, sizeof(buffer));
  Check(nLength == static_cast<int>(expected.size()));
  Check(std::memcmp(buffer, expected.data(), expected.size()) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  StartOnce();
  auto* pRecord = static_cast<unsigned char*>(std::malloc(kRecordSize));
  Check(pRecord != nullptr);
  std::memset(pRecord, 0, kRecordSize);
  std::memcpy(pRecord, data, size < kRecordSize ? size : kRecordSize);

  unsigned long dwCookie = 0;
  Check(QZMQuery(reinterpret_cast<MSGParamQuery*>(pRecord), &dwCookie) == 1);
  Check(dwCookie != 0);
  unsigned long dwSent = 0;
  char szRequest[8];
  Check(PlexomSim_LastRequest(szRequest, sizeof(szRequest), &dwSent) > 0);
  Check(dwSent == dwCookie);
  Check(PlexomSim_LastRequestCommand() == 0);
  ExpectParam(0, FieldText(pRecord, 9));
  ExpectParam(1, FieldText(pRecord + 9, 19));
  ExpectParam(2, Decimal(pRecord + 28));
  ExpectParam(3, Decimal(pRecord + 32));
  ExpectParam(4, Decimal(pRecord + 36));
  Check(PlexomSim_LastRequestParam(5, szRequest, sizeof(szRequest)) == -1);

  // Withdrawn again, so that the outstanding cookies do not pile up across inputs.
  Check(QZMCancel(dwCookie) == 1);
  std::free(pRecord);
  return 0;
}
