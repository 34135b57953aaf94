// Judging and printing a soak run.
#ifndef NORLEN_TOOLS_SOAK_SOAK_REPORT_H_
#define NORLEN_TOOLS_SOAK_SOAK_REPORT_H_

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "soak_result.h"

// Every check the run failed, as one line each: the counters must add up between the senders,
// the client and the library, every record, text and answer must have been whole, and the
// memory must not have grown by more than the options allow from the 10 % sample to the end. Empty
// when the run passed.
std::vector<std::string> CheckResult(const SoakResult& result);
// Prints the run's figures, rates and memory samples, then the failed checks, to pOut.
void PrintResult(const SoakResult& result, const std::vector<std::string>& failures,
                 std::FILE* pOut);

#endif  // NORLEN_TOOLS_SOAK_SOAK_REPORT_H_
