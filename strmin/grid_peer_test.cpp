// Stream files on a 1 nm grid, written by KLayout and by gdspy: read at 4
// DRAV units per micrometre strmin says how many values it rounded and that
// 1000 keeps them; read at 1000, taken into a drawing by pxf and written
// back by strmout, they give KLayout's XOR nothing.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/testkit/peer_program.h"
#include "strmin/strmin_test_support.h"

#if defined(DRAV_STRMOUT_PATH) && defined(DRAV_PXF_PATH)

namespace {

using namespace strmin_test;

testkit::RunResult RunIn(const std::string& program, const std::vector<std::string>& args, const std::string& cwd,
                         const std::string& input = "") {
  testkit::RunOptions o;
  o.cwd = cwd;
  o.input = input;
  o.env["SOURCE_DATE_EPOCH"] = kEpoch;
  o.env["HOME"] = cwd;  // KLayout keeps its settings there
  o.timeoutSeconds = 300;
  return testkit::RunProgram(program, args, o);
}

std::string PeerScript(const std::string& name) { return std::string(DRAV_SOURCE_DIR) + "/tests/peers/" + name; }

// The library a peer writes into `file`; false (the test skipped or failed)
// when the peer is not there.
bool MakeLibrary(const std::string& peer, const std::string& klayout, const std::string& file,
                 const std::string& cwd) {
  testkit::RunResult made;
  if (peer == "klayout") {
    made = RunIn(klayout, {"-b", "-r", PeerScript("nanometre_klayout_library.py"), "-rd", "out=" + file}, cwd);
  } else {
    made = RunIn("/usr/bin/python3", {PeerScript("nanometre_gdspy_library.py"), file}, cwd);
    if (made.exitStatus != 0 && made.err.find("No module named 'gdspy'") != std::string::npos) {
      if (testkit::PeersRequired()) ADD_FAILURE() << "python3-gdspy is not installed";
      return false;
    }
  }
  EXPECT_EQ(made.exitStatus, 0) << made.err;
  return made.exitStatus == 0;
}

TEST(GridPeers, ANanometreGridReadAtTheUnitsSuggestedComesBackExactly) {
  const std::optional<std::string> klayout = testkit::FindOnPath("klayout");
  if (!klayout) {
    if (testkit::PeersRequired()) FAIL() << "klayout is not installed";
    GTEST_SKIP() << "klayout is not installed";
  }
  struct Case {
    const char* peer;
    const char* top;
    int cells;
  } cases[] = {{"klayout", "NTOP", 7}, {"gdspy", "GTOP", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.peer);
    testkit::TempDir work;
    if (!MakeLibrary(c.peer, *klayout, work / "lib.gds", work.path())) continue;
    StreamDir d(testkit::ReadBytes(work / "lib.gds"));

    // At 4 units per micrometre: rounded, and said so, with the units that
    // would keep every value.
    const testkit::RunResult coarse = RunStrmin(d.dir, {});
    EXPECT_EQ(coarse.exitStatus, 0) << coarse.err;
    EXPECT_NE(coarse.err.find(" Values Rounded ... Exact at 1000 DRAV Units per Unit! (read with 4 DRAV units per "
                              "physical unit)\n"),
              std::string::npos)
        << coarse.err;

    // At 1000: nothing rounded or limited.
    std::filesystem::create_directories(d.dir / "PXF1000");
    Answers fine;
    fine.dest = "PXF1000";
    fine.units = "1000";
    const testkit::RunResult read = RunStrmin(d.dir, fine);
    ASSERT_EQ(read.exitStatus, 0) << read.err;
    EXPECT_EQ(read.err.find("Rounded"), std::string::npos) << read.err;

    // Into a drawing of 1000 units per micrometre, and out again with the
    // standard units.
    const std::string form = "RANK=5\r\nBOX=200\r\nPATH=200\r\nVTX=2000\r\nCELL=200\r\n";
    std::filesystem::create_directories(d.dir / "BACK");
    testkit::WriteBytes(d.dir / "BACK/FORM.DBD", form);
    testkit::WriteBytes(d.dir / "BACK/CONSTS.DBD", "3.10\r\n 1000 \r\nUM\r\n");
    testkit::WriteBytes(d.dir / "FORM.DBD", form);
    const testkit::RunResult imported = RunIn(DRAV_PXF_PATH, {"}", "PXF1000", "BACK", c.top}, d.dir.path(), "n\n");
    ASSERT_EQ(imported.exitStatus, 0) << imported.err;
    const testkit::RunResult written =
        RunIn(DRAV_STRMOUT_PATH, {}, d.dir.path(), "lib\nBACK\nBACKOUT\n\n\n\n\n\nn\nn\n");
    ASSERT_EQ(written.exitStatus, 0) << written.err;
    EXPECT_EQ(written.err.find("Rounded"), std::string::npos) << written.err;

    const testkit::RunResult xor_ = RunIn(*klayout,
                                          {"-b", "-r", PeerScript("xor_layouts.py"), "-rd", "first=" + (d.dir / "IN.CSF"),
                                           "-rd", "second=" + (d.dir / "BACKOUT.CSF"), "-rd",
                                           "result=" + (d.dir / "xor.txt")},
                                          d.dir.path());
    ASSERT_EQ(xor_.exitStatus, 0) << xor_.err << xor_.out;
    EXPECT_EQ(testkit::ReadBytes(d.dir / "xor.txt"), "compared " + std::to_string(c.cells) + " cells\n");
  }
}

}  // namespace

#endif
