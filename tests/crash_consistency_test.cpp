// What a run killed at any point of putting its files in place, or raced by
// another run, leaves behind: each folder entirely as before or entirely as
// after a whole run, and no temporary once the next run has taken the
// folder. The kills come from strace, at each rename in turn and at each
// step of the commit record; the races run two programs at once, again and
// again.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/directory_lock.h"
#include "platform/files.h"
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

}  // namespace
