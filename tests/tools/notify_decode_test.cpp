// Each kind's record is read with its own layout: the right offsets, the right widths, and
// nothing kept from the record before.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "notify_decode.h"

namespace {

// A payload buffer as QZMGetNotify fills it: the layout's bytes, the rest zero.
class Payload {
 public:
  // Takes any layout struct, so one buffer type serves every kind. The layout must be trivially
  // copyable and no larger than NORLEN_PAYLOAD_CAPACITY, since the copy takes sizeof(layout)
  // bytes.
  template <typename Layout>
  explicit Payload(const Layout& layout) {
    std::memcpy(m_bytes, &layout, sizeof(layout));
  }
  const unsigned char* Bytes() const { return m_bytes; }

 private:
  // The zero initialiser runs before the copy, so the bytes behind a short layout are the same in
  // each run.
  unsigned char m_bytes[NORLEN_PAYLOAD_CAPACITY] = {};
};

// Copies at most N bytes and adds no terminator. A shorter text ends in a zero only because the
// callers zero the whole record first; a text of N or more bytes fills the field and leaves none.
template <std::size_t N>
void Put(char (&field)[N], const std::string& text) {
  std::memcpy(field, text.data(), text.size() < N ? text.size() : N);
}

// One row of the table: a kind with its payload, then what the event must hold afterwards. For a
// kind without an id or a text, the matching string is expected to be empty.
struct DecodeCase {
  int nKind;
  Payload payload;
  bool bHasId;
  std::string id;
  std::string key;
  std::vector<int32_t> values;
  bool bHasText;
  std::string text;
};

// The 0x01 byte must come through decoding unchanged. The negative number and the largest int32_t
// would show a value read with the wrong width, sign or offset.
Payload TextValues() {
  NotifyTextValues r = {};
  Put(r.Text, "news\x01 text");
  Put(r.Key, "ALPHA");
  r.Value1 = -7;
  r.Value2 = 2147483647;
  return Payload(r);
}

// Kinds 1, 2 and 4 share this layout, so the values are parameters and each case can use its own.
Payload KeyValue(const std::string& id, const std::string& key, int32_t nValue) {
  NotifyKeyValue r = {};
  Put(r.Id, id);
  Put(r.Key, key);
  r.Value = nValue;
  return Payload(r);
}

Payload KeyValues() {
  NotifyKeyValues r = {};
  Put(r.Id, "DEMO");
  Put(r.Key, "BRAVO");
  r.Value1 = 11;
  r.Value2 = -22;
  return Payload(r);
}

Payload KeyText() {
  NotifyKeyText r = {};
  Put(r.Id, "DEMO");
  Put(r.Key, "ALPHA");
  Put(r.Text, std::string(255, 't'));
  return Payload(r);
}

Payload ShortText() {
  NotifyKeyShortText r = {};
  Put(r.Id, "DEMO");
  Put(r.Key, "ALPHA");
  Put(r.ShortText, std::string(32, 's'));
  r.Value = 99;
  return Payload(r);
}

// The order matters because one event is carried through the cases: kind 5 has no values and
// follows kind 3, which has two, so a count that was not reset would show.
std::vector<DecodeCase> Cases() {
  return {
      {0, TextValues(), false, "", "ALPHA", {-7, 2147483647}, true, "news\x01 text"},
      {1, KeyValue("DEMO", "ALPHA", 42), true, "DEMO", "ALPHA", {42}, false, ""},
      {2, KeyValue("DEMO", "ALPHA", -1), true, "DEMO", "ALPHA", {-1}, false, ""},
      // Fields filled to their last byte: the id must not run on into the key.
      {4,
       KeyValue(std::string(9, 'I'), std::string(17, 'K'), 3),
       true,
       std::string(9, 'I'),
       std::string(17, 'K'),
       {3},
       false,
       ""},
      {3, KeyValues(), true, "DEMO", "BRAVO", {11, -22}, false, ""},
      {5, KeyText(), true, "DEMO", "ALPHA", {}, true, std::string(255, 't')},
      {8, KeyText(), true, "DEMO", "ALPHA", {}, true, std::string(255, 't')},
      {9, ShortText(), true, "DEMO", "ALPHA", {99}, true, std::string(32, 's')},
  };
}

TEST(MonitorDecode, EveryKindByItsLayout) {
  NotifyEvent event;  // reused across cases, as the client loop does
  for (const DecodeCase& c : Cases()) {
    SCOPED_TRACE("kind " + std::to_string(c.nKind));
    ASSERT_TRUE(DecodeRecord(c.nKind, c.payload.Bytes(), &event));
    EXPECT_TRUE(event.bDecoded);
    EXPECT_EQ(c.bHasId, event.bHasId);
    EXPECT_EQ(c.id, event.id);
    EXPECT_EQ(c.key, event.key);
    // Only the first nValues entries are compared; what lies behind them in the array does not
    // count. For kinds 5 and 8 the expected list is empty, so nValues must be 0.
    EXPECT_EQ(c.values, std::vector<int32_t>(event.values, event.values + event.nValues));
    EXPECT_EQ(c.bHasText, event.bHasText);
    EXPECT_EQ(c.text, event.text);
  }
}

TEST(MonitorDecode, KindsWithoutALayoutClearWhatCameBefore) {
  NotifyEvent event;
  // A short text record sets an id, a text and a value, so every check below has something that
  // must have been cleared.
  const Payload payload = ShortText();
  for (int nKind : {-1, 6, 7, 10, 11}) {
    SCOPED_TRACE("kind " + std::to_string(nKind));
    // Fills the event again before each kind, as otherwise only the first pass would start from a
    // filled one.
    ASSERT_TRUE(DecodeRecord(NORLEN_KIND_SHORT_TEXT, payload.Bytes(), &event));
    EXPECT_FALSE(DecodeRecord(nKind, payload.Bytes(), &event));
    EXPECT_FALSE(event.bDecoded);
    EXPECT_FALSE(event.bHasId);
    EXPECT_FALSE(event.bHasText);
    EXPECT_EQ(0, event.nValues);
    EXPECT_TRUE(event.id.empty());
    EXPECT_TRUE(event.text.empty());
  }
}

}  // namespace
