// The stand-in messaging library's controls, in the host's process: the 64-bit tests script it
// through the host link, as the 32-bit tests call it in their own process.
#ifndef NORLEN_TESTS_HOSTED_SIM_H_
#define NORLEN_TESTS_HOSTED_SIM_H_

#include <cstdint>
#include <string>

#include "bridge/client/host_link.h"

namespace hosted_sim {

inline int64_t Call(bridge::Op op, const bridge::CallArgs& args) {
  int64_t nResult = -2;  // no host
  bridge::TheHostLink().Call(op, args, &nResult);
  return nResult;
}

inline bridge::CallArgs Numbers(int64_t a0 = 0, int64_t a1 = 0, int64_t a2 = 0) {
  bridge::CallArgs args;
  args.nArg[0] = a0;
  args.nArg[1] = a1;
  args.nArg[2] = a2;
  return args;
}

inline int64_t Reset() { return Call(bridge::Op::kSimReset, Numbers()); }
inline int64_t SetAutoAnswer(bool bOn) { return Call(bridge::Op::kSimSetAutoAnswer, Numbers(bOn)); }

// Operation `slot` of the registered sink, with up to three texts and two numbers.
inline int64_t Notify(int nSlot, const std::string& t1, const std::string& t2,
                      const std::string& t3, long i1, long i2) {
  bridge::CallArgs args = Numbers(nSlot, i1, i2);
  const std::string* texts[3] = {&t1, &t2, &t3};
  for (int i = 0; i < 3; ++i) {
    args.pszText[i] = texts[i]->c_str();
    args.nTextLength[i] = static_cast<int>(texts[i]->size());
  }
  return Call(bridge::Op::kSimNotify, args);
}

}  // namespace hosted_sim

#endif  // NORLEN_TESTS_HOSTED_SIM_H_
