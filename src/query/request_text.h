// The request text: the one line of markup that carries a query to the messaging library.
#ifndef NORLEN_QUERY_REQUEST_TEXT_H_
#define NORLEN_QUERY_REQUEST_TEXT_H_

#include "platform/afx.h"

// Builds "<Request Cmd='cmd'><Parameters Count='n'><P0>v0</P0>...</Parameters></Request>"
// from the command number and the parameters in array order. Each value loses its trailing
// white space and ends at its first zero byte; the five markup characters & < > ' " in it are
// written as &amp; &lt; &gt; &apos; &quot;, so that no value can change the request's
// structure. Every other byte goes in unchanged. Keeps no state: any thread may call it.
// Throws CMemoryException* when a string cannot grow; params is never changed.
CString BuildRequest(int cmd, const CStringArray& params);

#endif  // NORLEN_QUERY_REQUEST_TEXT_H_
