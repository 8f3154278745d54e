// What a run killed at any point of putting its files in place, or raced by
// another run, leaves behind: each folder entirely as before or entirely as
// after a whole run, and no temporary once the next run has taken the
// folder. The kills come from strace, at each rename in turn and at each
// step of the commit record; the races run two programs at once, again and
// again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/directory_lock.h"
#include "platform/files.h"
#include "plotgl/plot_config.h"
#include "tests/testkit/case_names.h"
#include "tests/testkit/peer_program.h"
#include "tests/testkit/run_program.h"
#include "tests/testkit/stream_fixture.h"
#include "tests/testkit/temp_dir.h"

namespace {

constexpr const char* kEpoch = "795184245";

// Every entry of the folder with its bytes, dot files too.
std::string FolderState(const std::string& dir) {
  std::map<std::string, std::string> entries;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    entries[name] = e.is_regular_file() ? testkit::ReadBytes(e.path().string()) : "<not a file>";
  }
  std::string s;
  for (const auto& [name, bytes] : entries) s += name + "=" + std::to_string(bytes.size()) + ":" + bytes + ";";
  return s;
}

std::vector<std::string> Temporaries(const std::string& dir) {
  std::vector<std::string> found;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.rfind(".~", 0) == 0) found.push_back(name);
  }
  return found;
}

void CopySample(const std::string& to, const std::vector<std::string>& files) {
  std::filesystem::create_directories(to);
  for (const std::string& f : files) {
    std::filesystem::copy_file(std::string(DRAV_SOURCE_DIR) + "/samples/" + f, to + "/" + f);
  }
}

testkit::RunResult RunIn(const std::string& cwd, const std::string& program, const std::vector<std::string>& args,
                         const std::string& input) {
  testkit::RunOptions o;
  o.cwd = cwd;
  o.input = input;
  o.env["SOURCE_DATE_EPOCH"] = kEpoch;
  o.env["DRAV_PRINTER"] = cwd + "/printer.txt";
  o.timeoutSeconds = 120;
  return testkit::RunProgram(program, args, o);
}

// One job whose files go into one folder.
struct Job {
  std::string name;
  std::function<void(const std::string& dir)> setUp;  // in a fresh folder
  std::string program;
  std::vector<std::string> args;
  std::string input;
  std::string folder;  // the folder it writes, under the test folder
  std::string cwd;     // where it runs, under the test folder
};

// The sample drawing imported into D; SAMPLE's cells then each gain a box,
// so that importing them again changes every file of the drawing.
void SampleDrawing(const std::string& dir, bool changedSample) {
  CopySample(dir + "/SAMPLE", {"CELLS.REF", "CONSTS.DBD", "FORM.DBD", "INV.PXF", "NAND2.PXF", "TOP.PXF"});
  CopySample(dir + "/D", {"FORM.DBD", "CONSTS.DBD"});
  const testkit::RunResult r = RunIn(dir, DRAV_PXF_PATH, {"}", "SAMPLE", "D"}, "y\n");
  ASSERT_EQ(r.exitStatus, 0) << r.out;
  if (!changedSample) return;
  for (const char* f : {"INV.PXF", "NAND2.PXF", "TOP.PXF"}) {
    const std::string path = dir + "/SAMPLE/" + f;
    testkit::WriteBytes(path, testkit::ReadBytes(path) + "=B\r\n 2  0  0  10  10 \r\n");
  }
}

// Four structures, two of whose PXF files are already in OUT.
void StreamAndOldPxfFiles(const std::string& dir) {
  testkit::StreamBuilder b;
  for (const char* name : {"A1", "B1", "C1"}) {
    b.BeginStructure(name).Boundary(1, 0, {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}}).EndStructure();
  }
  b.BeginStructure("TOP").Sref("A1", 0, 0).Sref("B1", 2000, 0).Sref("C1", 4000, 0).EndStructure();
  testkit::WriteBytes(dir + "/IN.CSF", b.Finish());
  std::filesystem::create_directory(dir + "/OUT");
  const std::string old = "=H\r\nA1\r\n3.5\r\n3.5\r\n 4 \r\num\r\n01-01-1990\r\n00:00:00\r\n 1  0  0  1  1 \r\n 0  0  0  0 \r\n";
  testkit::WriteBytes(dir + "/OUT/A1.PXF", old);
  testkit::WriteBytes(dir + "/OUT/B1.PXF", old);
}

