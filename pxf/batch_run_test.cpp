// The transfer tool as a shell user meets it: the log's snapshot at each
// answer, the lines on standard error, a signal while a question waits, a
// screen log that cannot be written, --help and --version.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "platform/install_paths.h"
#include "pxf/pxf_test_support.h"
#include "tests/testkit/signal_at_question.h"

namespace pxf {
namespace {

using namespace pxf::testing;

// Drawing SRC with four cells, an empty folder DST.
class BatchRun : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir / "SRC");
    std::filesystem::create_directories(dir / "DST");
    SmallDrawing().WriteTo(dir / "SRC");
  }
  // Every file of the folder and its bytes, to show nothing was touched.
  std::string FolderState(const std::string& folder) const {
    std::string state;
    for (const auto& e : std::filesystem::directory_iterator(dir / folder)) {
      state += e.path().filename().string() + "=" + testkit::ReadBytes(e.path()) + ";";
    }
    return state.empty() ? state : testkit::ListFolder(dir / folder) + "|" + state;
  }
  testkit::TempDir dir;
};

// The snapshot whose row 19 holds `text`, or nothing.
std::optional<std::vector<std::string>> ShotWithRow19(const std::string& out, const std::string& text) {
  for (const auto& shot : testkit::SplitSnapshots(out)) {
    if (shot[18].find(text) != std::string::npos) return shot;
  }
  return std::nullopt;
}

