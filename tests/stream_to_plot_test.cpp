// The README's example "from a stream file to a plot", run as written, from
// an empty folder with nothing but the installed programs, templates and a
// stream file that KLayout wrote: strmin, pxf } without CELLS.REF, plotgl
// with the default configuration, hp2xx on the plot file, strmout back, and
// KLayout's XOR of the two stream files empty.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/testkit/peer_program.h"
#include "tests/testkit/run_program.h"
#include "tests/testkit/temp_dir.h"

namespace {

std::optional<std::string> Peer(const std::string& program) {
  std::optional<std::string> path = testkit::FindOnPath(program);
  if (!path && testkit::PeersRequired()) ADD_FAILURE() << program << " is not installed";
  return path;
}

// The first indented block below the README's heading of the example.
std::string ReadmeExample() {
  std::ifstream in(std::string(DRAV_SOURCE_DIR) + "/README.md");
  std::string line, script;
  bool inSection = false;
  while (std::getline(in, line)) {
    if (line.rfind("## ", 0) == 0) {
      if (inSection) break;
      inSection = line == "## From a stream file to a plot";
      continue;
    }
    if (!inSection) continue;
    if (line.rfind("    ", 0) == 0) {
      script += line.substr(4) + "\n";
    } else if (!script.empty()) {
      break;
    }
  }
  return script;
}

testkit::RunResult RunKLayout(const std::string& klayout, const std::string& script,
                              const std::vector<std::string>& defines, const std::string& cwd) {
  std::vector<std::string> args = {"-b", "-r", std::string(DRAV_SOURCE_DIR) + "/tests/peers/" + script};
  for (const std::string& d : defines) {
    args.push_back("-rd");
    args.push_back(d);
  }
  testkit::RunOptions o;
  o.cwd = cwd;
  o.timeoutSeconds = 300;
  o.env["HOME"] = cwd;  // KLayout keeps its settings there
  return testkit::RunProgram(klayout, args, o);
}

TEST(StreamToPlot, TheReadmeExampleRunsFromTheInstalledTree) {
  const std::optional<std::string> klayout = Peer("klayout");
  const std::optional<std::string> hp2xx = Peer("hp2xx");
  if (!klayout || !hp2xx) GTEST_SKIP() << "klayout and hp2xx are needed";
  const std::string script = ReadmeExample();
  ASSERT_NE(script.find("strmin"), std::string::npos) << "no example in README.md";

  // The build tree installed as a packager installs it.
  testkit::TempDir dir;
  const std::string root = dir / "root";
  testkit::RunOptions install;
  install.env["DESTDIR"] = root;
  install.timeoutSeconds = 300;
  const testkit::RunResult installed =
      testkit::RunProgram(DRAV_CMAKE_COMMAND, {"--install", DRAV_BINARY_DIR, "--prefix", "/usr"}, install);
  ASSERT_EQ(installed.exitStatus, 0) << installed.out << installed.err;

  const std::string work = dir / "work";
  std::filesystem::create_directory(work);
  const testkit::RunResult made = RunKLayout(*klayout, "klayout_ringo.py", {"out=ringo.gds"}, work);
  ASSERT_EQ(made.exitStatus, 0) << made.out << made.err;

  testkit::RunOptions o;
  o.cwd = work;
  o.timeoutSeconds = 300;
  o.env["PATH"] = root + "/usr/bin:" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
  o.env["SOURCE_DATE_EPOCH"] = "795184245";
  const testkit::RunResult ran = testkit::RunProgram("/bin/sh", {"-ec", script}, o);
  ASSERT_EQ(ran.exitStatus, 0) << script << ran.out << ran.err;

  // Every step says what it did; the import took the folder's PXF files.
  EXPECT_NE(ran.err.find("strmin: 3 PXF files made from ringo.gds in PXFIN\\"), std::string::npos) << ran.err;
  EXPECT_NE(ran.err.find("pxf: No CELLS.REF in PXFIN ... All PXF Files will be Imported"), std::string::npos);
  EXPECT_NE(ran.err.find("pxf: 3 cells imported from PXFIN to CHIP"), std::string::npos) << ran.err;
  EXPECT_NE(ran.err.find("plotgl: RINGO plotted into RINGO.PGL"), std::string::npos) << ran.err;
  EXPECT_NE(ran.err.find("strmout: 3 structures written to ../BACK.CSF"), std::string::npos) << ran.err;
  // hp2xx made a picture of the plot file.
  ASSERT_TRUE(std::filesystem::exists(work + "/ringo.png"));
  std::ifstream png(work + "/ringo.png", std::ios::binary);
  std::string magic(8, '\0');
  png.read(magic.data(), 8);
  EXPECT_EQ(magic, "\x89PNG\r\n\x1a\n");

  const testkit::RunResult xor_ = RunKLayout(*klayout, "klayout_xor.py", {"a=ringo.gds", "b=BACK.CSF"}, work);
  EXPECT_EQ(xor_.exitStatus, 0) << xor_.out << xor_.err;
  EXPECT_NE(xor_.out.find("XOR empty"), std::string::npos) << xor_.out;
}

}  // namespace
