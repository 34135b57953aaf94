// The eleven notification operations with arbitrary texts and integers, on one sink whose window
// refuses every post. Each record pulled back must be its layout byte for byte, as computed here
// from the layout tables on their own: zero-filled, each text cut at its first zero byte and at
// its field's width less one, integers little-endian, nothing copied past the layout's length.
// Texts of kind 10 must come back whole, zero bytes included, and the text table must hold
// what a model of it holds: the texts not taken, oldest first, at most NORLEN_MAX_TEXTS, the
// oldest going when one more comes. The model outlives each input; after every input the
// counters, the oldest held text and a window of 32 held texts are compared with it, the window
// moving on by 32 each time, so that a full table is swept every 128 inputs and no input pays
// for a sweep of all 4,096.
//
// Input: a sequence of calls, each one slot byte (taken modulo 11), three texts (a 16-bit
// little-endian length, then that many bytes, cut short at the input's end) and two 32-bit
// little-endian integers (zero when the input has ended). For the text operation (slot 9) the
// second integer's low two bits say what the client does next: 0 takes the text at once, 1
// leaves it, 2 leaves it and takes the held text at position (first integer modulo the number
// held, 0 the oldest), 3 leaves it and stores (first integer modulo 16) one-byte texts more,
// so that the table, which outlives each input, soon reaches the cap while no input pays for
// thousands of texts at once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "counters/counters.h"
#include "norlen.h"
#include "notify/msg_notify_sink.h"
#include "query/cookie_list.h"
#include "query/query_store.h"

namespace {

constexpr unsigned char kUnwritten = 0xA5;

void Check(bool bHolds) {
  if (!bHolds) std::abort();
}

// A text inside the input.
struct TextView {
  const unsigned char* pData = nullptr;
  std::size_t nSize = 0;

  bool empty() const { return nSize == 0; }
  std::size_t size() const { return nSize; }
  const unsigned char* data() const { return pData; }
  const unsigned char* begin() const { return pData; }
  const unsigned char* end() const { return pData + nSize; }
  unsigned char operator[](std::size_t i) const { return pData[i]; }
};

// Reads the input front to back; past its end every read yields nothing.
class Input {
 public:
  Input(const uint8_t* pData, std::size_t nSize) : m_pData(pData), m_nSize(nSize), m_nPos(0) {}

  bool AtEnd() const { return m_nPos >= m_nSize; }

  uint32_t Bytes(std::size_t nCount) {
    uint32_t nValue = 0;
    for (std::size_t i = 0; i < nCount && m_nPos < m_nSize; ++i) {
      nValue |= static_cast<uint32_t>(m_pData[m_nPos++]) << (8 * i);
    }
    return nValue;
  }

  // The text's bytes stay in the input: only the sink's own copies need their own blocks.
  TextView Text() {
    std::size_t nLength = Bytes(2);
    if (nLength > m_nSize - m_nPos) nLength = m_nSize - m_nPos;
    const TextView text{m_pData + m_nPos, nLength};
    m_nPos += nLength;
    return text;
  }

 private:
  const uint8_t* m_pData;
  std::size_t m_nSize;
  std::size_t m_nPos;
};

// One call's arguments.
struct Call {
  int nSlot;
  TextView texts[3];
  int32_t values[2];
};

// Where an argument goes in a layout: a text field (width > 0) or an integer (width 0).
struct Field {
  int nArgument;  // text index, or integer index for an integer field
  std::size_t nOffset;
  std::size_t nWidth;
};

// A slot that writes a record: its kind, its layout's length, and its fields.
struct RecordSlot {
  int nKind;
  std::size_t nLength;
  Field fields[4];
  int nFields;
};

constexpr RecordSlot kTextValues = {
    0, 284, {{0, 0, 256}, {1, 256, 17}, {0, 276, 0}, {1, 280, 0}}, 4};
constexpr RecordSlot KeyValue(int nKind) {
  return {nKind, 32, {{0, 0, 9}, {1, 9, 17}, {0, 28, 0}, {}}, 3};
}
constexpr RecordSlot kKeyValues = {3, 36, {{0, 0, 9}, {1, 9, 17}, {0, 28, 0}, {1, 32, 0}}, 4};
constexpr RecordSlot KeyText(int nKind) {
  return {nKind, 282, {{0, 0, 9}, {1, 9, 17}, {2, 26, 256}, {}}, 3};
}
constexpr RecordSlot kKeyShortText = {9, 64, {{0, 0, 9}, {1, 9, 17}, {2, 26, 33}, {0, 60, 0}}, 4};

// The record slot table, by slot; empty for the slots that write no record (5, 6, 9).
constexpr RecordSlot kSlots[11] = {kTextValues, KeyValue(1), KeyValue(2),  kKeyValues,
                                   KeyValue(4), {},          {},           KeyText(5),
                                   KeyText(8),  {},          kKeyShortText};

// The tables here are this target's own; they must still say what the header's kind table says.
constexpr bool AgreesWithTheHeader(int nSlot) {
  const int nKind = NORLEN_SLOT_KIND(nSlot);
  return NORLEN_PAYLOAD_LENGTH(nKind) == 0
             ? kSlots[nSlot].nLength == 0
             : kSlots[nSlot].nKind == nKind &&
                   kSlots[nSlot].nLength == NORLEN_PAYLOAD_LENGTH(nKind);
}
static_assert(AgreesWithTheHeader(0) && AgreesWithTheHeader(1) && AgreesWithTheHeader(2) &&
                  AgreesWithTheHeader(3) && AgreesWithTheHeader(4) && AgreesWithTheHeader(5) &&
                  AgreesWithTheHeader(6) && AgreesWithTheHeader(7) && AgreesWithTheHeader(8) &&
                  AgreesWithTheHeader(9) && AgreesWithTheHeader(10),
              "the slot table and the header's kind table agree");

// The slot's entry; null for the slots that write no record.
const RecordSlot* RecordFor(int nSlot) {
  return kSlots[nSlot].nLength == 0 ? nullptr : &kSlots[nSlot];
}

// A record's payload as this target expects it: the layout's length, then the bytes.
struct Payload {
  std::size_t nSize = 0;
  unsigned char bytes[NORLEN_PAYLOAD_CAPACITY] = {};