const std::vector<Job>& Jobs() {
  static const std::vector<Job> jobs = {
      {"Import", [](const std::string& dir) { SampleDrawing(dir, true); }, DRAV_PXF_PATH, {"}", "SAMPLE", "D"}, "y\n",
       "D", ""},
      {"Sizer", [](const std::string& dir) { SampleDrawing(dir, false); }, DRAV_SIZER_PATH, {"2", "1", "."}, "", "D", "D"},
      // A cell named again is sized twice, in the one commit.
      {"SizerNamingACellTwice", [](const std::string& dir) { SampleDrawing(dir, false); }, DRAV_SIZER_PATH,
       {"2", "1", "INV", "NAND2", "INV"}, "", "D", "D"},
      {"Export",
       [](const std::string& dir) {
         SampleDrawing(dir, false);
         std::filesystem::create_directory(dir + "/O");
         testkit::WriteBytes(dir + "/O/CELLS.REF", " 0 \r\n");
       },
       DRAV_PXF_PATH, {"{", "D", "O"}, "y\n", "O", ""},
      {"Strmin", StreamAndOldPxfFiles, DRAV_STRMIN_PATH, {}, "OUT\nIN\n\n\n\n\n\n\ny\nn\n", "OUT", ""},
  };
  return jobs;
}

DRAV_PRINT_CASE_AS_NAME(Job)

std::string JobName(const ::testing::TestParamInfo<Job>& info) { return info.param.name; }

class KilledCommit : public ::testing::TestWithParam<Job> {};

// A point to kill the run at: the Nth call of one of the system calls
// named, counting only calls on the paths named (none: every call).
struct KillPoint {
  std::string label;
  std::string calls;
  std::vector<std::string> paths;
  bool everyCall;  // each call in turn, else the first only
};

TEST_P(KilledCommit, LeavesTheFolderAsBeforeOrAsAfterAndNoTemporary) {
  const std::optional<std::string> strace = testkit::FindOnPath("strace");
  if (!strace) {
    if (testkit::PeersRequired()) FAIL() << "strace is not installed";
    GTEST_SKIP() << "strace is not installed";
  }
  // Where processes may not be traced (a container without ptrace) there is nothing to kill with.
  const testkit::RunResult probe = RunIn(".", *strace, {"-qq", "-o", "/dev/null", "true"}, "");
  if (probe.exitStatus != 0) GTEST_SKIP() << "strace cannot trace here: " << probe.err;
  const Job& job = GetParam();
  std::string before, after;
  {
    testkit::TempDir dir;
    job.setUp(dir.path());
    before = FolderState(dir / job.folder);
    const testkit::RunResult r = RunIn(dir / job.cwd, job.program, job.args, job.input);
    ASSERT_EQ(r.exitStatus, 0) << r.out << r.err;
    after = FolderState(dir / job.folder);
    ASSERT_NE(before, after);
  }
  // The record is named as the program names it, relative to where it runs.
  const std::string recordName(platform::kCommitRecordName);
  const std::vector<std::string> record = {job.folder + "/" + recordName, "./" + recordName, recordName};
  const KillPoint points[] = {
      {"rename", "rename,renameat,renameat2", {}, true},
      {"record created", "open,openat", record, false},
      {"record written", "write", record, false},
      {"record synced", "fsync,fdatasync", record, false},
      {"record removed", "unlink,unlinkat", record, false},
  };
  int kills = 0, oldSeen = 0, newSeen = 0;
  for (const KillPoint& p : points) {
    for (int n = 1; n <= (p.everyCall ? 64 : 1); ++n) {
      SCOPED_TRACE(p.label + " " + std::to_string(n));
      testkit::TempDir dir;
      job.setUp(dir.path());
      std::vector<std::string> args = {"-f", "-qq", "-o", "/dev/null"};
      for (const std::string& path : p.paths) {
        args.push_back("-P");
        args.push_back(path);
      }
      if (!p.paths.empty()) {
        args.push_back("-P");
        args.push_back(dir / (job.folder + "/" + recordName));
      }
      args.push_back("-e");
      args.push_back("trace=" + p.calls);
      args.push_back("-e");
      args.push_back("inject=" + p.calls + ":signal=SIGKILL:when=" + std::to_string(n));
      args.push_back(job.program);
      args.insert(args.end(), job.args.begin(), job.args.end());
      const testkit::RunResult r = RunIn(dir / job.cwd, *strace, args, job.input);
      const bool killed = r.signal == SIGKILL || r.exitStatus == 128 + SIGKILL;
      if (!killed) {
        EXPECT_EQ(r.exitStatus, 0) << r.out << r.err;
        if (p.everyCall) {
          EXPECT_GT(n, 1) << "no " << p.label << " at all";
        }
        break;
      }
      ++kills;
      // The next run that takes the folder, as every writing program does at its start.
      platform::DirectoryLock next;
      ASSERT_TRUE(next.Acquire(dir / job.folder, platform::LockKind::kExclusive));
      const std::string state = FolderState(dir / job.folder);
      EXPECT_TRUE(state == before || state == after) << state;
      oldSeen += state == before;
      newSeen += state == after;
      EXPECT_EQ(Temporaries(dir / job.folder), std::vector<std::string>{});
    }
  }
  // Both endings happen: before the record is whole, and after.
  EXPECT_GT(kills, 3);
  EXPECT_GT(oldSeen, 0);
  EXPECT_GT(newSeen, 0);
}

