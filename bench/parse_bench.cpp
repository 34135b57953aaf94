// The answer parser: Parse plus GetRecords of a 1 MiB answer with records of 16, 64 and
// 1024 bytes, beside a baseline measured in the same run, two plain copies of the same bytes
// (the two copies that every record goes through).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ratio_reporter.h"
#include "result/query_result.h"

namespace {

constexpr std::size_t kRecordBytes = 1 << 20;
constexpr std::size_t kRecordsAt = 41;

void PutUInt32(std::vector<unsigned char>& block, std::size_t nAt, uint32_t nValue) {
  for (int i = 0; i < 4; ++i) block[nAt + i] = static_cast<unsigned char>(nValue >> (8 * i));
}

// An answer block of 1 MiB of records of nRecSize bytes.
std::vector<unsigned char> Answer(std::size_t nRecSize) {
  std::vector<unsigned char> block(kRecordsAt + kRecordBytes);
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<unsigned char>(i * 131);
  block[28] = '1';
  PutUInt32(block, 29, static_cast<uint32_t>(nRecSize));
  PutUInt32(block, 33, 0);
  PutUInt32(block, 37, static_cast<uint32_t>(kRecordBytes / nRecSize));
  return block;
}

void BM_Baseline_TwoCopies(benchmark::State& state) {
  const std::vector<unsigned char> source = Answer(64);
  std::vector<unsigned char> middle(kRecordBytes);
  std::vector<unsigned char> target(kRecordBytes);
  for (auto _ : state) {
    std::memcpy(middle.data(), source.data() + kRecordsAt, kRecordBytes);
    benchmark::ClobberMemory();
    std::memcpy(target.data(), middle.data(), kRecordBytes);
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kRecordBytes));
}
BENCHMARK(BM_Baseline_TwoCopies);

void BM_ParseAndGetRecords(benchmark::State& state) {
  const std::size_t nRecSize = static_cast<std::size_t>(state.range(0));
  const std::vector<unsigned char> block = Answer(nRecSize);
  std::vector<unsigned char> target(kRecordBytes);
  for (auto _ : state) {
    CQueryResult result;
    result.Parse(0, block.data(), static_cast<unsigned long>(block.size()));
    if (result.GetRecords(target.data(), static_cast<unsigned long>(kRecordBytes)) != 1) {
      state.SkipWithError("GetRecords refused the whole answer");
      break;
    }
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kRecordBytes));
}
BENCHMARK(BM_ParseAndGetRecords)->Arg(16)->Arg(64)->Arg(1024);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Time ratios: at most 2 x the baseline's time is at least half its throughput.
  for (const char* pszSize : {"16", "64", "1024"}) {
    reporter.PrintRatio(std::string("BM_ParseAndGetRecords/") + pszSize, "BM_Baseline_TwoCopies",
                        2.0);
  }
  benchmark::Shutdown();
  return 0;
}
