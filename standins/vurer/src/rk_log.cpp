// CRKLog: formats on the calling thread, then hands one finished line to the file.
#include "vurer.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "log_file.h"
#include "log_line.h"
#include "log_platform.h"
#include "vurer_sim.h"

namespace {

// A Write that no operator() announced on its thread gets the trace level.
constexpr int kDefaultLevel = CRKLog::LvlTrace;

// The level chosen by operator(), kept per thread and for one logger: several threads write
// through the same logger at once, each with its own level.
thread_local const void* t_pLevelOwner = nullptr;
thread_local int t_nLevel = kDefaultLevel;

vurer::LogFile* File(void* pImpl) { return static_cast<vurer::LogFile*>(pImpl); }

// What the last storage call said beyond the place, for VurerSim_LastStorage. The category is
// kept in a fixed buffer, so recording it never allocates.
struct StorageRecord {
  std::mutex mutex;
  int nCalls = 0;
  char szCategory[64] = {};
  bool bFlag1 = false;
  bool bFlag2 = false;
};

StorageRecord& LastStorage() {
  static StorageRecord s_record;
  return s_record;
}

void RecordStorage(const char* pszCategory, bool bFlag1, bool bFlag2) noexcept {
  StorageRecord& record = LastStorage();
  std::lock_guard<std::mutex> lock(record.mutex);
  ++record.nCalls;
  std::snprintf(record.szCategory, sizeof(record.szCategory), "%s",
                pszCategory != nullptr ? pszCategory : "");
  record.bFlag1 = bFlag1;
  record.bFlag2 = bFlag2;
}

// Formats into the stack buffer, or into *pHeap when the message is longer: never cut.
// Returns the message, or null when the format is refused.
template <std::size_t N>
const char* FormatMessage(char (&szStack)[N], std::vector<char>* pHeap, const char* pszFormat,
                          va_list args, std::size_t* pLength) {
  va_list argsCopy;
  va_copy(argsCopy, args);
  const int nLength = std::vsnprintf(szStack, N, pszFormat, argsCopy);
  va_end(argsCopy);
  if (nLength < 0) return nullptr;
  *pLength = static_cast<std::size_t>(nLength);
  if (*pLength < N) return szStack;
  pHeap->resize(*pLength + 1);
  std::vsnprintf(pHeap->data(), pHeap->size(), pszFormat, args);
  return pHeap->data();
}

}  // namespace

CRKLog::CRKLog() : m_pImpl(new vurer::LogFile) {}

CRKLog::~CRKLog() { delete File(m_pImpl); }

void CRKLog::storage(const char* folder, const char* category, const char* name, bool bFlag1,
                     bool bFlag2) {
  RecordStorage(category, bFlag1, bFlag2);
  try {
    File(m_pImpl)->SetPlace(folder != nullptr ? folder : "", name != nullptr ? name : "");
  } catch (...) {
    // Without memory for the names the previous place stays closed and lines are dropped.
  }
}

CRKLog& CRKLog::operator()(Lvl level) {
  t_pLevelOwner = this;
  t_nLevel = level;
  return *this;
}

void CRKLog::Write(const char* format, ...) {
  const int nLevel = t_pLevelOwner == this ? t_nLevel : kDefaultLevel;
  t_pLevelOwner = nullptr;
  t_nLevel = kDefaultLevel;
  if (format == nullptr) return;
  const vurer::LocalTime now = vurer::LocalNow();
  va_list args;
  va_start(args, format);
  try {
    // Buffers of this call only: a thread-local object with a destructor would outlive the
    // library when it is unloaded while the thread goes on.
    char szMessage[1024];
    std::vector<char> longMessage;
    std::size_t nLength = 0;
    const char* pMessage = FormatMessage(szMessage, &longMessage, format, args, &nLength);
    if (pMessage != nullptr) {
      std::string line;
      vurer::BuildLine(now, nLevel, vurer::CurrentThreadId(), pMessage, nLength, &line);
      File(m_pImpl)->Append(now, line);
    }
  } catch (...) {
    // A line that cannot be held is dropped; a logger never throws into its caller.
  }
  va_end(args);
}

extern "C" int VURER_SIM_CALL VurerSim_LastStorage(char* category, int size, int* flag1,
                                                   int* flag2) {
  StorageRecord& record = LastStorage();
  std::lock_guard<std::mutex> lock(record.mutex);
  if (record.nCalls == 0) return 0;
  if (category != nullptr && size > 0) {
    std::snprintf(category, static_cast<std::size_t>(size), "%s", record.szCategory);
  }
  if (flag1 != nullptr) *flag1 = record.bFlag1 ? 1 : 0;
  if (flag2 != nullptr) *flag2 = record.bFlag2 ? 1 : 0;
  return record.nCalls;
}
