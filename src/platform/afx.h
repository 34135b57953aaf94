// The framework subset that Norlen is written against: strings, collections, locks, events,
// worker threads, exceptions and the application object. See README.md beside this file.
#ifndef NORLEN_PLATFORM_AFX_H_
#define NORLEN_PLATFORM_AFX_H_

#include "platform/afx/afxcoll.h"
#include "platform/afx/afxmt.h"
#include "platform/afx/afxstr.h"
#include "platform/afx/afxthread.h"
#include "platform/afx/afxwin.h"
#include "platform/afx/except.h"

#endif  // NORLEN_PLATFORM_AFX_H_
