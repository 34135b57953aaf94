#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#include "support/test_heap.h"
#include "platform/afx.h"

namespace {

std::string Bytes(const CString& s) { return std::string(s.GetString(), s.GetLength()); }

TEST(CStringTest, NullPointerMakesAnEmptyText) {
  const char* pNull = nullptr;
  CString fromNull(pNull);
  CString fromCountedNull(pNull, 5);
  CString assignedNull("text");
  assignedNull = pNull;
  CString appendedNull("text");
  appendedNull += pNull;
  for (const CString* s : {&fromNull, &fromCountedNull, &assignedNull}) {
    EXPECT_TRUE(s->IsEmpty());
    ASSERT_NE(nullptr, s->GetString());
    EXPECT_STREQ("", s->GetString());
    EXPECT_TRUE(*s == pNull);
  }
  EXPECT_EQ("text", Bytes(appendedNull));
}

TEST(CStringTest, HoldsZeroBytes) {
  CString s("a\0b", 3);
  EXPECT_EQ(3, s.GetLength());
  EXPECT_EQ('\0', s.GetAt(1));
  EXPECT_EQ('\0', s.GetString()[3]);
  EXPECT_FALSE(s == "a");
  EXPECT_FALSE(s == CString("a"));

  CString copy(s);
  copy.Append("\0c", 2);
  copy += '\0';
  EXPECT_EQ(std::string("a\0b\0c\0", 6), Bytes(copy));
  EXPECT_EQ(std::string("a\0b", 3), Bytes(s));
}

TEST(CStringTest, CopiesAreIndependent) {
  CString original("abc");
  CString copy(original);
  original += "def";
  EXPECT_EQ("abc", Bytes(copy));

  CString assigned;
  assigned = original;
  original.Empty();
  EXPECT_EQ("abcdef", Bytes(assigned));

  CString moved(std::move(assigned));
  EXPECT_EQ("abcdef", Bytes(moved));
  EXPECT_TRUE(assigned.IsEmpty());  // NOLINT: a moved-from string is empty
  ASSERT_NE(nullptr, assigned.GetString());

  const CString& alias = moved;
  moved = alias;  // assigning a string to itself keeps the text
  EXPECT_EQ("abcdef", Bytes(moved));
}

// Appending or formatting a string's own text must read it before the storage moves.
TEST(CStringTest, ReadsItsOwnTextWhileGrowing) {
  CString appended("abc");
  appended += appended;
  appended.Append(appended.GetString() + 1, 2);
  EXPECT_EQ("abcabcbc", Bytes(appended));

  CString shortFormat("abc");
  shortFormat.Format("%s-%s", shortFormat.GetString(), shortFormat.GetString());
  EXPECT_EQ("abc-abc", Bytes(shortFormat));

  const std::string longText(200, 'x');
  CString longFormat(longText.c_str());
  longFormat.Format("%s|%s", longFormat.GetString(), longFormat.GetString());
  EXPECT_EQ(longText + "|" + longText, Bytes(longFormat));
}

TEST(CStringTest, FormatsLikePrintf) {
  struct Case {
    const char* pszName;
    CString actual;
    std::string expected;
  };
  auto format = [](const char* pszFormat, auto... args) {
    CString s("previous text");
    s.Format(pszFormat, args...);
    return s;
  };
  const Case cases[] = {
      {"mixed", format("%d|%s|%c|%u", -42, "ab", 'z', 4294967295u), "-42|ab|z|4294967295"},
      {"width and precision", format("[%5.2f][%-4s]", 3.14159, "a"), "[ 3.14][a   ]"},
      {"empty result", format("%s", ""), ""},
      // Longer than what fits in one pass over a small buffer.
      {"long result", format("%0300d", 7), std::string(299, '0') + "7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszName);
    EXPECT_EQ(c.expected, Bytes(c.actual));
    EXPECT_EQ('\0', c.actual.GetString()[c.actual.GetLength()]);
  }
}

TEST(CStringTest, TrimRightRemovesTrailingWhiteSpaceOnly) {
  struct Case {
    std::string input;
    std::string expected;
  };
  const Case cases[] = {
      {"abc \t\n\v\f\r", "abc"},
      {" \t ", ""},
      {"", ""},
      {" a b", " a b"},
      {std::string("a\0 ", 3), std::string("a\0", 2)},  // a zero byte is text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.input));
    CString s(c.input.data(), static_cast<int>(c.input.size()));
    s.TrimRight();
    EXPECT_EQ(c.expected, Bytes(s));
    EXPECT_EQ('\0', s.GetString()[s.GetLength()]);
  }
}

TEST(CStringTest, ComparesBytesThenLength) {
  struct Case {
    CString a;
    CString b;
    bool bEqual;
    bool bLess;
  };
  const Case cases[] = {
      {CString("abc"), CString("abc"), true, false},
      {CString("a"), CString("b"), false, true},
      {CString("a"), CString("a\0", 2), false, true},
      {CString("\x80"), CString("a"), false, false},  // bytes compare unsigned
      {CString("ab"), CString("abc"), false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(Bytes(c.a)) + " vs " + testing::PrintToString(Bytes(c.b)));
    EXPECT_EQ(c.bEqual, c.a == c.b);
    EXPECT_EQ(!c.bEqual, c.a != c.b);
    EXPECT_EQ(c.bLess, c.a < c.b);
  }
}

// Out of memory, every growth throws the framework's exception, never std::bad_alloc, and the
// string keeps the text it had.
TEST(CStringTest, GrowthFailureThrowsAndKeepsTheText) {
  NL_REQUIRE_TEST_HEAP();
  const std::string longText(1000, 'y');
  struct Case {
    const char* pszName;
    void (*grow)(CString& s, const char* pszLong);
  };
  const Case cases[] = {
      {"assign", [](CString& s, const char* pszLong) { s = pszLong; }},
      {"append", [](CString& s, const char* pszLong) { s += pszLong; }},
      {"format", [](CString& s, const char* pszLong) { s.Format("%s", pszLong); }},
      {"copy", [](CString&, const char* pszLong) { CString copy(pszLong); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszName);
    CString s("kept");
    bool bThrown = false;
    {
      CTestHeap failing(FailEvery());
      try {
        c.grow(s, longText.c_str());
      } catch (CException* e) {
        bThrown = dynamic_cast<CMemoryException*>(e) != nullptr;
        e->Delete();
      }
    }
    EXPECT_TRUE(bThrown);
    EXPECT_EQ("kept", Bytes(s));
  }
}

TEST(AfxAllocTest, ExhaustionThrowsOneStaticMemoryException) {
  NL_REQUIRE_TEST_HEAP();
  CException* pFirst = nullptr;
  CException* pSecond = nullptr;
  {
    CTestHeap failing(FailEvery());
    try {
      AfxAlloc(16);
    } catch (CException* e) {
      pFirst = e;
      e->Delete();  // the static exception survives this
    }
    try {
      AfxAlloc(16);
    } catch (CException* e) {
      pSecond = e;
      e->Delete();
    }
  }
  ASSERT_NE(nullptr, pFirst);
  EXPECT_NE(nullptr, dynamic_cast<CMemoryException*>(pFirst));
  EXPECT_EQ(pFirst, pSecond);
}

// The messaging and logging libraries are built against the framework's run time and read the
// strings we hand them through its layout: one pointer to the characters, with the reference
// count, the length and the allocated length in the three words before them. Ours are locked
// (-1), so that run time copies them rather than sharing or freeing them.
struct FrameworkView {
  int32_t nRefs;
  int32_t nDataLength;
  int32_t nAllocLength;
};

FrameworkView ViewOf(const CString& s) {
  const char* pchData = nullptr;
  std::memcpy(&pchData, &s, sizeof(pchData));  // the object's one word
  EXPECT_EQ(s.GetString(), pchData);
  FrameworkView view;
  std::memcpy(&view, pchData - sizeof(view), sizeof(view));
  return view;
}

TEST(CStringTest, IsLaidOutAsALockedFrameworkString) {
  CString appended("ab");
  appended += "cdef";
  CString formatted;
  formatted.Format("%0300d", 7);
  CString trimmed("xyz  ");
  trimmed.TrimRight();
  struct Case {
    const char* name;
    const CString& s;
    int nLength;
  } const cases[] = {
      {"empty", CString(), 0},
      {"text", CString("abc"), 3},
      {"zero bytes", CString("a\0b", 3), 3},
      {"appended", appended, 6},
      {"formatted", formatted, 300},
      {"trimmed", trimmed, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FrameworkView view = ViewOf(c.s);
    EXPECT_EQ(-1, view.nRefs);
    EXPECT_EQ(c.nLength, view.nDataLength);
    EXPECT_GE(view.nAllocLength, view.nDataLength);
    EXPECT_EQ('\0', c.s.GetString()[c.nLength]);
  }
  EXPECT_EQ(0, ViewOf(CString()).nAllocLength);
}

TEST(CStringTest, ReadsAndCopiesAStringThatTheFrameworkBuilt) {
  // A shared buffer of the framework's, reference count 2: read in place, copied deeply, and
  // its header left alone.
  struct {
    FrameworkView header;
    char text[8];
  } framework = {{2, 5, 7}, "he\0lo"};
  const char* pchData = framework.text;
  CString held;
  std::memcpy(static_cast<void*>(&held), &pchData, sizeof(pchData));
  {
    const CString& theirs = held;
    EXPECT_EQ(5, theirs.GetLength());
    EXPECT_TRUE(theirs == CString("he\0lo", 5));
    const CString copy(theirs);
    EXPECT_NE(theirs.GetString(), copy.GetString());
    EXPECT_EQ(-1, ViewOf(copy).nRefs);
    EXPECT_EQ(std::string("he\0lo", 5), std::string(copy.GetString(), 5));
  }
  EXPECT_EQ(2, framework.header.nRefs);
  EXPECT_EQ(5, framework.header.nDataLength);
  // Never ours to free: hand the object its empty state back before it goes.
  new (&held) CString();
}

}  // namespace
