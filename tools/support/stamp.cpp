/*
 * Builds notifications whose whole content follows from mix, ticket and sender, and checks
 * received ones by building them again. MakeStamp picks the slot, derives a checksum from slot, id
 * and key, and fills the arguments that SendStampCall passes on. CheckRecord and CheckText read
 * sender and ticket out of the received bytes, rerun MakeStamp and compare. Sender and checker
 * must therefore use the same mix, and a change to the hash, filler or tables changes what counts
 * as whole.
 */
#include "stamp.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "norlen.h"
#include "plexom_sim.h"

namespace {

// A slot's weight is how often it appears among the 32 entries: slot 1 has eight, so about a
// quarter of the tickets go there. Order matters too, as the hash selects by index.
const int kFeedSlots[] = {1, 1, 1, 1, 1, 1, 1, 1, 3, 3, 3, 3,  2,  2,  2,  0,
                          0, 0, 4, 4, 4, 7, 7, 7, 8, 8, 8, 10, 10, 10, 10, NORLEN_SLOT_TEXT};
#define NL_SLOT(arg, kind, slot, layout) slot,
const int kRecordSlots[] = {NORLEN_RECORD_KINDS(NL_SLOT, 0)};
#undef NL_SLOT

const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// Scatters consecutive tickets; taking the ticket itself modulo the table size would walk the
// slots in table order.
uint32_t Mix64(uint64_t n) {
  n ^= n >> 33;
  n *= 0xff51afd7ed558ccdULL;
  n ^= n >> 33;
  return static_cast<uint32_t>(n);
}

// The slot seeds the hash, so the same id and key give other contents on another slot. The slash
// keeps the boundary: SK1 with key 23 and SK12 with key 3 hash different strings.
uint32_t Checksum(int nSlot, const char* pszId, const char* pszKey) {
  uint32_t h = 2166136261u ^ static_cast<uint32_t>(nSlot);
  for (const char* p : {pszId, "/", pszKey}) {
    for (; *p != 0; ++p) h = (h ^ static_cast<unsigned char>(*p)) * 16777619u;
  }
  return h;
}

// n characters of the checksum's own pattern (never a zero byte or a '|').
int Filler(uint32_t nCheck, int n, char* pOut) {
  // The shifts and xors below would keep a zero state at zero forever, so the low bit is forced
  // on.
  uint32_t x = nCheck | 1u;
  for (int i = 0; i < n; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    // The minus one leaves the literal's terminator out of the choice.
    pOut[i] = kAlphabet[x % (sizeof(kAlphabet) - 1)];
  }
  return n;
}

// A text field as the record layouts define it: at most nWidth - 1 bytes, zero-filled.
void PutText(char* pField, std::size_t nWidth, const char* pText, int nLength) {
  std::memset(pField, 0, nWidth);
  const std::size_t n = static_cast<std::size_t>(nLength);
  // Copies at most nWidth - 1 bytes, so the last byte stays zero even when the text is cut.
  std::memcpy(pField, pText, n < nWidth - 1 ? n : nWidth - 1);
}

// The payload that a record of the stamp must hold; returns its length.
std::size_t ExpectedPayload(const StampCall& s, unsigned char* pPayload) {
  const int32_t v1 = static_cast<int32_t>(s.i1);
  const int32_t v2 = static_cast<int32_t>(s.i2);
  switch (s.nKind) {
    case 0: {
      NotifyTextValues p = {};
      PutText(p.Text, sizeof(p.Text), s.t1, s.n1);
      PutText(p.Key, sizeof(p.Key), s.t2, s.n2);
      p.Value1 = v1;
      p.Value2 = v2;
      std::memcpy(pPayload, &p, sizeof(p));
      return sizeof(p);
    }
    case 3: {
      NotifyKeyValues p = {};
      PutText(p.Id, sizeof(p.Id), s.t1, s.n1);
      PutText(p.Key, sizeof(p.Key), s.t2, s.n2);
      p.Value1 = v1;
      p.Value2 = v2;
      std::memcpy(pPayload, &p, sizeof(p));
      return sizeof(p);
    }
    case 5:
    case 8: {
      NotifyKeyText p = {};
      PutText(p.Id, sizeof(p.Id), s.t1, s.n1);
      PutText(p.Key, sizeof(p.Key), s.t2, s.n2);
      PutText(p.Text, sizeof(p.Text), s.t3, s.n3);
      std::memcpy(pPayload, &p, sizeof(p));
      return sizeof(p);
    }
    case 9: {
      NotifyKeyShortText p = {};
      PutText(p.Id, sizeof(p.Id), s.t1, s.n1);
      PutText(p.Key, sizeof(p.Key), s.t2, s.n2);
      PutText(p.ShortText, sizeof(p.ShortText), s.t3, s.n3);
      p.Value = v1;
      std::memcpy(pPayload, &p, sizeof(p));
      return sizeof(p);
    }
    // Kinds 1, 2 and 4 end up here. Their layout has a single value, so i2 is not part of the
    // comparison.
    default: {
      NotifyKeyValue p = {};
      PutText(p.Id, sizeof(p.Id), s.t1, s.n1);
      PutText(p.Key, sizeof(p.Key), s.t2, s.n2);
      p.Value = v1;
      std::memcpy(pPayload, &p, sizeof(p));
      return sizeof(p);
    }
  }
}

// Reads a decimal number of 1 to nMaxDigits digits that ends at cEnd (0: end of field).
bool ReadNumber(const char* p, std::size_t nAvail, char cEnd, int nMaxDigits, uint64_t* pValue,
                std::size_t* pUsed) {
  uint64_t n = 0;
  std::size_t i = 0;
  while (i < nAvail && p[i] >= '0' && p[i] <= '9' && static_cast<int>(i) < nMaxDigits) {
    n = n * 10 + static_cast<uint64_t>(p[i] - '0');
    ++i;
  }
  if (i == 0) return false;
  // Also rejects numbers that are too long: with a limit of 5, "123456" stops after the 5 and
  // finds a 6 where the end should be. For cEnd 0, a field filled to its last byte is as good as a
  // zero byte.
  if (cEnd != 0 ? (i >= nAvail || p[i] != cEnd) : (i < nAvail && p[i] != 0)) return false;
  *pValue = n;
  *pUsed = i;
  return true;
}

// Reads "SK<sender>" followed by cEnd from the start of p.
bool ReadSender(const char* p, std::size_t nAvail, char cEnd, int* pSender, std::size_t* pUsed) {
  // On success *pUsed counts the prefix and the digits but not the end character: "SK42|" gives 4.
  if (nAvail < 3 || p[0] != 'S' || p[1] != 'K') return false;
  uint64_t nSender = 0;
  std::size_t nDigits = 0;
  if (!ReadNumber(p + 2, nAvail - 2, cEnd, 5, &nSender, &nDigits)) return false;
  *pSender = static_cast<int>(nSender);
  *pUsed = 2 + nDigits;
  return true;
}

}  // namespace

