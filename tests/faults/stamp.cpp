/*
 * Turns a sender and a sequence number into a notification whose fields can all be computed again,
 * and judges records read back by doing so. SendStamp derives the arguments with ArgsOf and hands
 * them to PlexomSim_Notify. PullStamp reads a slot, parses both numbers from its texts, rebuilds
 * the payload through ArgsOf and ExpectedPayload and compares the bytes. Sender and reader share
 * no mutable state, just the constant kSlotKinds table.
 */
#include "stamp.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "norlen.h"
#include "plexom_sim.h"

namespace {

struct SlotKind {
  int nSlot;
  int nKind;
};
// Pairs the slot a stamp is sent through with the kind its record must show. Sequence numbers 4
// and 12 both pick {7, 5}: sent through slot 7, expected back as kind 5.
const SlotKind kSlotKinds[] = {{1, 1}, {3, 3}, {0, 0}, {2, 2}, {7, 5}, {4, 4}, {8, 8}, {10, 9}};
const int kSlotKindCount = sizeof(kSlotKinds) / sizeof(kSlotKinds[0]);

// What one stamp hands to PlexomSim_Notify: two texts, a long text (cut by the narrower record
// fields), and two checksums.
struct StampArgs {
  std::string id;
  std::string key;
  std::string text;
  int32_t nCheck;
};

StampArgs ArgsOf(const Stamp& stamp) {
  StampArgs args;
  args.id = "ST" + std::to_string(stamp.nSender);
  args.key = "N" + std::to_string(stamp.nSeq);
  uint32_t h = 2166136261u;
  for (const char c : args.id + "/" + args.key) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  // Clearing the top bit keeps nCheck at 0 or above, so its decimal text has no minus sign and
  // ~nCheck is negative.
  args.nCheck = static_cast<int32_t>(h & 0x7FFFFFFF);
  const std::string unit = std::to_string(args.nCheck) + ";";
  while (args.text.size() < 300) args.text += unit;
  return args;
}

// A text field as the record layouts define it: at most nWidth - 1 bytes, zero-filled.
void PutText(char* pField, std::size_t nWidth, const std::string& text) {
  // The fill leaves a zero after the text even when it is cut. A 9-byte Id keeps 8 characters, so
  // "ST" leaves room for six sender digits.
  std::memset(pField, 0, nWidth);
  std::memcpy(pField, text.data(), text.size() < nWidth - 1 ? text.size() : nWidth - 1);
}

// The payload that the stamp's record must hold, and its length.
std::size_t ExpectedPayload(int nKind, const StampArgs& args, unsigned char* pPayload) {
  switch (nKind) {
    case 0: {
      NotifyTextValues p = {};
      PutText(p.Text, sizeof(p.Text), args.id);
      PutText(p.Key, sizeof(p.Key), args.key);
      p.Value1 = args.nCheck;
      p.Value2 = ~args.nCheck;
      std::memcpy(pPayload, &p, sizeof(p));
      return sizeof(p);
    }
    case 3: {
      NotifyKeyValues p = {};
      PutText(p.Id, sizeof(p.Id), args.id);
      PutText(p.Key, sizeof(p.Key), args.key);
      p.Value1 = args.nCheck;
      p.Value2 = ~args.nCheck;
      std::memcpy(pPayload, &p, sizeof(p));
      return sizeof(p);
    }
    case 5:
    case 8: {
      NotifyKeyText p = {};
      PutText(p.Id, sizeof(p.Id), args.id);
      PutText(p.Key, sizeof(p.Key), args.key);
      PutText(p.Text, sizeof(p.Text), args.text);
      std::memcpy(pPayload, &p, sizeof(p));
      return sizeof(p);
    }
    case 9: {
      NotifyKeyShortText p = {};
      PutText(p.Id, sizeof(p.Id), args.id);
      PutText(p.Key, sizeof(p.Key), args.key);
      PutText(p.ShortText, sizeof(p.ShortText), args.text);
      p.Value = args.nCheck;
      std::memcpy(pPayload, &p, sizeof(p));
      return sizeof(p);
    }
    // Kinds 1, 2 and 4 share this single-value layout.
    default: {
      NotifyKeyValue p = {};
      PutText(p.Id, sizeof(p.Id), args.id);
      PutText(p.Key, sizeof(p.Key), args.key);
      p.Value = args.nCheck;
      std::memcpy(pPayload, &p, sizeof(p));
      return sizeof(p);
    }
  }
}

// The text of a zero-filled field of at most nWidth bytes.
std::string FieldText(const unsigned char* pField, std::size_t nWidth) {
  std::size_t n = 0;
  while (n < nWidth && pField[n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(pField), n);
}

// The id and key texts of a pulled record of a stamp kind (kind 0 carries the id in its text).
void IdAndKey(int nKind, const unsigned char* pPayload, std::string* pId, std::string* pKey) {
  const bool bTextFirst = nKind == 0;
  *pId = FieldText(pPayload, bTextFirst ? 16 : sizeof(NotifyKeyValue::Id));
  *pKey = FieldText(
      pPayload + (bTextFirst ? offsetof(NotifyTextValues, Key) : offsetof(NotifyKeyValue, Key)),
      sizeof(NotifyKeyValue::Key));
}

bool ParseNumber(const std::string& text, std::size_t nPrefix, int* pValue) {
  // Nine digits at most, so the largest result, 999999999, fits an int.
  if (text.size() <= nPrefix || text.size() > nPrefix + 9) return false;
  int n = 0;
  for (std::size_t i = nPrefix; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    n = n * 10 + (text[i] - '0');
  }
  *pValue = n;
  return true;
}

}  // namespace

// Needs nSeq of 0 or more: the remainder of a negative number would index before the table.
int StampKind(int nSeq) { return kSlotKinds[nSeq % kSlotKindCount].nKind; }

long SendStamp(const Stamp& stamp) {
  const StampArgs args = ArgsOf(stamp);
  const int nSlot = kSlotKinds[stamp.nSeq % kSlotKindCount].nSlot;
  // Slot 0 takes (text, key, value1, value2): the record's first text field carries the id.
  const bool bTwoValues = nSlot == 0 || nSlot == 3;
  return PlexomSim_Notify(nSlot, args.id.data(), static_cast<int>(args.id.size()), args.key.data(),
                          static_cast<int>(args.key.size()), args.text.data(),
                          static_cast<int>(args.text.size()), args.nCheck,
                          bTwoValues ? ~args.nCheck : 0);
}

Pulled PullStamp(int nSlot, Stamp* pStamp) {
  unsigned char payload[NORLEN_PAYLOAD_CAPACITY];
  // Bytes the library leaves unwritten keep this pattern and cannot pass for zero fill.
  std::memset(payload, 0xA5, sizeof(payload));
  // No record kind is negative, so a -1 that survives the call means nothing was written.
  int nKind = -1;
  QZMGetNotify(nSlot, payload, &nKind);
  if (nKind == -1) return Pulled::kRefused;
  if (nKind < 0 || nKind > 9 || nKind == 6 || nKind == 7) return Pulled::kForeign;
  std::string id;
  std::string key;
  IdAndKey(nKind, payload, &id, &key);
  // Filled locally, so *pStamp changes only when kStamp is returned.
  Stamp stamp;
  // The prefix separates foreign from torn: once an id starts with "ST", every later mismatch
  // counts as torn.
  if (id.compare(0, 2, "ST") != 0) return Pulled::kForeign;
  if (!ParseNumber(id, 2, &stamp.nSender) || !ParseNumber(key, 1, &stamp.nSeq) ||
      StampKind(stamp.nSeq) != nKind) {
    return Pulled::kTorn;
  }
  unsigned char expected[NORLEN_PAYLOAD_CAPACITY];
  // Rebuilding also catches what parsing lets through: a key "N007" parses as 7, but the rebuilt
  // key is "N7", so the bytes differ.
  const std::size_t nLength = ExpectedPayload(nKind, ArgsOf(stamp), expected);
  if (std::memcmp(expected, payload, nLength) != 0) return Pulled::kTorn;
  *pStamp = stamp;
  return Pulled::kStamp;
}
