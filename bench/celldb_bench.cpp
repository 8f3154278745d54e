// Reading and writing a cell of the largest size FORM.DBD allows (4680 boxes,
// 4095 paths, 32766 vertices), beside a plain copy of the same bytes through
// the standard streams: the cell files should run at copy speed.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "celldb/catalogue.h"
#include "celldb/cell_files.h"
#include "tests/testkit/random_cell.h"
#include "tests/testkit/temp_dir.h"

namespace {

const celldb::FormLimits kMaxLimits{15, 4680, 4095, 32766, 584};

struct MaxCell {
  testkit::TempDir dir;
  celldb::Catalogue cat;
  celldb::CellTables tables{kMaxLimits};
  std::string prefix;
  std::size_t bytes = 0;

  MaxCell() {
    std::mt19937 rng(1);
    testkit::FillWellFormedCell(rng, {4680, 4095, 32766, 0}, tables, 0);
    cat.count = 2;
    cat.SetName(1, "BIG");
    cat.SetName(2, "OUT");
    prefix = dir.path() + "/";
    celldb::WriteCellGeometry(prefix, cat, 1, tables);
    bytes = testkit::ReadBytes(dir / "BIG.BPV").size();
  }
};

MaxCell& Cell() {
  static MaxCell cell;
  return cell;
}

void BM_ReadMaxCell(benchmark::State& state) {
  MaxCell& c = Cell();
  celldb::CellTables t(kMaxLimits);
  for (auto _ : state) {
    auto r = celldb::ReadCellGeometry(c.prefix, c.cat, 1, t);
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * c.bytes));
}
BENCHMARK(BM_ReadMaxCell);

void BM_WriteMaxCell(benchmark::State& state) {
  MaxCell& c = Cell();
  for (auto _ : state) {
    celldb::CellFileWritten written = celldb::WriteCellGeometry(c.prefix, c.cat, 2, c.tables);
    benchmark::DoNotOptimize(written);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * c.bytes));
}
BENCHMARK(BM_WriteMaxCell);

// The same bytes read whole and written to a new file, with nothing decoded.
void BM_PlainCopy(benchmark::State& state) {
  MaxCell& c = Cell();
  const std::string from = c.dir / "BIG.BPV";
  const std::string to = c.dir / "COPY.BPV";
  for (auto _ : state) {
    std::ifstream in(from, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    out.close();
    benchmark::DoNotOptimize(data);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * c.bytes));
}
BENCHMARK(BM_PlainCopy);

}  // namespace

BENCHMARK_MAIN();
