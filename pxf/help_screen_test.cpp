/*
 * Runs the tool on four argument lists it cannot act on and compares the screens it leaves with
 * the rows HelpScreenLines() returns, so a screen drawn out of step with its text fails here.
 */
#include "pxf/help_screen.h"

#include <gtest/gtest.h>

#include "pxf/pxf_test_support.h"

namespace pxf {
namespace {

using namespace pxf::testing;

TEST(HelpScreens, AnUnusableCommandLineShowsFourScreensAndExitsWithTwo) {
  testkit::TempDir dir;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"{", "."}, {"x", ".", "."}, {"{{", ".", "."}}) {
    const testkit::RunResult r = RunTool(dir.path(), args);
    EXPECT_EQ(r.exitStatus, 2) << args.size();
    // The count is asserted because the checks below index shots[0] to shots[4].
    const auto shots = testkit::SplitSnapshots(r.out);
    // One snapshot at each screen's wait, one at the end (cleared).
    ASSERT_EQ(shots.size(), 5u) << r.out;
    EXPECT_EQ(shots[0][0], "             *** Transportable DRAV Cell Converter  Version 3.5 ***");
    EXPECT_EQ(shots[0][1], "");
    EXPECT_EQ(shots[0][2], "");
    EXPECT_EQ(shots[0][3], "  This program converts cells between Internal form and PXF form. It converts");
    EXPECT_EQ(shots[1][0], "  When converting to PXF:");
    EXPECT_EQ(shots[2][0], "  When converting from PXF:");
    for (int s = 0; s < 4; ++s) {
      const auto& lines = HelpScreenLines()[static_cast<std::size_t>(s)];
      // Screen 1 carries the title and two blank rows above its body, so the body starts at row 3
      // there and at row 0 on the others. The prompt is expected right below it: a 10-line body
      // puts it on row 13 of screen 1.
      const int top = s == 0 ? 3 : 0;
      const std::string prompt = s == 3 ? "  Paused ... Hit any key to Exit" : "  Paused ... Hit any key to Continue";
      EXPECT_EQ(shots[static_cast<std::size_t>(s)][static_cast<std::size_t>(top) + lines.size()], prompt) << s;
      for (const std::string& line : lines) EXPECT_LE(line.size(), 80u);
    }
    EXPECT_NE(r.out.find("      pxf direction sourcepath destpath cellname1 ...cellnameN"), std::string::npos);
    EXPECT_NE(r.out.find("      for to and from PXF respectivly."), std::string::npos);
    for (const auto& line : shots[4]) EXPECT_EQ(line, "");
  }
}

}  // namespace
}  // namespace pxf