  std::size_t size() const { return nSize; }
  const unsigned char* data() const { return bytes; }
};

Payload ExpectedPayload(const RecordSlot& slot, const Call& call) {
  Payload payload;
  payload.nSize = slot.nLength;
  unsigned char* const pBytes = payload.bytes;
  for (int i = 0; i < slot.nFields; ++i) {
    const Field& field = slot.fields[i];
    if (field.nWidth == 0) {
      const auto nBits = static_cast<uint32_t>(call.values[field.nArgument]);
      for (int b = 0; b < 4; ++b)
        pBytes[field.nOffset + b] = static_cast<unsigned char>(nBits >> (8 * b));
      continue;
    }
    const TextView& text = call.texts[field.nArgument];
    for (std::size_t n = 0; n < text.size() && n + 1 < field.nWidth && text[n] != 0; ++n) {
      pBytes[field.nOffset + n] = text[n];
    }
  }
  return payload;
}

CString ToCString(const TextView& text) {
  return CString(reinterpret_cast<const char*>(text.pData), static_cast<int>(text.size()));
}

// The sink under test and what this target knows of its ring and text table. Its query side
// has no outstanding cookie.
struct Fixture {
  CCookieList cookies;
  CRKLog log;
  CQueryStore queries{&cookies, &log};
  CTextIds textIds;  // a counter of its own: ids start at 1
  CMsgNotifySink sink{&queries, &textIds};
  unsigned nNextSlot = 0;  // where the next record must land
  int nLastSlot = -1;      // the slot written last, -1 before the first record
  int nLastKind = 0;
  Payload lastPayload;
  int nNextTextId = 1;
  // The model of the text table: ids and texts held, oldest first, and the evictions.
  struct HeldText {
    int nId;
    std::string text;  // short ones (the one-byte fillers) need no allocation of their own
  };
  std::deque<HeldText> held;
  std::size_t nSweep = 0;  // where the next window of held texts starts
  uint64_t nEvicted = 0;
  // The counters when the fixture was made: this target's sink is the only one counting.
  uint64_t nStoredBase = 0;
  uint64_t nTakenBase = 0;
  uint64_t nEvictedBase = 0;

