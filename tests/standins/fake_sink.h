// A notification sink that records every call it receives, for driving the simulator
// without Norlen. Calls may arrive on several library threads at once.
#ifndef NORLEN_TESTS_STANDINS_FAKE_SINK_H_
#define NORLEN_TESTS_STANDINS_FAKE_SINK_H_

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "plexom.h"

// Every wait in these tests ends: a thread fault fails a test instead of hanging it.
constexpr std::chrono::seconds kPatience(10);

struct SinkCallRecord {
  int nSlot;
  std::vector<std::string> texts;  // exact bytes, in argument order
  std::vector<long> ints;          // in argument order
  std::thread::id thread;
  std::vector<unsigned char> data;  // OnReqNotify's block
};

class FakeSink final : public IIQZMsgNotify {
 public:
  // Run inside every call, before it returns, with the slot; may block or throw.
  void SetHook(std::function<void(int)> hook) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_hook = std::move(hook);
  }
  // What every operation returns.
  void SetReturn(long nStatus) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_nReturn = nStatus;
  }
  std::vector<SinkCallRecord> Calls() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
  }
  std::size_t CountOf(int nSlot) {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::size_t n = 0;
    for (const SinkCallRecord& c : m_calls) n += c.nSlot == nSlot ? 1 : 0;
    return n;
  }
  // Waits until pred(calls) holds; false after kPatience.
  bool WaitFor(const std::function<bool(const std::vector<SinkCallRecord>&)>& pred) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_cv.wait_for(lock, kPatience, [&] { return pred(m_calls); });
  }

  long OnNotify0(const CString& a, const CString& b, int x, int y) override {
    return Record(0, {&a, &b}, {x, y});
  }
  long OnNotify1(const CString& a, const CString& b, int x) override {
    return Record(1, {&a, &b}, {x});
  }
  long OnNotify2(const CString& a, const CString& b, int x) override {
    return Record(2, {&a, &b}, {x});
  }
  long OnNotify3(const CString& a, const CString& b, int x, int y) override {
    return Record(3, {&a, &b}, {x, y});
  }
  long OnNotify4(const CString& a, const CString& b, int x) override {
    return Record(4, {&a, &b}, {x});
  }
  long OnKeepAlive() override { return Record(5, {}, {}); }
  long OnReqNotify(long status, unsigned long cookie, long value, unsigned char* data,
                   unsigned long length) override {
    return Record(6, {}, {status, static_cast<long>(cookie), value, static_cast<long>(length)},
                  data, length);
  }
  long OnNotify5(const CString& a, const CString& b, const CString& c) override {
    return Record(7, {&a, &b, &c}, {});
  }
  long OnNotify8(const CString& a, const CString& b, const CString& c) override {
    return Record(8, {&a, &b, &c}, {});
  }
  long OnTextNotify(int x, int y, const CString& a) override { return Record(9, {&a}, {x, y}); }
  long OnNotify9(const CString& a, const CString& b, const CString& c, int x) override {
    return Record(10, {&a, &b, &c}, {x});
  }

 private:
  long Record(int nSlot, std::initializer_list<const CString*> texts,
              std::initializer_list<long> ints, const unsigned char* pData = nullptr,
              unsigned long nLength = 0) {
    SinkCallRecord record;
    record.nSlot = nSlot;
    for (const CString* p : texts) {
      record.texts.emplace_back(p->GetString(), static_cast<std::size_t>(p->GetLength()));
    }
    record.ints.assign(ints.begin(), ints.end());
    record.thread = std::this_thread::get_id();
    if (pData != nullptr) record.data.assign(pData, pData + nLength);
    std::function<void(int)> hook;
    long nReturn = 0;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      hook = m_hook;
      nReturn = m_nReturn;
    }
    if (hook) hook(nSlot);
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_calls.push_back(std::move(record));
    }
    m_cv.notify_all();
    return nReturn;
  }

  std::mutex m_mutex;
  std::condition_variable m_cv;
  std::vector<SinkCallRecord> m_calls;
  std::function<void(int)> m_hook;
  long m_nReturn = 0;
};

// A gate that calls wait at until a test opens it; a wait gives up after kPatience.
class Gate {
 public:
  void Open() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bOpen = true;
    m_cv.notify_all();
  }
  bool Wait() {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_cv.wait_for(lock, kPatience, [&] { return m_bOpen; });
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_cv;
  bool m_bOpen = false;
};

#endif  // NORLEN_TESTS_STANDINS_FAKE_SINK_H_
