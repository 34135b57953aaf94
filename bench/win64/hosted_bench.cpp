// The 64-bit library against its baselines, in one process under Wine's WoW64:
//  - a pull from the ring in the shared section against a bare 392-byte copy (goal: at most 2x);
//  - notifications that the 64-bit window receives and pulls, against bare cross-process posts
//    from the host at the same pace (the stand-in called as often, on an operation that records
//    and posts nothing): goal at least 0.9x the rate;
//  - a query round trip through the host (query, IMSGData, records, release), 1 and 1,000
//    records, against the same query made by a 32-bit client of the library, the host itself,
//    in the same run: reported.
#include <cstring>
#include <string>
#include <vector>

#include "bridge/client/host_link.h"
#include "mini_bench.h"
#include "norlen.h"

namespace {

using minibench::ClobberMemory;
using minibench::DoNotOptimize;

// Notifications per round of the rate benchmarks: a batch the window's queue holds at once.
constexpr int64_t kBatch = 2000;

int64_t HostCall(bridge::Op op, int64_t a0 = 0, int64_t a1 = 0, int64_t a2 = 0) {
  bridge::CallArgs args;
  args.nArg[0] = a0;
  args.nArg[1] = a1;
  args.nArg[2] = a2;
  int64_t nResult = -2;
  bridge::TheHostLink().Call(op, args, &nResult);
  return nResult;
}

LRESULT CALLBACK CountingProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam);

// The client window: counts WM_QZNOTIFY and pulls each one that names a slot.
struct Window {
  HWND hWnd = nullptr;
  int64_t nReceived = 0;
  LPARAM lLastSlot = 0;  // the slot (or text id) of the last WM_QZNOTIFY
  bool bPull = false;
  unsigned char buffer[NORLEN_PAYLOAD_CAPACITY];

  Window() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = CountingProc;
    wc.lpszClassName = "NorlenHostedBench";
    RegisterClassA(&wc);
    hWnd = CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                           nullptr);
    SetWindowLongPtrA(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  // Pumps until n messages came; false after 10 s without them.
  bool Drain(int64_t n) {
    const ULONGLONG nEnd = GetTickCount64() + 10000;
    MSG msg;
    while (nReceived < n) {
      if (GetTickCount64() > nEnd) return false;
      if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        continue;
      }
      DispatchMessageA(&msg);
    }
    return true;
  }
};

LRESULT CALLBACK CountingProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam) {
  if (nMessage != WM_QZNOTIFY) return DefWindowProcA(hWnd, nMessage, wParam, lParam);
  auto* pWindow = reinterpret_cast<Window*>(GetWindowLongPtrA(hWnd, GWLP_USERDATA));
  ++pWindow->nReceived;
  pWindow->lLastSlot = lParam;
  if (pWindow->bPull) {
    int nKind = -1;
    QZMGetNotify(static_cast<int>(lParam), pWindow->buffer, &nKind);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  minibench::Harness harness(argc, argv);
  Window window;
  if (!QZMInit(window.hWnd, 0, "bench", nullptr) || HostCall(bridge::Op::kSimReset) != 0) {
    std::printf("no host with the stand-in\n");
    return 1;
  }
  // Records one notification of the largest layout and gives its slot, which the pull reads
  // (the rate benchmarks write the ring meanwhile).
  auto largestRecord = [&window]() -> int {
    bridge::CallArgs args;
    args.pszText[0] = "a text of the largest record";
    args.pszText[1] = "KEY";
    const int64_t nBefore = window.nReceived;
    window.bPull = false;
    if (!bridge::TheHostLink().Call(bridge::Op::kSimNotify, args) || !window.Drain(nBefore + 1)) {
      return -1;
    }
    return static_cast<int>(window.lLastSlot);
  };

  unsigned char source[sizeof(NotifyRecord)];
  unsigned char target[sizeof(NotifyRecord)];
  std::memset(source, 0x5A, sizeof(source));
  harness.Add("BM_Baseline_Copy392", [&](uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) {
      DoNotOptimize(source);
      std::memcpy(target, source, sizeof(source));
      DoNotOptimize(target);
      ClobberMemory();
    }
    return true;
  });
  harness.Add("BM_HostedPull284", [&](uint64_t n) {
    const int nSlot = largestRecord();
    int nKind = -1;
    for (uint64_t i = 0; i < n; ++i) {
      QZMGetNotify(nSlot, target, &nKind);
      DoNotOptimize(target);
      ClobberMemory();
    }
    if (nKind == NORLEN_KIND_TEXT_VALUES) return true;
    std::printf("the pull returned kind %d\n", nKind);
    return false;
  });

  // Each iteration: one batch from the host, then the window drains it.
  auto feed = [&](bool bNotify) {
    return [&, bNotify](uint64_t n) {
      window.bPull = bNotify;
      for (uint64_t i = 0; i < n; ++i) {
        const int64_t nStart = window.nReceived;
        if (HostCall(bridge::Op::kSimFeed, bNotify ? 1 : 0, kBatch,
                     reinterpret_cast<intptr_t>(window.hWnd)) != 0 ||
            !window.Drain(nStart + kBatch)) {
          std::printf("a batch failed or never arrived\n");
          return false;
        }
      }
      return true;
    };
  };
  harness.Add("BM_BareCrossProcessPost/2000", feed(false));
  harness.Add("BM_HostedNotificationPulled/2000", feed(true));

  HostCall(bridge::Op::kSimSetAnswerInExecReq, 1);
  std::vector<unsigned char> records;
  for (int nRecords : {1, 1000}) {
    const std::string suffix = "/" + std::to_string(nRecords);
    harness.Add("BM_QueryIn32BitClient" + suffix, [nRecords](uint64_t n) {
      return HostCall(bridge::Op::kSimQueryLoop, nRecords, static_cast<int64_t>(n)) >= 0;
    });
    harness.Add("BM_QueryThroughHost" + suffix, [&, nRecords](uint64_t n) {
      MSGParamQuery param{};
      std::memcpy(param.BID, "DEMO", 5);
      std::memcpy(param.Key, "ALPHA", 6);
      param.TradeDate = 20261222;
      param.ResetSeed = 1;
      param.RecCount = nRecords;
      for (uint64_t i = 0; i < n; ++i) {
        unsigned long cookie = 0;
        IMSGData* pData = nullptr;
        if (!QZMQuery(&param, &cookie) || !QZMGetInterfaceQuery(cookie, &pData)) return false;
        const auto nSize = static_cast<unsigned long>(pData->GetRecSize() * pData->GetCount());
        if (records.size() < nSize) records.resize(nSize);
        if (!pData->GetRecords(records.data(), nSize) || !QZMRelease(cookie)) return false;
      }
      // The completions' messages, which nobody reads here.
      MSG msg;
      while (PeekMessageA(&msg, nullptr, WM_QZREQNOTIFY, WM_QZREQNOTIFY, PM_REMOVE)) {
      }
      return true;
    });
  }

  harness.Run();
  harness.PrintRatio("BM_HostedPull284", "BM_Baseline_Copy392", 2.0);
  harness.PrintRateRatio("BM_HostedNotificationPulled/2000", "BM_BareCrossProcessPost/2000", 0.9);
  harness.PrintRatio("BM_QueryThroughHost/1", "BM_QueryIn32BitClient/1", 0);
  harness.PrintRatio("BM_QueryThroughHost/1000", "BM_QueryIn32BitClient/1000", 0);
  QZMFini();
  return 0;
}
