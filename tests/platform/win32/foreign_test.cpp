// RunCatchingForeign and VendorCall against exceptions raised as the maker's compiler raises
// its C++ exceptions: code 0xE06D7363, with the thrown object and its throw information as
// parameters. A frame of the system's chain between the guard and the raise stands for the
// library's own frames, which must be unwound; the thrown object must be destroyed once.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/vendor_call.h"

namespace {

constexpr DWORD kForeignCxxCode = 0xE06D7363;

int g_nDestroyed = 0;
int g_nUnwound = 0;
void* g_pDestroyedObject = nullptr;

struct Thrown {
  int nValue;
};

void __attribute__((thiscall)) DestroyThrown(Thrown* pObject) {
  ++g_nDestroyed;
  g_pDestroyedObject = pObject;
}

// The 32-bit throw information: attributes, the object's destructor, and two fields unused here.
struct ThrowInfo {
  unsigned attributes;
  void* pmfnUnwind;
  void* pForwardCompat;
  void* pCatchableTypes;
};

const ThrowInfo kThrowInfo = {0, reinterpret_cast<void*>(&DestroyThrown), nullptr, nullptr};

void RaiseForeign(Thrown* pObject, const ThrowInfo* pInfo) {
  const ULONG_PTR params[3] = {0x19930520, reinterpret_cast<ULONG_PTR>(pObject),
                               reinterpret_cast<ULONG_PTR>(pInfo)};
  RaiseException(kForeignCxxCode, EXCEPTION_NONCONTINUABLE, 3, params);
}

// A frame of the library's: it only counts its unwinding.
struct LibraryFrame {
  LibraryFrame* pNext;
  void* pHandler;
};

extern "C" EXCEPTION_DISPOSITION __cdecl LibraryHandler(EXCEPTION_RECORD* pRecord, void*, CONTEXT*,
                                                        void*) {
  if ((pRecord->ExceptionFlags & EXCEPTION_UNWINDING) != 0) ++g_nUnwound;
  return ExceptionContinueSearch;
}

DWORD ChainHead() { return __readfsdword(0); }

// Raises from below a library frame, as a library's throw from inside its own code would.
__attribute__((noinline)) void RaiseThroughLibraryFrame(Thrown* pObject) {
  LibraryFrame frame = {reinterpret_cast<LibraryFrame*>(ChainHead()),
                        reinterpret_cast<void*>(&LibraryHandler)};
  __writefsdword(0, reinterpret_cast<DWORD>(&frame));
  RaiseForeign(pObject, &kThrowInfo);
  __writefsdword(0, reinterpret_cast<DWORD>(frame.pNext));  // not reached
}

class ForeignTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_nDestroyed = 0;
    g_nUnwound = 0;
    g_pDestroyedObject = nullptr;
  }
};

TEST_F(ForeignTest, ACallThatReturnsRunsOnceAndLeavesTheChainAsItWas) {
  const DWORD dwHead = ChainHead();
  int nRuns = 0;
  unsigned long dwCode = 1;
  EXPECT_TRUE(RunCatchingForeign([](void* p) { ++*static_cast<int*>(p); }, &nRuns, &dwCode));
  EXPECT_EQ(1, nRuns);
  EXPECT_EQ(1u, dwCode);
  EXPECT_EQ(dwHead, ChainHead());
}

TEST_F(ForeignTest, AForeignExceptionUnwindsTheLibraryFramesAndDestroysTheThrownObject) {
  const DWORD dwHead = ChainHead();
  Thrown object = {7};
  unsigned long dwCode = 0;
  EXPECT_FALSE(RunCatchingForeign(
      [](void* p) { RaiseThroughLibraryFrame(static_cast<Thrown*>(p)); }, &object, &dwCode));
  EXPECT_EQ(kForeignCxxCode, dwCode);
  EXPECT_EQ(1, g_nUnwound);
  EXPECT_EQ(1, g_nDestroyed);
  EXPECT_EQ(&object, g_pDestroyedObject);
  EXPECT_EQ(dwHead, ChainHead());
}

TEST_F(ForeignTest, ManyForeignExceptionsInARowLeaveTheStackAndChainAsTheyWere) {
  const DWORD dwHead = ChainHead();
  for (int i = 0; i < 10000; ++i) {
    Thrown object = {i};
    unsigned long dwCode = 0;
    ASSERT_FALSE(RunCatchingForeign(
        [](void* p) { RaiseThroughLibraryFrame(static_cast<Thrown*>(p)); }, &object, &dwCode));
    ASSERT_EQ(dwHead, ChainHead());
  }
  EXPECT_EQ(10000, g_nDestroyed);
  EXPECT_EQ(10000, g_nUnwound);
}

TEST_F(ForeignTest, VendorCallTurnsAForeignExceptionIntoOursAndPassesOursThrough) {
  struct Case {
    const char* name;
    int nThrow;                   // 0: returns 5; 1: foreign; 2: our memory exception
    unsigned long dwForeignCode;  // 0: not a foreign exception
    bool bMemory;
  } const cases[] = {
      {"returns", 0, 0, false},
      {"foreign", 1, kForeignCxxCode, false},
      {"ours", 2, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DWORD dwHead = ChainHead();
    unsigned long dwForeignCode = 0;
    bool bMemory = false;
    int nResult = 0;
    try {
      nResult = VendorCall([&] {
        Thrown object = {1};
        if (c.nThrow == 1) RaiseThroughLibraryFrame(&object);
        if (c.nThrow == 2) AfxThrowMemoryException();
        return 5;
      });
    } catch (CForeignException* e) {
      dwForeignCode = e->m_dwCode;
      e->Delete();
    } catch (CMemoryException* e) {
      bMemory = true;
      e->Delete();
    }
    EXPECT_EQ(c.nThrow == 0 ? 5 : 0, nResult);
    EXPECT_EQ(c.dwForeignCode, dwForeignCode);
    EXPECT_EQ(c.bMemory, bMemory);
    EXPECT_EQ(dwHead, ChainHead());
  }
}

TEST_F(ForeignTest, AnInnerGuardStopsTheExceptionBeforeTheOuterOne) {
  bool bOuterReturned = false;
  EXPECT_NO_THROW(VendorCall([&] {
    EXPECT_THROW(VendorCall([] {
                   Thrown object = {2};
                   RaiseThroughLibraryFrame(&object);
                 }),
                 CForeignException*);
    bOuterReturned = true;
  }));
  EXPECT_TRUE(bOuterReturned);
  EXPECT_EQ(1, g_nDestroyed);
}

}  // namespace
