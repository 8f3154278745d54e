// Reading whole files: a stream file of about 54 MB copied into memory beside
// mapped, and 201 PXF files of about 250 KB, each read into fresh memory
// beside read into one buffer kept from file to file. Every page is touched,
// as a reader would.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/mapped_file.h"
#include "tests/testkit/temp_dir.h"

namespace {

struct Files {
  testkit::TempDir dir;
  std::vector<std::string> small;
  std::string big;

  Files() {
    std::mt19937 rng(1);
    std::string bytes(54u << 20, '\0');
    for (char& ch : bytes) ch = static_cast<char>(rng());
    big = dir / "IN.CSF";
    testkit::WriteBytes(big, bytes);
    for (int i = 0; i < 201; ++i) {
      small.push_back(dir / ("S" + std::to_string(i) + ".PXF"));
      testkit::WriteBytes(small.back(), std::string_view(bytes).substr(static_cast<std::size_t>(i) * 4096, 250000));
    }
  }
};

Files& Made() {
  static Files files;
  return files;
}

long Touch(std::string_view bytes) {
  long sum = 0;
  for (std::size_t i = 0; i < bytes.size(); i += 4096) sum += bytes[i];
  return sum;
}

void BM_BigFileRead(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Touch(platform::ReadWholeFile(Made().big)));
}
BENCHMARK(BM_BigFileRead)->Unit(benchmark::kMillisecond);

void BM_BigFileMapped(benchmark::State& state) {
  for (auto _ : state) {
    const platform::MappedFile file(Made().big);
    benchmark::DoNotOptimize(Touch(file.Bytes()));
  }
}
BENCHMARK(BM_BigFileMapped)->Unit(benchmark::kMillisecond);

void BM_SmallFilesRead(benchmark::State& state) {
  for (auto _ : state) {
    for (const std::string& f : Made().small) benchmark::DoNotOptimize(Touch(platform::ReadWholeFile(f)));
  }
}
BENCHMARK(BM_SmallFilesRead)->Unit(benchmark::kMillisecond);

void BM_SmallFilesIntoOneBuffer(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<char> buffer;
    for (const std::string& f : Made().small) {
      benchmark::DoNotOptimize(Touch(platform::ReadWholeFileInto(f, buffer)));
    }
  }
}
BENCHMARK(BM_SmallFilesIntoOneBuffer)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  Made();  // the files are made before any timing
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