INSTANTIATE_TEST_SUITE_P(Jobs, KilledCommit, ::testing::ValuesIn(Jobs()), JobName);

// A stream file of the given structures, each one box, the last placing the others.
std::string StreamOf(const std::vector<std::string>& names, int size) {
  testkit::StreamBuilder b;
  for (std::size_t i = 0; i + 1 < names.size(); ++i) {
    b.BeginStructure(names[i]).Boundary(1, 0, {{0, 0}, {size, 0}, {size, size}, {0, size}, {0, 0}}).EndStructure();
  }
  b.BeginStructure(names.back());
  for (std::size_t i = 0; i + 1 < names.size(); ++i) b.Sref(names[i], 2000.0 * static_cast<double>(i), 0);
  b.EndStructure();
  return b.Finish();
}

std::string StrminAnswers(const std::string& dest, const std::string& stream) {
  return dest + "\n" + stream + "\n\n\n\n\n\n\ny\nn\n";
}

// Runs two programs at once; their results.
std::pair<testkit::RunResult, testkit::RunResult> AtOnce(const std::function<testkit::RunResult()>& one,
                                                         const std::function<testkit::RunResult()>& two) {
  std::pair<testkit::RunResult, testkit::RunResult> r;
  std::thread a([&] { r.first = one(); });
  std::thread b([&] { r.second = two(); });
  a.join();
  b.join();
  return r;
}

// Whole, or refused whole with the words given on standard error.
void ExpectWholeOrRefused(const testkit::RunResult& r, const std::string& refusal, int& refused) {
  if (r.exitStatus == 0) return;
  ++refused;
  EXPECT_EQ(r.exitStatus, 1) << r.err;
  EXPECT_NE(r.err.find(refusal), std::string::npos) << r.err;
}

constexpr int kRaces = 8;

// Two imports of streams into one PXF folder, the second's names in lower
// case: each has the folder to itself or is refused, so the folder holds
// one name per cell, as one run or the two one after the other leave it.
TEST(Races, TwoStrminRunsIntoOnePxfFolder) {
  const auto setUp = [](const testkit::TempDir& dir) {
    // Enough structures that the runs overlap.
    std::vector<std::string> upper, lower;
    for (int i = 0; i < 40; ++i) {
      upper.push_back("FILL" + std::to_string(i));
      lower.push_back("fill" + std::to_string(i));
    }
    upper.push_back("TOP");
    lower.push_back("top");
    testkit::WriteBytes(dir / "UPPER.CSF", StreamOf(upper, 1000));
    testkit::WriteBytes(dir / "LOWER.CSF", StreamOf(lower, 3000));
    std::filesystem::create_directory(dir / "OUT");
  };
  const auto run = [](const testkit::TempDir& dir, const char* stream) {
    return RunIn(dir.path(), DRAV_STRMIN_PATH, {}, StrminAnswers("OUT", stream));
  };
  std::vector<std::string> endings;
  for (const auto& order : std::vector<std::vector<const char*>>{{"UPPER"}, {"LOWER"}, {"UPPER", "LOWER"},
                                                                 {"LOWER", "UPPER"}}) {
    testkit::TempDir dir;
    setUp(dir);
    for (const char* stream : order) ASSERT_EQ(run(dir, stream).exitStatus, 0);
    endings.push_back(FolderState(dir / "OUT"));
  }
  {
    // Refused while another run holds the folder, touching nothing.
    testkit::TempDir dir;
    setUp(dir);
    platform::DirectoryLock other;
    ASSERT_TRUE(other.Acquire(dir / "OUT", platform::LockKind::kShared));
    const testkit::RunResult r = run(dir, "UPPER");
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_NE(r.err.find("strmin: Fatal Error ... PXF Folder is in Use by Another Program!"), std::string::npos)
        << r.err;
    EXPECT_EQ(testkit::ListFolder(dir / "OUT"), "");
  }
  int refused = 0;
  for (int race = 0; race < kRaces; ++race) {
    SCOPED_TRACE(race);
    testkit::TempDir dir;
    setUp(dir);
    const auto [upper, lower] = AtOnce([&] { return run(dir, "UPPER"); }, [&] { return run(dir, "LOWER"); });
    ExpectWholeOrRefused(upper, "PXF Folder is in Use by Another Program!", refused);
    ExpectWholeOrRefused(lower, "PXF Folder is in Use by Another Program!", refused);
    EXPECT_TRUE(upper.exitStatus == 0 || lower.exitStatus == 0);
    const std::string state = FolderState(dir / "OUT");
    EXPECT_NE(std::find(endings.begin(), endings.end(), state), endings.end()) << state;
    // One file per cell: never FILL.PXF beside fill.PXF.
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir / "OUT")) {
      std::string name = e.path().filename().string();
      std::transform(name.begin(), name.end(), name.begin(), ::toupper);
      EXPECT_TRUE(names.insert(name).second) << name;
    }
    EXPECT_EQ(names.size(), 41u);
  }
}

