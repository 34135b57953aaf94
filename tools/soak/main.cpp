// norlen-soak: a long run of Norlen under load, as a client links it. Exits 0 when every
// record, text and answer was whole, every counter added up and the memory stayed bounded;
// 1 when a check failed.
#include <cstdio>

#include "soak_client.h"
#include "soak_options.h"
#include "soak_report.h"

int main(int argc, char** argv) {
  SoakOptions options;
  const int nExit = ParseSoakOptions(argc, argv, &options);
  if (nExit >= 0) return nExit;
  SoakClient client(options);
  const SoakResult result = client.Run();
  const std::vector<std::string> failures = CheckResult(result);
  PrintResult(result, failures, stdout);
  return failures.empty() ? 0 : 1;
}
