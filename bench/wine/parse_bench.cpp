// The Windows build's answer benchmark, run under Wine: Parse plus GetRecords of a stream of
// 1 MiB answers with records of 16, 64 and 1024 bytes, beside two plain copies of the same
// bytes measured in the same process.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "mini_bench.h"
#include "parse_cases.h"

int main(int argc, char** argv) {
  minibench::Harness harness(argc, argv);
  const std::vector<unsigned char> baselineBlock = MakeAnswer(64);
  std::vector<unsigned char> middle(kAnswerRecordBytes);
  std::vector<unsigned char> target(kAnswerRecordBytes);
  harness.Add("BM_Baseline_TwoCopies", [&](uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) CopyAnswerTwice(baselineBlock, middle, target);
    return true;
  });
  std::vector<std::vector<unsigned char>> blocks;
  blocks.reserve(3);  // the benchmarks keep references into it
  for (std::size_t nRecSize : {16, 64, 1024}) {
    blocks.push_back(MakeAnswer(nRecSize));
    const std::vector<unsigned char>& block = blocks.back();
    harness.Add("BM_ParseAndGetRecords/" + std::to_string(nRecSize), [&, nRecSize](uint64_t n) {
      for (uint64_t i = 0; i < n; ++i) {
        if (!ParseOneAnswer(block, target)) {
          std::printf("GetRecords refused the whole answer\n");
          return false;
        }
      }
      return true;
    });
  }
  harness.Run();
  for (const char* pszSize : {"16", "64", "1024"}) {
    harness.PrintRateRatio(std::string("BM_ParseAndGetRecords/") + pszSize, "BM_Baseline_TwoCopies",
                           0.5);
  }
  return 0;
}
