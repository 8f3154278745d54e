// Cells read, formatted and written ahead of their turn on other threads
// (jobs 1 and 3): a run gives the same screens, messages, files and status
// as with one thread, whatever the cells hold, also where a cell has
// something to say or depends on the cells stored before it.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "pxf/pxf_test_support.h"

namespace pxf {
namespace {

using namespace pxf::testing;

// Everything one run shows and leaves: status, standard output and error,
// and every file of the destination.
struct Outcome {
  int status = 0;
  std::string out, err;
  std::map<std::string, std::string> files;
};

Outcome RunWithThreads(const testkit::TempDir& dir, const std::vector<std::string>& args, const std::string& threads) {
  testkit::RunOptions o;
  o.cwd = dir.path();
  o.input = "y\n";
  o.env["SOURCE_DATE_EPOCH"] = kEpoch;
  o.env["DRAV_THREADS"] = threads;
  o.timeoutSeconds = 120;
  const testkit::RunResult r = testkit::RunProgram(DRAV_TOOL_PATH, args, o);
  Outcome out{r.exitStatus, r.out, r.err, {}};
  for (const auto& e : std::filesystem::directory_iterator(dir / "DST")) {
    out.files[e.path().filename().string()] = testkit::ReadBytes(e.path().string());
  }
  return out;
}

void ExpectSame(const Outcome& one, const Outcome& many, const std::string& threads) {
  SCOPED_TRACE("DRAV_THREADS=" + threads);
  EXPECT_EQ(many.status, one.status);
  EXPECT_EQ(many.out, one.out);
  EXPECT_EQ(many.err, one.err);
  EXPECT_EQ(many.files, one.files);
}

testkit::FixtureCell Leaf(const std::string& name, int i) {
  testkit::FixtureCell c{name, 1, {-i, 0, i, 9}, {}, {}, {}, 0};
  for (int b = 0; b <= i % 4; ++b) c.boxes.push_back({1 + (i + b) % 32, b, -i, b + 3, i});
  c.paths.push_back({1 + i % 7, (i % 3 - 1) * 2, {{0, 0}, {i, 0}, {i, i}, {0, i}, {-i, 2 * i}, {0, 0}, {i, 1}}});
  return c;
}

TEST(Ahead, ExportGivesWhatOneThreadGives) {
  testkit::TempDir dir;
  testkit::FixtureDrawing d;
  for (int i = 0; i < 30; ++i) d.cells.push_back(Leaf("L" + std::to_string(i), i));
  d.cells[11].rank = 2;  // its .CEL goes missing
  d.cells[11].refs = {{"L0", 1, false, 5, 5, 0}, {"L1", 6, true, -5, 0, 0}};
  d.cells[15].rank = 2;
  d.cells[15].refs = {{"L2", 3, true, -100, 40, 0}};
  // A name the catalogue holds twice: the later entry is the cell.
  testkit::FixtureCell twice = Leaf("L1", 40);
  d.cells.push_back(twice);
  std::filesystem::create_directories(dir / "SRC");
  d.WriteTo(dir / "SRC");
  std::filesystem::remove(dir / "SRC/L3.BPV");
  std::filesystem::remove(dir / "SRC/L11.CEL");
  // Cut short inside its records: read past the end, which ends the run.
  const std::string bpv = testkit::ReadBytes(dir / "SRC/L29.BPV");
  testkit::WriteBytes(dir / "SRC/L29.BPV", bpv.substr(0, bpv.size() / 2));

  const auto run = [&](const std::string& threads) {
    std::filesystem::remove_all(dir / "DST");
    std::filesystem::create_directories(dir / "DST");
    testkit::WriteBytes(dir / "DST/L20.PXF", "old");
    return RunWithThreads(dir, {"{", "SRC", "DST"}, threads);
  };
  const Outcome one = run("1");
  EXPECT_EQ(one.status, 1) << one.err;
  EXPECT_NE(one.out.find("SRC\\L3.BPV is Missing ... Empty PXF File Generated!"), std::string::npos) << one.out;
  EXPECT_NE(one.out.find("SRC\\L11.CEL is Missing ... Empty PXF File Generated!"), std::string::npos);
  EXPECT_NE(one.err.find("A File has been read Past the End!"), std::string::npos) << one.err;
  EXPECT_NE(one.files.at("L20.PXF"), "old");
  EXPECT_FALSE(one.files.contains("CELLS.REF"));
  for (const std::string threads : {"2", "8"}) ExpectSame(one, run(threads), threads);
}

std::string Pxf(const std::string& name, int rank, std::array<int, 4> counts, const std::vector<std::string>& records) {
  std::vector<std::string> l = HeaderLines(name, "3.10", " 4 ", "um", rank, {0, 0, 9, 9}, counts[0], counts[1],
                                           counts[2], counts[3]);
  l.insert(l.end(), records.begin(), records.end());
  return Crlf(l);
}

TEST(Ahead, ImportGivesWhatOneThreadGives) {
  testkit::TempDir dir;
  std::filesystem::create_directories(dir / "SRC");
  std::string list;
  int listed = 0;
  const auto add = [&](const std::string& name, int rank, const std::string& text) {
    list += name + "\r\n" + P(rank) + "\r\n";
    ++listed;
    if (!text.empty()) testkit::WriteBytes(dir / ("SRC/" + name + ".PXF"), text);
  };
  for (int i = 0; i < 20; ++i) {
    const std::string name = "A" + std::to_string(100 + i);
    const std::string box = P(1 + i % 32) + P(0) + P(-i) + P(i) + P(9);
    std::string text = Pxf(name, 1, {2, 1, 7, 0},
                           {"=B", box, "=P", P(1 + i % 3) + P(4 * (i % 2)) + P(7),
                            P(0) + P(0) + P(i) + P(0) + P(i) + P(i) + P(0) + P(i) + P(-i) + P(2 * i),
                            P(0) + P(0) + P(i) + P(1), "=B", box});
    switch (i) {
      case 3: text.clear(); break;                                           // no file
      case 5: text = "=B\r\n 1 0 0 1 1\r\n"; break;                           // no header
      case 7: text = Pxf(name, 1, {1, 0, 0, 0}, {"=B", " 33  0  0  1  1 "}); break;  // a layer above 32
      case 9: text = Pxf(name, 1, {10, 0, 0, 0}, {"=B", box}); break;        // counts differ
      case 11: {                                                             // more boxes than BOX
        std::vector<std::string> boxes;
        for (int b = 0; b < 25; ++b) boxes.insert(boxes.end(), {"=B", box});
        text = Pxf(name, 1, {25, 0, 0, 0}, boxes);
        break;
      }
      case 15: text = Pxf(name, 9, {0, 0, 0, 0}, {}); break;                  // rank above RANK
      case 17: text = Pxf(name, 1, {0, 0, 0, 0}, {"=B", " 0  0  0  1  1 "}); break;           // layer 0
      default: break;
    }
    add(name, 1, text);
  }
  // Placing cells stored earlier in the run, one found nowhere, one refused
  // in this run, and a value out of range.
  add("B0", 2, Pxf("B0", 2, {0, 0, 0, 2}, {"=C", "A100", " 1  5  5  0 ", "=C", "OLD", " 9 -5  0  0 "}));
  add("B1", 2, Pxf("B1", 2, {0, 0, 0, 1}, {"=C", "GHOST", " 0  0  0  0 "}));
  add("B2", 2, Pxf("B2", 2, {0, 0, 0, 1}, {"=C", "A111", " 0  0  0  0 "}));
  add("B3", 2, Pxf("B3", 2, {0, 0, 0, 1}, {"=C", "A101", " 20  0  0  0 "}));
  // Read and written ahead whole, then refused in its turn by the rank rule:
  // its .BPV written ahead must not stay behind.
  add("B4", 2, Pxf("B4", 2, {1, 0, 0, 1}, {"=C", "B0", " 0  0  0  0 ", "=B", " 1  0  0  2  2 "}));
  add("C0", 3, Pxf("C0", 3, {1, 0, 0, 1}, {"=C", "B0", " 2  7  7  0 ", "=B", " 3  0  0  4  4 "}));
  // Cut short: read past its end, which ends the run.
  add("C1", 3, Pxf("C1", 3, {0, 1, 7, 0}, {"=P", " 1  0  7 ", " 0  0  1  1 "}));
  testkit::WriteBytes(dir / "SRC/CELLS.REF", P(listed) + "\r\n" + list);

  const auto run = [&](const std::string& threads) {
    std::filesystem::remove_all(dir / "DST");
    testkit::FixtureDrawing existing;
    existing.form = "RANK=5\r\nBOX=20\r\nPATH=20\r\nVTX=100\r\nCELL=20\r\n";
    // A104 is stored in the entry a104 of the destination, and under that name,
    // also where the entry's files are gone.
    existing.cells = {Leaf("OLD", 3), Leaf("A102", 5), Leaf("a104", 6)};
    std::filesystem::create_directories(dir / "DST");
    existing.WriteTo(dir / "DST");
    std::filesystem::remove(dir / "DST/a104.BPV");  // the entry's files are gone
    return RunWithThreads(dir, {"}", "SRC", "DST"}, threads);
  };
  const Outcome one = run("1");
  EXPECT_EQ(one.status, 1);
  EXPECT_NE(one.out.find("Layer Error Detected!"), std::string::npos) << one.out;
  EXPECT_NE(one.out.find("B Full (T= 25,I= 20)"), std::string::npos);
  EXPECT_NE(one.out.find("? B Count (T= 10,I= 1)"), std::string::npos);
  EXPECT_NE(one.out.find("A File has been read Past the End!"), std::string::npos);
  EXPECT_TRUE(one.files.contains("C0.CEL")) << one.err;
  EXPECT_TRUE(one.files.contains("B0.CEL"));
  EXPECT_FALSE(one.files.contains("B1.BPV"));
  EXPECT_FALSE(one.files.contains("B4.BPV"));
  EXPECT_FALSE(one.files.contains("A104.BPV"));
  EXPECT_TRUE(one.files.contains("a104.BPV"));
  for (const std::string threads : {"2", "8"}) ExpectSame(one, run(threads), threads);
}

}  // namespace
}  // namespace pxf