  Fixture() {
    nStoredBase = NorlenCounters().m_nTextsStored.load();
    nTakenBase = NorlenCounters().m_nTextsTaken.load();
    nEvictedBase = NorlenCounters().m_nTextsEvicted.load();
    // A handle that no window has: every post is refused, nothing is queued.
    Check(sink.Init(reinterpret_cast<HWND>(static_cast<intptr_t>(0x7FFF0002))) == 1);
    // A new sink counts as active; from here on only the calls below may set the flag.
    sink.TestAndClearAlive();
  }
};

Fixture& TheFixture() {
  static Fixture* const s_pFixture = new Fixture;
  return *s_pFixture;
}

// A pull's buffer, exactly as large as the header promises a client needs; on the stack, where
// the sanitizer still fences it in.
struct PullBuffer {
  unsigned char bytes[NORLEN_PAYLOAD_CAPACITY];
};

// Pulls a slot into a buffer marked as unwritten; the kind comes back in *pKind.
void Pull(CMsgNotifySink& sink, int nSlot, PullBuffer* pBuffer, int* pKind) {
  std::memset(pBuffer->bytes, kUnwritten, sizeof(pBuffer->bytes));
  *pKind = -7;
  sink.GetNotify(nSlot, pBuffer->bytes, pKind);
}

void ExpectPulled(CMsgNotifySink& sink, int nSlot, int nKind, const Payload& payload) {
  int nPulledKind = 0;
  PullBuffer buffer;
  Pull(sink, nSlot, &buffer, &nPulledKind);
  Check(nPulledKind == nKind);
  Check(payload.size() <= 284);
  Check(std::memcmp(buffer.bytes, payload.data(), payload.size()) == 0);
  static const PullBuffer s_unwritten = [] {
    PullBuffer unwritten;
    std::memset(unwritten.bytes, kUnwritten, sizeof(unwritten.bytes));
    return unwritten;
  }();
  Check(std::memcmp(buffer.bytes + payload.size(), s_unwritten.bytes,
                    sizeof(buffer.bytes) - payload.size()) == 0);
}

long Invoke(CMsgNotifySink& sink, const Call& call) {
  const CString t1 = ToCString(call.texts[0]);
  const CString t2 = ToCString(call.texts[1]);
  const CString t3 = ToCString(call.texts[2]);
  const int i1 = call.values[0];
  const int i2 = call.values[1];
  switch (call.nSlot) {
    case 0:
      return sink.OnNotify0(t1, t2, i1, i2);
    case 1:
      return sink.OnNotify1(t1, t2, i1);
    case 2:
      return sink.OnNotify2(t1, t2, i1);
    case 3:
      return sink.OnNotify3(t1, t2, i1, i2);
    case 4:
      return sink.OnNotify4(t1, t2, i1);
    case 5:
      return sink.OnKeepAlive();
    case 6: {
      // No query is outstanding in this target, so every completion must be turned away. The
      // answer gets a block of its own, so that a read past its end is caught.
      std::vector<unsigned char> answer(call.texts[0].begin(), call.texts[0].end());
      return sink.OnReqNotify(i1, static_cast<uint32_t>(i2), i1, answer.data(),
                              static_cast<unsigned long>(answer.size()));
    }
    case 7:
      return sink.OnNotify5(t1, t2, t3);
    case 8:
      return sink.OnNotify8(t1, t2, t3);
    case 9:
      return sink.OnTextNotify(i1, i2, t1);
    default:
      return sink.OnNotify9(t1, t2, t3, i1);
  }
}

// A kind-10 text: stored whole under the next id, taken only into a buffer large enough.
void ExpectText(CMsgNotifySink& sink, int nId, const TextView& text) {
  const int nLength = static_cast<int>(text.size());
  Check(sink.GetTextLength(nId) == nLength);
  std::vector<unsigned char> buffer(text.size() + 1, kUnwritten);
  if (nLength == 0) {
    Check(sink.TakeText(nId, buffer.data(), 1) == 0);
    return;
  }
  Check(sink.TakeText(nId, buffer.data(), nLength - 1) == 0);
  Check(buffer[0] == kUnwritten);
  Check(sink.TakeText(nId, buffer.data(), nLength) == 1);
  Check(std::memcmp(buffer.data(), text.data(), text.size()) == 0);
  Check(buffer[text.size()] == kUnwritten);
  Check(sink.GetTextLength(nId) == 0);
}

// Adds a text that the sink was just given to the model, under the next id: when one more
// than the cap is held, the oldest must be gone.
void ModelStored(Fixture& fixture, std::string text) {
  fixture.held.push_back({fixture.nNextTextId++, std::move(text)});
  if (fixture.held.size() > static_cast<std::size_t>(NORLEN_MAX_TEXTS)) {
    Check(fixture.sink.GetTextLength(fixture.held.front().nId) == 0);
    fixture.held.pop_front();
    ++fixture.nEvicted;
  }
}

// Takes the held text at position nIndex of the model; an empty one stays held.
void TakeHeld(Fixture& fixture, std::size_t nIndex) {
  const Fixture::HeldText held = fixture.held[nIndex];
  std::vector<unsigned char> buffer(held.text.size() + 1, kUnwritten);
  const int nTaken =
      fixture.sink.TakeText(held.nId, buffer.data(), static_cast<int>(buffer.size()));
  if (held.text.empty()) {
    Check(nTaken == 0);
    return;
  }
  Check(nTaken == 1);
  Check(std::memcmp(buffer.data(), held.text.data(), held.text.size()) == 0);
  fixture.held.erase(fixture.held.begin() + static_cast<std::ptrdiff_t>(nIndex));
}

std::string AsString(const TextView& text) { return std::string(text.begin(), text.end()); }

// The one-byte texts that the filler step stores, made once.
const CString& Filler(unsigned char ch) {
  static const std::vector<CString> s_fillers = [] {
    std::vector<CString> fillers;
    for (int i = 0; i < 256; ++i) {
      const char c = static_cast<char>(i);
      fillers.emplace_back(&c, 1);
    }
    return fillers;
  }();
  return s_fillers[ch];
}

// The counters agree with the model and the oldest held text is there; with bFull the next
// window of held texts is there with their lengths.
void CompareTexts(Fixture& fixture, bool bFull) {
  const uint64_t nStored = NorlenCounters().m_nTextsStored.load() - fixture.nStoredBase;
  const uint64_t nTaken = NorlenCounters().m_nTextsTaken.load() - fixture.nTakenBase;
  const uint64_t nEvicted = NorlenCounters().m_nTextsEvicted.load() - fixture.nEvictedBase;
  Check(nEvicted == fixture.nEvicted);
  Check(nStored - nTaken - nEvicted == fixture.held.size());
  CMsgNotifySink& sink = fixture.sink;
  if (!fixture.held.empty()) {
    Check(sink.GetTextLength(fixture.held.front().nId) ==
          static_cast<int>(fixture.held.front().text.size()));
  }
  if (!bFull || fixture.held.empty()) return;
  constexpr std::size_t kWindow = 32;
  const std::size_t nHeld = fixture.held.size();
  const std::size_t nCount = nHeld < kWindow ? nHeld : kWindow;
  for (std::size_t i = 0; i < nCount; ++i) {
    const Fixture::HeldText& held = fixture.held[(fixture.nSweep + i) % nHeld];
    Check(sink.GetTextLength(held.nId) == static_cast<int>(held.text.size()));
  }
  fixture.nSweep = (fixture.nSweep + nCount) % nHeld;
}

// After the text operation's call: what the client does next (see the input's description).
void TextStep(Fixture& fixture, const Call& call) {
  const int nId = fixture.nNextTextId;
  ModelStored(fixture, AsString(call.texts[0]));
  const auto nFirst = static_cast<uint32_t>(call.values[0]);
  switch (static_cast<uint32_t>(call.values[1]) & 3u) {
    case 0:
      fixture.held.pop_back();
      ExpectText(fixture.sink, nId, call.texts[0]);
      if (!call.texts[0].empty()) break;
      // An empty text cannot be taken: it stays held.
      fixture.held.push_back({nId, AsString(call.texts[0])});
      break;
    case 1:
      break;
    case 2:
      TakeHeld(fixture, nFirst % fixture.held.size());
      break;
    default:
      for (uint32_t i = 0; i < nFirst % 16; ++i) {
        const auto ch = static_cast<unsigned char>(i);
        Check(fixture.sink.OnTextNotify(0, 0, Filler(ch)) == 0);
        ModelStored(fixture, std::string(1, static_cast<char>(ch)));
      }
      break;
  }
  CompareTexts(fixture, false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Fixture& fixture = TheFixture();
  CMsgNotifySink& sink = fixture.sink;
  Input input(data, size);
  while (!input.AtEnd()) {
    Call call;
    call.nSlot = static_cast<int>(input.Bytes(1) % 11);
    for (auto& text : call.texts) text = input.Text();
    for (auto& value : call.values) value = static_cast<int32_t>(input.Bytes(4));

    const long nStatus = Invoke(sink, call);
    Check(nStatus == (call.nSlot == 6 ? 1 : 0));
    // Every operation but the completion and the text counts as activity.
    Check(sink.TestAndClearAlive() == (call.nSlot != 6 && call.nSlot != 9));

    if (const RecordSlot* pRecord = RecordFor(call.nSlot)) {
      const Payload payload = ExpectedPayload(*pRecord, call);
      ExpectPulled(sink, static_cast<int>(fixture.nNextSlot), pRecord->nKind, payload);
      fixture.nLastSlot = static_cast<int>(fixture.nNextSlot);
      fixture.nLastKind = pRecord->nKind;
      fixture.lastPayload = payload;
      fixture.nNextSlot = (fixture.nNextSlot + 1) % NORLEN_RING_CAPACITY;
    } else if (fixture.nLastSlot >= 0) {
      // No record: the ring still holds what it held.
      ExpectPulled(sink, fixture.nLastSlot, fixture.nLastKind, fixture.lastPayload);
    }
    if (call.nSlot == 9) TextStep(fixture, call);
  }
  CompareTexts(fixture, true);
  // Slots outside the ring are refused without a byte written.
  for (const int nSlot : {-1, NORLEN_RING_CAPACITY}) {
    int nKind = 0;
    PullBuffer buffer;
    Pull(sink, nSlot, &buffer, &nKind);
    Check(nKind == -7);
    for (const unsigned char ch : buffer.bytes) Check(ch == kUnwritten);
  }
  return 0;
}