const StampMix kFeedMix = {kFeedSlots, sizeof(kFeedSlots) / sizeof(kFeedSlots[0])};
const StampMix kRecordMix = {kRecordSlots, sizeof(kRecordSlots) / sizeof(kRecordSlots[0])};

// Must stay a pure function of its arguments, because the checkers call it again to learn what was
// sent.
void MakeStamp(const StampMix& mix, uint64_t nTicket, int nSender, StampCall* s) {
  s->nSlot = mix.pSlots[Mix64(nTicket) % static_cast<uint32_t>(mix.nSlots)];
  s->nKind = NORLEN_SLOT_KIND(s->nSlot);
  char szId[16];
  const int nId = std::snprintf(szId, sizeof(szId), "SK%d", nSender);
  s->n2 = std::snprintf(s->t2, sizeof(s->t2), "%llu", static_cast<unsigned long long>(nTicket));
  // The key has to be printed into t2 before this, as the checksum covers it.
  const uint32_t nCheck = Checksum(s->nSlot, szId, s->t2);
  const int32_t nSigned = static_cast<int32_t>(nCheck);
  s->n1 = 0;
  s->n3 = 0;
  s->i1 = nSigned;
  // The complement always differs from i1, so swapped or duplicated values show up in a record
  // that holds both.
  s->i2 = ~nSigned;
  switch (s->nSlot) {
    case 0:  // (text, key, value1, value2): the id leads the text, cut at 255 bytes
      std::memcpy(s->t1, szId, static_cast<std::size_t>(nId));
      s->t1[nId] = '|';
      // Even "SK0|" plus 280 characters makes 284, so every text of this slot runs past the cut.
      s->n1 = nId + 1 + Filler(nCheck, 280, s->t1 + nId + 1);
      break;
    case NORLEN_SLOT_TEXT: {  // (number, length, text): the whole text comes back, no field to cut
                              // it
      s->n1 = std::snprintf(s->t1, sizeof(s->t1), "%s|%s|%08x|", szId, s->t2, nCheck);
      // Filler runs from 40 to 739 characters; with at most 38 in front for a five-digit sender,
      // the text stays below kMaxStampText.
      s->n1 += Filler(nCheck, 40 + static_cast<int>(nCheck % 700), s->t1 + s->n1);
      s->i1 = static_cast<long>(nTicket & 0x7FFFFFFF);
      s->i2 = s->n1;
      s->n2 = 0;
      break;
    }
    default:
      // No terminator is copied, and Filler adds none to t3; n1 and n3 mark where the texts end.
      std::memcpy(s->t1, szId, static_cast<std::size_t>(nId));
      s->n1 = nId;
      // Texts of 7, 8 and 10 are sometimes longer than their field, so the cut is checked too.
      s->n3 = Filler(nCheck,
                     s->nSlot == 10 ? 20 + static_cast<int>(nCheck % 30)
                                    : 200 + static_cast<int>(nCheck % 100),
                     s->t3);
      break;
  }
}

