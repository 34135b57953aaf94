#include "record_output.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "json_output.h"
#include "monitor_version.h"

namespace {

void PutInt32(unsigned char* p, int32_t nValue) {
  const uint32_t n = static_cast<uint32_t>(nValue);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(n >> (8 * i));
}

// The length of the file's whole lines: what ends with its last newline. A failed write leaves
// at most one line cut, so the search goes back from the end in steps.
std::uintmax_t WholeLinesLength(const std::string& path, std::uintmax_t nSize) {
  std::ifstream file(path, std::ios::in | std::ios::binary);
  char buffer[4096];
  std::uintmax_t nEnd = nSize;
  while (file && nEnd > 0) {
    const std::uintmax_t nStep = std::min<std::uintmax_t>(nEnd, sizeof buffer);
    file.seekg(static_cast<std::streamoff>(nEnd - nStep));
    if (!file.read(buffer, static_cast<std::streamsize>(nStep))) break;
    for (std::uintmax_t i = nStep; i > 0; --i) {
      if (buffer[i - 1] == '\n') return nEnd - nStep + i;
    }
    nEnd -= nStep;
  }
  return 0;
}

}  // namespace

bool SinkOperationForKind(int nKind, const char** ppszName, int* pSlot) {
  // The operations in slot order, as the messaging library's interface lists them.
  static const char* const kOperations[] = {"OnNotify0", "OnNotify1",    "OnNotify2",   "OnNotify3",
                                            "OnNotify4", "OnKeepAlive",  "OnReqNotify", "OnNotify5",
                                            "OnNotify8", "OnTextNotify", "OnNotify9"};
  // Kind numbers do not follow slot numbers: the header's table says which slot records which.
  int nSlot = -1;
#define NORLEN_SLOT_OF_KIND_(k, kind, slot, layout) \
  if ((k) == (kind)) nSlot = (slot);
  NORLEN_RECORD_KINDS(NORLEN_SLOT_OF_KIND_, nKind)
#undef NORLEN_SLOT_OF_KIND_
  if (nKind == NORLEN_KIND_TEXT) nSlot = NORLEN_SLOT_TEXT;
  if (nSlot < 0) return false;
  *ppszName = kOperations[nSlot];
  *pSlot = nSlot;
  return true;
}

RecordOutput::RecordOutput(const std::string& path) : m_path(path) {
  m_file.open(path, std::ios::out | std::ios::binary | std::ios::trunc);
  if (!m_file) throw std::runtime_error("cannot create the record file '" + path + "'");
}

void RecordOutput::Write() {
  m_file << m_line.End();
  ThrowWhenFailed();
}

void RecordOutput::ThrowWhenFailed() {
  if (m_file) return;
  m_file.close();  // what the stream still held is written as far as it goes
  std::error_code error;
  const std::uintmax_t nSize = std::filesystem::file_size(m_path, error);
  if (!error) std::filesystem::resize_file(m_path, WholeLinesLength(m_path, nSize), error);
  throw std::runtime_error("cannot write the record file '" + m_path + "'");
}

void RecordOutput::Begin(const StartEvent& e) {
  m_line.Begin("header", e.dSeconds, e.nWallMs);
  m_line.Ascii("format", "norlen-record");
  m_line.Int("version", kRecordVersion);
  m_line.Ascii("monitor_version", kMonitorVersion);
  m_line.Bytes("library_version", e.libraryVersion);
  Write();
}

void RecordOutput::Notify(const NotifyEvent& e) {
  const char* pszOp = nullptr;
  int nSlot = 0;
  // A record overwritten before the pull carries a newer notification than the one posted.
  if (!e.bDecoded || e.nKind != e.nPostedKind || !SinkOperationForKind(e.nKind, &pszOp, &nSlot)) {
    Lost(e.dSeconds, e.nWallMs, "notify", e.nPostedKind, e.nSlot);
    return;
  }
  m_line.Begin("call", e.dSeconds, e.nWallMs);
  m_line.Ascii("op", pszOp);
  m_line.Int("slot", nSlot);
  m_line.BeginArray("args");
  // Kind 0 has no identifier: its first argument is the text.
  m_line.ValueBytes(e.nKind == 0 ? e.text : e.id);
  m_line.ValueBytes(e.key);
  if (e.bHasText && e.nKind != 0) m_line.ValueBytes(e.text);
  for (int i = 0; i < e.nValues; ++i) m_line.ValueInt(e.values[i]);
  m_line.EndArray();
  Write();
}

void RecordOutput::Text(const TextEvent& e) {
  if (e.nLength > 0 && !e.bTaken) {
    Lost(e.dSeconds, e.nWallMs, "text", NORLEN_KIND_TEXT, e.nTextId);
    return;
  }
  m_line.Begin("call", e.dSeconds, e.nWallMs);
  m_line.Ascii("op", "OnTextNotify");
  m_line.Int("slot", NORLEN_SLOT_TEXT);
  m_line.BeginArray("args");
  // The first argument never reaches a client: the library ignores it.
  m_line.ValueNull();
  m_line.ValueInt(e.nLength);
  m_line.ValueBytes(e.bTaken ? e.pWhole : nullptr,
                    e.bTaken ? static_cast<std::size_t>(e.nLength) : 0);
  m_line.EndArray();
  Write();
}

void RecordOutput::Query(const QueryEvent& e) {
  PutQueryLine(&m_line, e);
  Write();
}

void RecordOutput::Result(const ResultEvent& e) {
  if (!e.bFound || (e.nCount > 0 && !e.bRecordsRead)) {
    Lost(e.dSeconds, e.nWallMs, "result", -1, static_cast<long>(e.nCookie));
    return;
  }
  // The block as the answer's parser read it: head, Rebuild, record size, RecCount, count and
  // the records back to back.
  const std::size_t nRecords =
      static_cast<std::size_t>(e.nCount) * static_cast<std::size_t>(e.nRecSize);
  m_block.assign(41 + nRecords, 0);
  std::memcpy(m_block.data(), e.head, sizeof(e.head));
  m_block[28] = static_cast<unsigned char>(e.chRebuild);
  PutInt32(&m_block[29], e.nRecSize);
  PutInt32(&m_block[33], e.nRecCount);
  PutInt32(&m_block[37], e.nCount);
  if (nRecords > 0) std::memcpy(&m_block[41], e.pAllRecords, nRecords);
  m_line.Begin("call", e.dSeconds, e.nWallMs);
  m_line.Ascii("op", "OnReqNotify");
  m_line.Int("slot", NORLEN_SLOT_COMPLETION);
  m_line.BeginArray("args");
  m_line.ValueInt(0);  // status: only a completion of status 0 reaches the client
  m_line.ValueUint(e.nCookie);
  m_line.ValueInt(e.nValue);
  m_line.ValueHex(m_block.data(), m_block.size());
  m_line.ValueUint(m_block.size());
  m_line.EndArray();
  Write();
}

void RecordOutput::Lost(double dSeconds, int64_t nWallMs, const char* pszWhat, int nPostedKind,
                        long nSlot) {
  m_line.Begin("lost", dSeconds, nWallMs);
  m_line.Ascii("what", pszWhat);
  m_line.Int("posted_kind", nPostedKind);
  m_line.Int("slot", nSlot);
  Write();
}

void RecordOutput::Tick(const TickEvent& /*event*/) {
  m_file.flush();
  ThrowWhenFailed();
}

void RecordOutput::Summary(const SummaryEvent& /*event*/, bool /*bFullStats*/) {
  m_file.flush();
  ThrowWhenFailed();
}
