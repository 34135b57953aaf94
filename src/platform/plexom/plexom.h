// The messaging library as Norlen imports it: the application object, the symbol snapshot and
// the notification interface that Norlen implements. Every operation returns a status: 0 or
// more is success, negative is failure. Texts are passed as CString references that the callee
// only reads. Norlen and the stand-in that implements the library both include this folder
// (CMake target plexom_api).
#ifndef NORLEN_PLATFORM_PLEXOM_H_
#define NORLEN_PLATFORM_PLEXOM_H_

#include "platform/afx/afxstr.h"
#include "plexom_msgheader.h"

#if defined(_WIN32)
#if defined(PLEXOM_BUILDING)
// The stand-in exports the members by its export list, under the maker's decorated names only.
#define PLEXOM_API
#else
#define PLEXOM_API __declspec(dllimport)
#endif
#else
#define PLEXOM_API __attribute__((visibility("default")))
#endif

// The notification interface, eleven operations in slot order. The library calls them on its
// own threads, possibly several at once, between AddNotifyInProc and RemoveNotifyInProc. No
// virtual destructor: the implementer destroys its object through its own type.
class IIQZMsgNotify {
 public:
  virtual long OnNotify0(const CString& text, const CString& key, int value1, int value2) = 0;
  virtual long OnNotify1(const CString& id, const CString& key, int value) = 0;
  virtual long OnNotify2(const CString& id, const CString& key, int value) = 0;
  virtual long OnNotify3(const CString& id, const CString& key, int value1, int value2) = 0;
  virtual long OnNotify4(const CString& id, const CString& key, int value) = 0;
  virtual long OnKeepAlive() = 0;
  virtual long OnReqNotify(long status, unsigned long cookie, long value, unsigned char* data,
                           unsigned long length) = 0;
  virtual long OnNotify5(const CString& id, const CString& key, const CString& text) = 0;
  virtual long OnNotify8(const CString& id, const CString& key, const CString& text) = 0;
  virtual long OnTextNotify(int arg1, int arg2, const CString& text) = 0;
  virtual long OnNotify9(const CString& id, const CString& key, const CString& shortText,
                         int value) = 0;

 protected:
  ~IIQZMsgNotify() = default;
};

class CCMsgSymbol;

// One connection to the messaging library. Made with new and its default constructor, ended
// with delete.
class PLEXOM_API CCApplication {
 public:
  CCApplication();
  ~CCApplication();
  CCApplication(const CCApplication&) = delete;
  CCApplication& operator=(const CCApplication&) = delete;

  long Load();
  // Registers a sink and writes its registration number through pId.
  long AddNotifyInProc(IIQZMsgNotify* pSink, long* pId);
  // Unregisters; when it returns, no call into that sink is under way and none will follow.
  long RemoveNotifyInProc(long id);
  long MsgConnect(const CString& id, short mode);
  long AddMsg(const CString& id, const CString& key, short mode);
  long MsgDisconnect(const CString& id);
  long RemoveMsg(const CString& id, const CString& key);
  long ClearBuffer(const CString& id, const CString& key);
  long UpdateData(const CString& id, const CString& key);
  // *pp is null on entry; on success it holds a new snapshot that the caller deletes.
  long GetSymbol(const CString& id, const CString& key, CCMsgSymbol** pp);
  long ExecReq(const CString& request, unsigned long cookie);
  long CancelReq(unsigned long cookie);
  long ReleaseReq(unsigned long cookie);

 private:
  void* m_pImpl;
};

// A snapshot of one symbol. Made by CCApplication::GetSymbol; the caller deletes it.
class PLEXOM_API CCMsgSymbol {
 public:
  ~CCMsgSymbol();
  CCMsgSymbol(const CCMsgSymbol&) = delete;
  CCMsgSymbol& operator=(const CCMsgSymbol&) = delete;

  long GetCount(long* pCount);
  long GetResetSeed(long* pSeed);
  long GetHeader(MsgHeader* pHeader);
  // Hands out nCount buffered records from index nFirst: *pRecSize the record size, *pReturned
  // the number of records, *ppData a pointer valid as long as the snapshot.
  long GetData(long nFirst, long nCount, long* pRecSize, long* pReturned, unsigned char** ppData);

 private:
  friend class CCApplication;
  explicit CCMsgSymbol(void* pImpl);
  void* m_pImpl;
};

#endif  // NORLEN_PLATFORM_PLEXOM_H_
