// Reading the request text that ExecReq receives:
// <Request Cmd='N'><Parameters Count='n'><P0>v0</P0>...<Pn-1>...</Pn-1></Parameters></Request>
#ifndef PLEXOM_REQUEST_TEXT_H_
#define PLEXOM_REQUEST_TEXT_H_

#include <string>
#include <vector>

namespace plexom {

struct ParsedRequest {
  long nCommand = 0;
  std::vector<std::string> params;  // decoded values, in order
};

// Parses the whole text; false when it does not follow the frame exactly (attribute values in
// apostrophes or double quotes, n elements P0..Pn-1 in order, nothing before or after). Values
// have &amp; &lt; &gt; &apos; &quot; decoded; any other '&' is kept as it is. Throws
// std::bad_alloc. Pure.
bool ParseRequest(const std::string& text, ParsedRequest* pRequest);

}  // namespace plexom

#endif  // PLEXOM_REQUEST_TEXT_H_
