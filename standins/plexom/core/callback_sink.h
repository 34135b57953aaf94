// A sink that the engine calls as it calls any IIQZMsgNotify, and that hands each call on
// through a PlexomCoreSink table: how a sink of a library built by another compiler is
// registered with the engine.
#ifndef PLEXOM_CORE_CALLBACK_SINK_H_
#define PLEXOM_CORE_CALLBACK_SINK_H_

#include "plexom.h"
#include "plexom_core.h"

namespace plexom {

class CallbackSink final : public IIQZMsgNotify {
 public:
  explicit CallbackSink(const PlexomCoreSink& table) noexcept : m_table(table) {}

  // Each operation describes itself as a PlexomCoreCall and makes the table's call. A call
  // that the table reports as thrown throws SinkThrew, which the engine counts as a sink that
  // threw. Nothing of the object is touched after the table's call, so the sink may be
  // unregistered, and this object deleted, from inside that call.
  long OnNotify0(const CString& text, const CString& key, int value1, int value2) override;
  long OnNotify1(const CString& id, const CString& key, int value) override;
  long OnNotify2(const CString& id, const CString& key, int value) override;
  long OnNotify3(const CString& id, const CString& key, int value1, int value2) override;
  long OnNotify4(const CString& id, const CString& key, int value) override;
  long OnKeepAlive() override;
  long OnReqNotify(long status, unsigned long cookie, long value, unsigned char* data,
                   unsigned long length) override;
  long OnNotify5(const CString& id, const CString& key, const CString& text) override;
  long OnNotify8(const CString& id, const CString& key, const CString& text) override;
  long OnTextNotify(int arg1, int arg2, const CString& text) override;
  long OnNotify9(const CString& id, const CString& key, const CString& shortText,
                 int value) override;

  struct SinkThrew {};

 private:
  long Forward(const PlexomCoreCall& call);

  const PlexomCoreSink m_table;
};

}  // namespace plexom

#endif  // PLEXOM_CORE_CALLBACK_SINK_H_
