// The answer parser: Parse plus GetRecords of a stream of 1 MiB answers with records of 16,
// 64 and 1024 bytes, beside a baseline measured in the same run, two plain copies of the same
// bytes (the two copies that every record goes through).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "parse_cases.h"
#include "ratio_reporter.h"
#include "threaded_process.h"

namespace {

void BM_Baseline_TwoCopies(benchmark::State& state) {
  const std::vector<unsigned char> block = MakeAnswer(64);
  std::vector<unsigned char> middle(kAnswerRecordBytes);
  std::vector<unsigned char> target(kAnswerRecordBytes);
  for (auto _ : state) CopyAnswerTwice(block, middle, target);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kAnswerRecordBytes));
}
BENCHMARK(BM_Baseline_TwoCopies);

void BM_ParseAndGetRecords(benchmark::State& state) {
  const std::vector<unsigned char> block = MakeAnswer(static_cast<std::size_t>(state.range(0)));
  std::vector<unsigned char> target(kAnswerRecordBytes);
  for (auto _ : state) {
    if (!ParseOneAnswer(block, target)) {
      state.SkipWithError("GetRecords refused the whole answer");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kAnswerRecordBytes));
}
BENCHMARK(BM_ParseAndGetRecords)->Arg(16)->Arg(64)->Arg(1024);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  BecomeThreadedProcess();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Throughput ratios: at least half the baseline's.
  for (const char* pszSize : {"16", "64", "1024"}) {
    reporter.PrintRateRatio(std::string("BM_ParseAndGetRecords/") + pszSize,
                            "BM_Baseline_TwoCopies", 0.5);
  }
  benchmark::Shutdown();
  return 0;
}