// strmin writing the PXF folder that an import reads: the import reads the
// files all old or all new, or is refused; the folder is one run's.
TEST(Races, StrminAndAnImportOnOnePxfFolder) {
  const auto setUp = [](const testkit::TempDir& dir) {
    CopySample(dir / "SAMPLE", {"CELLS.REF", "INV.PXF", "NAND2.PXF", "TOP.PXF"});
    CopySample(dir / "D", {"FORM.DBD", "CONSTS.DBD"});
    testkit::WriteBytes(dir / "IN.CSF", StreamOf({"INV", "NAND2", "TOP"}, 1000));
  };
  const auto strmin = [](const testkit::TempDir& dir) {
    return RunIn(dir.path(), DRAV_STRMIN_PATH, {}, StrminAnswers("SAMPLE", "IN"));
  };
  const auto import = [](const testkit::TempDir& dir) {
    return RunIn(dir.path(), DRAV_PXF_PATH, {"}", "SAMPLE", "D"}, "y\n");
  };
  std::string oldPxf, newPxf, untouched, fromOld, fromNew;
  {
    testkit::TempDir dir;
    setUp(dir);
    oldPxf = FolderState(dir / "SAMPLE");
    untouched = FolderState(dir / "D");
    ASSERT_EQ(import(dir).exitStatus, 0);
    fromOld = FolderState(dir / "D");
    ASSERT_EQ(strmin(dir).exitStatus, 0);
    newPxf = FolderState(dir / "SAMPLE");
  }
  {
    testkit::TempDir dir;
    setUp(dir);
    ASSERT_EQ(strmin(dir).exitStatus, 0);
    ASSERT_EQ(import(dir).exitStatus, 0);
    fromNew = FolderState(dir / "D");
  }
  ASSERT_NE(fromOld, fromNew);
  {
    // An import is refused a PXF folder being written, and a writer one being read.
    testkit::TempDir dir;
    setUp(dir);
    platform::DirectoryLock other;
    ASSERT_TRUE(other.Acquire(dir / "SAMPLE", platform::LockKind::kExclusive));
    const testkit::RunResult r = import(dir);
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_NE(r.err.find("pxf: PXF Folder is in Use by Another Program ... Conversion Aborted!"), std::string::npos)
        << r.err;
    EXPECT_EQ(FolderState(dir / "D"), untouched);
    other.Release();
    ASSERT_TRUE(other.Acquire(dir / "SAMPLE", platform::LockKind::kShared));
    EXPECT_EQ(import(dir).exitStatus, 0);
    const testkit::RunResult w = RunIn(dir.path(), DRAV_PXF_PATH, {"{", "D", "SAMPLE"}, "y\n");
    EXPECT_EQ(w.exitStatus, 1);
    EXPECT_NE(w.err.find("pxf: PXF Folder is in Use by Another Program ... Conversion Aborted!"), std::string::npos)
        << w.err;
    EXPECT_EQ(FolderState(dir / "SAMPLE"), oldPxf);
  }
  int refused = 0;
  for (int race = 0; race < kRaces; ++race) {
    SCOPED_TRACE(race);
    testkit::TempDir dir;
    setUp(dir);
    const auto [made, imported] = AtOnce([&] { return strmin(dir); }, [&] { return import(dir); });
    ExpectWholeOrRefused(made, "PXF Folder is in Use by Another Program!", refused);
    ExpectWholeOrRefused(imported, "PXF Folder is in Use by Another Program", refused);
    const std::string pxf = FolderState(dir / "SAMPLE");
    EXPECT_EQ(pxf, made.exitStatus == 0 ? newPxf : oldPxf);
    const std::string drawing = FolderState(dir / "D");
    if (imported.exitStatus == 0) {
      EXPECT_TRUE(drawing == fromOld || drawing == fromNew) << drawing;
    } else {
      EXPECT_EQ(drawing, untouched);
    }
  }
}