TEST_F(BatchRun, TheLogShowsEachQuestionWithTheAnswerTakenAndStandardErrorSumsUp) {
  struct Case {
    const char* input;
    std::string row19;  // the question as the log shows it with its answer
    int status;
    std::string err;
  };
  const Case cases[] = {
      {"y\n", "Continue (y or n)? (n) y", 0, "pxf: 4 cells exported from SRC to DST, 0 warnings\n"},
      {"\n", "Continue (y or n)? (n) ", 0, "pxf: 0 cells exported from SRC to DST, replacement declined, 0 warnings\n"},
      {"", "Continue (y or n)? (n) ", 0, "pxf: 0 cells exported from SRC to DST, replacement declined, 0 warnings\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    std::filesystem::remove_all(dir / "DST");
    std::filesystem::create_directories(dir / "DST");
    const testkit::RunResult r = RunTool(dir.path(), {"{", "SRC", "DST"}, c.input);
    EXPECT_EQ(r.exitStatus, c.status) << r.err;
    const auto shot = ShotWithRow19(r.out, "All Destination Cells will be Replaced");
    ASSERT_TRUE(shot) << r.out;
    EXPECT_NE((*shot)[18].find(c.row19), std::string::npos) << (*shot)[18];
    EXPECT_EQ(r.err, c.err);
  }
}

TEST_F(BatchRun, EveryMessageGoesToStandardErrorUnderTheProgramsName) {
  struct Case {
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string err;
  };
  const Case cases[] = {
      // A path error names the path, which the screen text cannot.
      {{"{", "NOSUCH", "DST"}, "", 1,
       "pxf: Path is Incorrect ... Conversion Aborted! (NOSUCH\\: no such directory)\n"
       "pxf: failed, 0 cells exported from NOSUCH to DST, 1 warning\n"},
      {{"{", "SRC", "NOSUCH"}, "y\n", 1,
       "pxf: Path is Incorrect ... Conversion Aborted! (NOSUCH\\TOP.PXF)\n"
       "pxf: failed, 0 cells exported from SRC to NOSUCH, 1 warning\n"},
      {{"{", "SRC", "DST", "NOPE"}, "y\n", 1,
       "pxf: NOPE is Missing from CELLS.DBD ... PXF can't be Made!\n"
       "pxf: 0 cells exported from SRC to DST, some cells asked for left out, 1 warning\n"},
      {{"{", "SRC", "DST", "C", "NOPE"}, "n\n", 1,
       "pxf: NOPE is Missing from CELLS.DBD ... PXF can't be Made!\n"
       "pxf: 1 cell exported from SRC to DST, some cells asked for left out, 1 warning\n"},
      {{"}", "DST", "SRC", "A"}, "", 1,
       "pxf: DST\\A.PXF is Missing!\n"
       "pxf: Major Error Occurred ... Conversion Aborted!\n"
       "pxf: failed, 0 cells imported from DST to SRC, 2 warnings\n"},
      // A folder that is no drawing yet: the templates to copy follow the summary.
      {{"}", "SRC", "DST"}, "y\n", 1,
       "pxf: DST\\FORM.DBD is Missing!\n"
       "pxf: failed, 0 cells imported from SRC to DST, 1 warning\n"
       "pxf: to start a new drawing, copy " + platform::TemplatePath("FORM.DBD") + " and " +
           platform::TemplatePath("CONSTS.DBD") + " into DST\\\n"},
      // The usage follows the summary.
      {{"{"}, "", 2,
       "pxf: help shown for an incomplete command line, 0 warnings\n"
       "Usage: pxf { SOURCE DEST [CELL ...]   drawing SOURCE to PXF files in DEST\n"
       "       pxf } SOURCE DEST [CELL ...]   PXF files in SOURCE into drawing DEST\n"
       "       pxf --help | --version\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.size() > 1 ? c.args[1] + " " + c.args.back() : c.args[0]);
    const testkit::RunResult r = RunTool(dir.path(), c.args, c.input);
    EXPECT_EQ(r.exitStatus, c.status);
    EXPECT_EQ(r.err, c.err);
  }
}

// A signal while a question waits is never an answer: the run ends as Esc
// ends it, status 1, and the "y" typed afterwards is not taken either.
// Only ten cells can be named: the first ten are converted, the others named
// in a message on the screen and standard error, and the run fails.
TEST_F(BatchRun, NamesPastTheTenthAreNamedNotConverted) {
  // The PXF files an import reads.
  std::filesystem::create_directories(dir / "PXF");
  ASSERT_EQ(RunTool(dir.path(), {"{", "SRC", "PXF"}, "y\n").exitStatus, 0);
  const std::vector<std::string> ten = {"TOP", "A", "B", "C", "TOP", "A", "B", "C", "TOP", "A"};
  struct Case {
    const char* what;
    std::vector<std::string> words;
    std::string files;  // what the destination holds after the run
  } cases[] = {
      {"export", {"{", "SRC", "DST"}, "A.PXF B.PXF C.PXF TOP.PXF"},
      {"import", {"}", "PXF", "DST"}, "A.BPV A.CEL B.BPV C.BPV CELLS.DBD FORM.DBD TOP.BPV TOP.CEL"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir / "DST");
    std::filesystem::create_directories(dir / "DST");
    if (c.words[0] == "}") testkit::WriteBytes(dir / "DST/FORM.DBD", testkit::ReadBytes(dir / "SRC/FORM.DBD"));
    c.words.insert(c.words.end(), ten.begin(), ten.end());
    c.words.push_back("CELL11");
    c.words.push_back("CELL12");
    const testkit::RunResult r = RunTool(dir.path(), c.words, "n\n");
    EXPECT_EQ(r.exitStatus, 1);
    const std::string message = "CELL11 CELL12 not Processed ... Only 10 Cells can be Named!";
    EXPECT_EQ(r.err.rfind("pxf: " + message + "\n", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(", some cells asked for left out, "), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("│ " + message + " │"), std::string::npos) << r.out;
    EXPECT_EQ(testkit::ListFolder(dir / "DST"), c.files);
  }
}

TEST_F(BatchRun, ASignalWhileAQuestionWaitsEndsTheRunAsEscDoes) {
  // The replace question of a whole export, the lesser-cells question of a
  // named one.
  const std::vector<std::string> cases[] = {{"{", "SRC", "DST"}, {"{", "SRC", "DST", "TOP"}};
  for (int sig : {SIGINT, SIGTERM}) {
    for (const std::vector<std::string>& args : cases) {
      SCOPED_TRACE(std::to_string(sig) + " " + args.back());
      std::filesystem::remove_all(dir / "DST");
      std::filesystem::create_directories(dir / "DST");
      testkit::SignalAtQuestion how;
      how.cwd = dir.path();
      how.env["SOURCE_DATE_EPOCH"] = kEpoch;
      how.signal = sig;
      const testkit::SignalledRun r = testkit::RunWithSignalAtQuestion(DRAV_TOOL_PATH, args, how);
      ASSERT_TRUE(r.signalled) << r.out << r.err;
      EXPECT_EQ(r.exitStatus, 1) << r.err;
      EXPECT_EQ(r.signal, 0);
      EXPECT_EQ(testkit::ListFolder(dir / "DST"), "");
      EXPECT_NE(LastScreen(r).find("Aborted ... Conversion may be Incomplete!"), std::string::npos) << r.out;
      EXPECT_NE(LastScreen(r).find("Paused ... Hit any Key to Exit"), std::string::npos) << r.out;
      EXPECT_EQ(r.err, "pxf: aborted, 0 cells exported from SRC to DST, 0 warnings\n");
    }
  }
}

TEST_F(BatchRun, ASignalAtTheImportQuestionLeavesTheDrawingAsItWas) {
  ASSERT_EQ(RunTool(dir.path(), {"{", "SRC", "DST"}, "y\n").exitStatus, 0);
  const std::string before = FolderState("SRC");
  testkit::SignalAtQuestion how;
  how.cwd = dir.path();
  how.env["SOURCE_DATE_EPOCH"] = kEpoch;
  const testkit::SignalledRun r = testkit::RunWithSignalAtQuestion(DRAV_TOOL_PATH, {"}", "DST", "SRC"}, how);
  ASSERT_TRUE(r.signalled);
  EXPECT_EQ(r.exitStatus, 1) << r.err;
  EXPECT_EQ(FolderState("SRC"), before);
  EXPECT_EQ(r.err, "pxf: aborted, 0 cells imported from DST to SRC, 0 warnings\n");
}

// A screen log that cannot be written ends the run as an abort: nothing is
// left half-written, one line says why, status 1; a reader that went away
// does not kill the program with SIGPIPE.
TEST_F(BatchRun, AScreenLogThatCannotBeWrittenEndsTheRunAsAnAbort) {
  ASSERT_EQ(RunTool(dir.path(), {"{", "SRC", "DST"}, "y\n").exitStatus, 0);
  const std::string exported = FolderState("DST");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string folder;  // the folder the job would change
    std::string why;
  };
  const Case cases[] = {
      {"full device, export", {"{", "SRC", "DST"}, "DST", "No space left on device"},
      {"reader gone, export", {"{", "SRC", "DST"}, "DST", "Broken pipe"},
      {"full device, import", {"}", "DST", "SRC", "TOP"}, "SRC", "No space left on device"},
      {"reader gone, import", {"}", "DST", "SRC", "TOP"}, "SRC", "Broken pipe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = FolderState(c.folder);
    testkit::RunOptions o;
    o.cwd = dir.path();
    o.input = "y\n";
    o.env["SOURCE_DATE_EPOCH"] = kEpoch;
    if (c.why == "Broken pipe") {
      o.stdoutReaderGone = true;
    } else {
      o.stdoutPath = "/dev/full";
    }
    const testkit::RunResult r = testkit::RunProgram(DRAV_TOOL_PATH, c.args, o);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(FolderState(c.folder), before);
    const std::string exporting = c.args[0] == "{" ? "exported from SRC to DST" : "imported from DST to SRC";
    EXPECT_EQ(r.err, "pxf: the screen log on standard output could not be written (" + c.why +
                         ")\npxf: aborted, 0 cells " + exporting + ", 0 warnings\n");
  }
  EXPECT_EQ(FolderState("DST"), exported);
}

TEST(PlainHelp, HelpAndVersionArePlainTextWithoutAScreen) {
  testkit::TempDir dir;
  struct Case {
    std::vector<std::string> args;
    std::string start;
  };
  const Case cases[] = {
      {{"--help"}, "Usage: pxf { SOURCE DEST [CELL ...]"},
      {{"--version"}, "pxf (DRAV utilities) 3.5\n"},
      {{"--help", "{", "A", "B"}, "Usage: pxf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const testkit::RunResult r = RunTool(dir.path(), c.args);
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.out.rfind(c.start, 0), 0u) << r.out;
    EXPECT_EQ(r.out.find("\x1b"), std::string::npos);
    EXPECT_EQ(r.out.find("***"), std::string::npos);  // no banner, no screen
    EXPECT_EQ(r.err, "");
  }
  const std::string help = RunTool(dir.path(), {"--help"}).out;
  for (const char* part : {"Exit status:", "  2  the command line was unusable", "SOURCE_DATE_EPOCH", "pxf(1)"}) {
    EXPECT_NE(help.find(part), std::string::npos) << part;
  }
  // Read on an 80-column terminal: no line may wrap there.
  std::size_t start = 0;
  for (std::size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1) {
    EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
  }
}

}  // namespace
}  // namespace pxf
