// Peer checks: stream files written by KLayout and by gdspy import with the
// geometry KLayout reads from them, scaled to DRAV units.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "tests/testkit/peer_program.h"
#include "tests/testkit/strmin_test_support.h"

namespace {

using namespace strmin_test;

// Every PXF file of a folder as the dump the comparison script reads.
std::string DumpPxfFiles(const std::string& folder) {
  std::string dump;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  for (const auto& path : files) {
    if (path.extension() != ".PXF") continue;
    std::istringstream in(testkit::ReadBytes(path.string()));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    dump += "CELL " + path.stem().string() + "\n";
    auto numbers = [](const std::string& text) {
      std::istringstream words(text);
      std::vector<long> v;
      for (long n; words >> n;) v.push_back(n);
      return v;
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i] == "=B") {
        std::string rec = "B";
        for (long n : numbers(lines[++i])) rec += " " + std::to_string(n);
        dump += rec + "\n";
      } else if (lines[i] == "=P") {
        const std::vector<long> head = numbers(lines[++i]);
        std::string rec = "P " + std::to_string(head[0]) + " " + std::to_string(head[1]);
        long points = 0;
        while (points < head[2]) {
          const std::vector<long> pairs = numbers(lines[++i]);
          for (long n : pairs) rec += " " + std::to_string(n);
          points += static_cast<long>(pairs.size()) / 2;
        }
        dump += rec + "\n";
      } else if (lines[i] == "=C") {
        const std::string name = lines[++i];
        const std::vector<long> v = numbers(lines[++i]);
        dump += "C " + name + " " + std::to_string(v[0]) + " " + std::to_string(v[1]) + " " + std::to_string(v[2]) + "\n";
      } else if (lines[i] == "=H") {
        i += 9;
      }
    }
  }
  return dump;
}

std::optional<std::string> Peer(const std::string& program) {
  std::optional<std::string> path = testkit::FindOnPath(program);
  if (!path && testkit::PeersRequired()) ADD_FAILURE() << program << " is not installed";
  return path;
}

testkit::RunResult RunKLayout(const std::string& klayout, const std::string& script,
                              const std::vector<std::string>& defines, const testkit::TempDir& work) {
  std::vector<std::string> args = {"-b", "-r", std::string(DRAV_SOURCE_DIR) + "/tests/peers/" + script};
  for (const auto& d : defines) {
    args.push_back("-rd");
    args.push_back(d);
  }
  testkit::RunOptions o;
  o.cwd = work.path();
  o.timeoutSeconds = 300;
  o.env["HOME"] = work.path();  // KLayout keeps its settings there
  return testkit::RunProgram(klayout, args, o);
}

// Imports IN.CSF of `d` and has KLayout compare it with the PXF files.
void ImportAndCompare(const StreamDir& d, const std::string& klayout, int cells) {
  const auto run = RunStrmin(d.dir, {});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  testkit::WriteBytes(d.dir / "dump.txt", DumpPxfFiles(d.dir / "OUT"));
  const auto peer = RunKLayout(klayout, "strmin_compare.py",
                               {"gds=" + (d.dir / "IN.CSF"), "dump=" + (d.dir / "dump.txt"), "scale=250",
                                "result=" + (d.dir / "result.txt")},
                               d.dir);
  ASSERT_EQ(peer.exitStatus, 0) << peer.err << peer.out;
  EXPECT_EQ(testkit::ReadBytes(d.dir / "result.txt"), "checked " + std::to_string(cells) + " cells\n");
}

TEST(StreamPeers, KLayoutLibraryOfThreeHundredCells) {
  const auto klayout = Peer("klayout");
  if (!klayout) GTEST_SKIP() << "klayout is not installed";
  testkit::TempDir work;
  const auto made = RunKLayout(*klayout, "strmin_klayout_library.py", {"out=" + (work / "lib.gds"), "cells=300"}, work);
  ASSERT_EQ(made.exitStatus, 0) << made.err;
  StreamDir d(testkit::ReadBytes(work / "lib.gds"));
  ImportAndCompare(d, *klayout, 300);
}

TEST(StreamPeers, GdspyLibraryWithLabelsArraysAndMagnification) {
  const auto klayout = Peer("klayout");
  if (!klayout) GTEST_SKIP() << "klayout is not installed";
  testkit::TempDir work;
  testkit::RunOptions o;
  o.cwd = work.path();
  const auto made = testkit::RunProgram(
      "/usr/bin/python3", {std::string(DRAV_SOURCE_DIR) + "/tests/peers/strmin_gdspy_library.py", work / "lib.gds"}, o);
  if (made.exitStatus != 0 && made.err.find("No module named 'gdspy'") != std::string::npos) {
    if (testkit::PeersRequired()) FAIL() << "python3-gdspy is not installed";
    GTEST_SKIP() << "python3-gdspy is not installed";
  }
  ASSERT_EQ(made.exitStatus, 0) << made.err;
  StreamDir d(testkit::ReadBytes(work / "lib.gds"));
  ImportAndCompare(d, *klayout, 3);
}

}  // namespace