// Two plots into one plot file: the file is always one whole plot, and a
// run that could not have it says so.
TEST(Races, TwoPlotsIntoOneFile) {
  testkit::TempDir dir;
  SampleDrawing(dir.path(), false);
  plotgl::PlotConfig config;
  config.outputKind = "F";
  testkit::WriteBytes(dir / "D/PLOT_1.PCF", plotgl::FormatPlotConfig(config));
  const auto plot = [&] { return RunIn(dir / "D", DRAV_PLOTGL_PATH, {"TOP"}, "\n\ny\n"); };
  ASSERT_EQ(plot().exitStatus, 0);
  const std::string whole = testkit::ReadBytes(dir / "D/TOP.PGL");
  ASSERT_NE(whole.find("SP0;"), std::string::npos);
  testkit::WriteBytes(dir / "D/TOP.PGL", "the plot before\r\n");
  {
    platform::FileNameLock other;
    ASSERT_TRUE(other.Acquire(dir / "D/top.pgl"));
    const testkit::RunResult r = plot();
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_NE(r.err.find("plotgl: Plot File is in Use by Another Program!"), std::string::npos) << r.err;
    EXPECT_EQ(testkit::ReadBytes(dir / "D/TOP.PGL"), "the plot before\r\n");
  }
  int refused = 0;
  for (int race = 0; race < kRaces; ++race) {
    SCOPED_TRACE(race);
    testkit::WriteBytes(dir / "D/TOP.PGL", "the plot before\r\n");
    const auto [one, two] = AtOnce(plot, plot);
    ExpectWholeOrRefused(one, "Plot File is in Use by Another Program!", refused);
    ExpectWholeOrRefused(two, "Plot File is in Use by Another Program!", refused);
    EXPECT_TRUE(one.exitStatus == 0 || two.exitStatus == 0);
    EXPECT_EQ(testkit::ReadBytes(dir / "D/TOP.PGL"), whole);
    EXPECT_EQ(Temporaries(dir / "D"), std::vector<std::string>{});
  }
}

// Temporaries that killed runs left in any folder a tool writes (a PXF
// folder, the folder of a stream or plot file) go with the next run that
// has that folder alone; one that a live run holds stays.
TEST(Temporaries, AKilledRunsGoWithTheNextRunOfTheirFolder) {
  testkit::TempDir dir;
  SampleDrawing(dir.path(), false);
  for (const char* folder : {"O", "S", "P"}) std::filesystem::create_directory(dir / folder);
  testkit::WriteBytes(dir / "IN.CSF", StreamOf({"A1", "TOP"}, 1000));
  plotgl::PlotConfig config;
  config.outputKind = "F";
  testkit::WriteBytes(dir / "D/PLOT_1.PCF", plotgl::FormatPlotConfig(config));
  struct Case {
    const char* name;
    std::string folder;
    std::string program;
    std::vector<std::string> args;
    std::string input;
    std::string cwd;
  };
  const Case cases[] = {
      {"strmin", "O", DRAV_STRMIN_PATH, {}, StrminAnswers("O", "IN"), ""},
      {"pxf {", "O", DRAV_PXF_PATH, {"{", "D", "O"}, "y\n", ""},
      // Name, drawing (here), stream file, units, layers, datatypes, no cells, no printer, no pause.
      {"strmout", "S", DRAV_STRMOUT_PATH, {}, "chip\n\n..\\S\\OUT\n\n\n\n\n\nn\nn\n", "D"},
      {"plotgl", "P", DRAV_PLOTGL_PATH, {"TOP"}, "\n..\\P\\TOP\ny\n", "D"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::WriteBytes(dir / (c.folder + "/.~TOP.PXF.a1B2c3"), "a killed run's");
    testkit::WriteBytes(dir / (c.folder + "/.~OUT.CSF.Zz9yX8"), "a killed run's");
    platform::AtomicFileWriter live(dir / (c.folder + "/LIVE.TXT"));
    const testkit::RunResult r = RunIn(dir / c.cwd, c.program, c.args, c.input);
    EXPECT_EQ(r.exitStatus, 0) << r.out << r.err;
    const std::vector<std::string> left = Temporaries(dir / c.folder);
    ASSERT_EQ(left.size(), 1u) << testkit::ListFolder(dir / c.folder);
    EXPECT_EQ(left[0].rfind(".~LIVE.TXT.", 0), 0u) << left[0];
    live.Abandon();
  }
}

}  // namespace