long SendStampCall(const StampCall& s) {
  return PlexomSim_Notify(s.nSlot, s.t1, s.n1, s.t2, s.n2, s.t3, s.n3, s.i1, s.i2);
}

// Until the "SK" prefix is seen a mismatch means foreign; after it, any mismatch means torn.
StampCheck CheckRecord(const StampMix& mix, int nKind, const unsigned char* pPayload,
                       uint64_t nTickets, StampId* pId) {
  if (NORLEN_PAYLOAD_LENGTH(nKind) == 0) return StampCheck::kForeign;
  const char* p = reinterpret_cast<const char*>(pPayload);
  // Kind 0 has no Id field: its sender leads the text and ends at a bar, where the other kinds end
  // it with the zero fill.
  const bool bTextFirst = nKind == 0;
  if (p[0] != 'S' || p[1] != 'K') return StampCheck::kForeign;
  StampId id;
  std::size_t nUsed = 0;
  if (!ReadSender(p, bTextFirst ? 16 : sizeof(NotifyKeyValue::Id), bTextFirst ? '|' : 0,
                  &id.nSender, &nUsed)) {
    return StampCheck::kTorn;
  }
  // NotifyKeyValue stands in for every layout with an Id, so those layouts must keep Id first and
  // Key at the same offset and width.
  const std::size_t nKey =
      bTextFirst ? offsetof(NotifyTextValues, Key) : offsetof(NotifyKeyValue, Key);
  if (!ReadNumber(p + nKey, sizeof(NotifyKeyValue::Key), 0, 16, &id.nTicket, &nUsed) ||
      id.nTicket >= nTickets) {
    return StampCheck::kTorn;
  }
  StampCall expected;
  MakeStamp(mix, id.nTicket, id.nSender, &expected);
  // A ticket belongs to one slot of the mix, so a valid id and key under another kind are pieces
  // of different records.
  if (expected.nKind != nKind) return StampCheck::kTorn;
  unsigned char payload[NORLEN_PAYLOAD_CAPACITY];
  const std::size_t nLength = ExpectedPayload(expected, payload);
  if (std::memcmp(payload, pPayload, nLength) != 0) return StampCheck::kTorn;
  *pId = id;
  return StampCheck::kWhole;
}

StampCheck CheckText(const StampMix& mix, const unsigned char* pText, int nLength,
                     uint64_t nTickets, StampId* pId) {
  const char* p = reinterpret_cast<const char*>(pText);
  const std::size_t nAvail = static_cast<std::size_t>(nLength);
  if (nLength < 2 || p[0] != 'S' || p[1] != 'K') return StampCheck::kForeign;
  StampId id;
  std::size_t nUsed = 0;
  if (!ReadSender(p, nAvail, '|', &id.nSender, &nUsed)) return StampCheck::kTorn;
  // Steps over the bar. ReadSender has found it inside the text, so nAvail - nKey cannot wrap
  // below zero.
  const std::size_t nKey = nUsed + 1;
  if (!ReadNumber(p + nKey, nAvail - nKey, '|', 16, &id.nTicket, &nUsed) ||
      id.nTicket >= nTickets) {
    return StampCheck::kTorn;
  }
  StampCall expected;
  MakeStamp(mix, id.nTicket, id.nSender, &expected);
  // The length is compared before the bytes, which keeps memcmp within the filled part of t1.
  if (expected.nSlot != NORLEN_SLOT_TEXT || expected.n1 != nLength ||
      std::memcmp(expected.t1, pText, nAvail) != 0) {
    return StampCheck::kTorn;
  }
  *pId = id;
  return StampCheck::kWhole;
}
