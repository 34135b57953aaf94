/*
 * Hands the text back unchanged, with no conversion that could lose characters.
 */
#include "platform/ansi.h"

CString AnsiRoundTrip(const CString& text) { return text; }
