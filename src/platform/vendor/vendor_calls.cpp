// Every operation of the messaging and logging libraries that Norlen calls, called once each in
// a fixed order. Not part of any library: the build compiles this file twice, with our compiler
// and for the maker's compiler's ABI, and pairs the two names that each call refers to (in the
// order of the calls). The pairs are how Norlen imports each operation under the maker's
// decorated name, and how our stand-ins export it under that name, so no decorated name is
// ever written by hand. An operation that Norlen calls and this file lacks fails Norlen's link.
#include "plexom.h"
#include "vurer.h"

void NorlenVendorCalls(CCApplication* pApp, CCMsgSymbol* pSymbol, CRKLog* pLog,
                       IIQZMsgNotify* pSink, const CString& text, long* pValue, MsgHeader* pHeader,
                       unsigned char** ppData, CCMsgSymbol** ppSymbol) {
  delete new CCApplication;
  pApp->Load();
  pApp->AddNotifyInProc(pSink, pValue);
  pApp->RemoveNotifyInProc(0);
  pApp->MsgConnect(text, 0);
  pApp->AddMsg(text, text, 0);
  pApp->MsgDisconnect(text);
  pApp->RemoveMsg(text, text);
  pApp->ClearBuffer(text, text);
  pApp->UpdateData(text, text);
  pApp->GetSymbol(text, text, ppSymbol);
  pApp->ExecReq(text, 0);
  pApp->CancelReq(0);
  pApp->ReleaseReq(0);
  pSymbol->GetCount(pValue);
  pSymbol->GetResetSeed(pValue);
  pSymbol->GetHeader(pHeader);
  pSymbol->GetData(0, 0, pValue, pValue, ppData);
  delete pSymbol;
  delete new CRKLog;
  pLog->storage("", "", "", true, false);
  (*pLog)(CRKLog::LvlTrace).Write("%d", 0);
}
