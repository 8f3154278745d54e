/*
 * Takes drawing extents through the three setup calls and compares the results with worked
 * numbers, mostly for 1000 by 500 mils on the default plot area of 9.5 by 7 inches. MilCell builds
 * the input and SetUpPlot makes the calls in their required order, each reading what the one
 * before left in the PlotSetup. Tests that stop part way or expect a refusal make the calls
 * themselves.
 */
#include "plotgl/plot_setup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "plotgl/hpgl_encoder.h"
#include "plotgl/messages.h"

namespace plotgl {
namespace {

// Values are compared in the 7-digit printed form the plot and the screens use.
std::string T(float v) { return NumberText(v); }

// With one unit per mil, window edges and scaling box come out in the same numbers as the extent.
PlotSetupInput MilCell(float xmin, float xmax, float ymin, float ymax) {
  PlotSetupInput in;  // the default plot area and step
  in.unitName = "mil";
  in.unitsPerPhysical = 1;
  in.xmin = xmin;
  in.xmax = xmax;
  in.ymin = ymin;
  in.ymax = ymax;
  return in;
}

// An empty newScale takes the largest scale. A refused step is reported but does not stop the
// later ones, so the first failure shown is the one to look at.
PlotSetup SetUpPlot(const PlotSetupInput& in, bool rotate, const std::string& newScale) {
  PlotSetup s;
  EXPECT_EQ(BeginPlotSetup(in, s), SetupProblem::kNone);
  EXPECT_EQ(ComputeMaxScales(in, s), SetupProblem::kNone);
  EXPECT_EQ(FinishPlotSetup(in, rotate, newScale, s), SetupProblem::kNone);
  return s;
}

TEST(PlotSetup, DefaultAreaInStepsAndPaper) {
  PlotSetup s;
  ASSERT_EQ(BeginPlotSetup(MilCell(0, 1000, 0, 500), s), SetupProblem::kNone);
  // 0.5 / 0.00098 is 510.2 and 10 / 0.00098 is 10204.08, each rounded to the nearest step.
  EXPECT_EQ(s.areaSteps[0], 510);
  EXPECT_EQ(s.areaSteps[1], 510);
  EXPECT_EQ(s.areaSteps[2], 10204);
  EXPECT_EQ(s.areaSteps[3], 7653);
  EXPECT_EQ(T(s.areaWidthInches), "9.5");
  // The aspect is height over width of the plot area, 7 / 9.5.
  EXPECT_EQ(T(s.aspect), ".7368421");
  EXPECT_TRUE(s.unitsKnown);
  EXPECT_EQ(T(s.paperWidthPhys), "9500");
}

TEST(PlotSetup, AreaEdgesBeyondTheStepRangeSaturate) {
  PlotSetupInput in = MilCell(0, 1000, 0, 500);
  in.areaLeft = -40;  // -40816 steps
  in.areaRight = 40;
  PlotSetup s;
  // An edge out of range is no refusal: the width is still 80 inches, and only the step numbers
  // are held to 16 bits.
  ASSERT_EQ(BeginPlotSetup(in, s), SetupProblem::kNone);
  EXPECT_EQ(s.areaSteps[0], -32768);
  EXPECT_EQ(s.areaSteps[2], 32767);
}

TEST(PlotSetup, KnownUnitNamesInAnyCase) {
  // CONSTS.DBD written by hand or by other systems holds "UM" or "Mil".
  const struct {
    const char* unit;
    bool known;
    const char* width;
  } cases[] = {
      {"um", true, "241300"}, {"UM", true, "241300"}, {"Um", true, "241300"}, {"mil", true, "9500"},
      {"MIL", true, "9500"},  {"mm", false, "0"},     {"", false, "0"},       {"umm", false, "0"},
  };
  for (const auto& c : cases) {
    PlotSetupInput in = MilCell(0, 1000, 0, 500);
    in.unitName = c.unit;
    PlotSetup s;
    // An unknown unit also returns kNone, with a width of 0, so that the caller can ask for it.
    // For "um" the width is 9500 mils x 25.4 = 241300.
    ASSERT_EQ(BeginPlotSetup(in, s), SetupProblem::kNone) << c.unit;
    EXPECT_EQ(s.unitsKnown, c.known) << c.unit;
    EXPECT_EQ(T(s.paperWidthPhys), c.width) << c.unit;
  }
}

TEST(PlotSetup, MaximumScalesAndWindows) {
  // Upright, the width allows 9500 / 1000 = 9.5 and the height 7000 / 500 = 14; the smaller wins.
  // Turned, it is the smaller of 9500 / 500 = 19 and 7000 / 1000 = 7, and the window height
  // becomes 1000 / .7368421 = 1357.143.
  const PlotSetup s = SetUpPlot(MilCell(0, 1000, 0, 500), false, "");
  EXPECT_EQ(T(s.maxScaleNormal), "9.5");
  EXPECT_EQ(T(s.windowNormalW), "1000");
  EXPECT_EQ(T(s.windowNormalH), "736.8421");
  EXPECT_EQ(T(s.maxScaleRotated), "7");
  EXPECT_EQ(T(s.windowRotatedW), "1000");
  EXPECT_EQ(T(s.windowRotatedH), "1357.143");
  EXPECT_EQ(T(s.scale), "9.5");
  EXPECT_EQ(T(s.zoom), "1");
  EXPECT_EQ(T(s.windowLeft), "0");
  EXPECT_EQ(T(s.windowRight), "1000");
  // Half the window height, 368.421, is taken off and added to the centre 250. The subtraction
  // costs single-precision digits, hence a tolerance instead of the printed form.
  EXPECT_NEAR(s.windowBottom, -118.4211f, 1e-3f);
  EXPECT_NEAR(s.windowTop, 618.4211f, 1e-3f);
  EXPECT_EQ(T(s.scaleBox[0]), "0");
  EXPECT_EQ(T(s.scaleBox[1]), "1000");
  // The box edges are rounded down, not towards zero: -118.42 gives -119, and 618.42 gives 618.
  EXPECT_EQ(T(s.scaleBox[2]), "-119");
  EXPECT_EQ(T(s.scaleBox[3]), "618");
}

TEST(PlotSetup, HalfTheScaleDoublesTheWindowAroundItsCentre) {
  const PlotSetup s = SetUpPlot(MilCell(0, 1000, 0, 500), false, "4.75");
  // The zoom is largest scale over chosen scale, 9.5 / 4.75.
  EXPECT_EQ(T(s.zoom), "2");
  EXPECT_EQ(T(s.windowRight - s.windowLeft), "2000");
  EXPECT_EQ(T(s.windowTop - s.windowBottom), "1473.684");
  EXPECT_EQ(T((s.windowLeft + s.windowRight) / 2), "500");
  EXPECT_EQ(T((s.windowBottom + s.windowTop) / 2), "250");
}

TEST(PlotSetup, TurnedScalingBoxIsTheQuarterTurnOfTheWindow) {
  // The extent's x runs along the paper's height: the window is the extent itself.
  const PlotSetup s = SetUpPlot(MilCell(-10.5f, 10.5f, -1, 1), true, "");
  EXPECT_TRUE(s.rotate);
  EXPECT_EQ(T(s.windowLeft), "-10.5");
  EXPECT_EQ(s.scaleBox[0], std::floor(s.windowBottom));
  EXPECT_EQ(s.scaleBox[1], std::floor(s.windowTop));
  EXPECT_EQ(s.scaleBox[2], std::floor(-s.windowRight));
  // The last edge is the negated left edge, 10.5, rounded down. Extents ending in a half make a
  // wrong rounding or a missing sign visible.
  EXPECT_EQ(s.scaleBox[3], 10);
}

TEST(PlotSetup, StyleNumbers) {
  struct Case {
    float dashSpacing, fillSpacing;
    const char *dashPercent, *fillSpacingUnits;
    float fillDashPercent;
    const char* dashKept;
  } cases[] = {
      {0.1f, 0.1f, ".8474272", "10.52632", .8474272f, ".1"},
      {0.01f, 0.01f, ".4237136", "5.263158", .4237136f, ".05"},  // raised to the minimum
      {0.5f, 0.25f, "4.237136", "26.31579", 2.118568f, ".5"},
  };
  for (const Case& c : cases) {
    PlotSetupInput in = MilCell(0, 1000, 0, 500);
    in.dashSpacing = c.dashSpacing;
    in.fillSpacing = c.fillSpacing;
    const PlotSetup s = SetUpPlot(in, false, "");
    // The dash is a percentage of the plot area's diagonal, sqrt(9.5 x 9.5 + 7 x 7) = 11.80042
    // inches: .1 x 100 / 11.80042 = .8474272. The fill spacing is in drawing units: .1 inch x 1000
    // / 9.5 = 10.52632.
    EXPECT_EQ(T(s.dashPercent), c.dashPercent) << c.dashSpacing;
    EXPECT_EQ(T(s.fillSpacingUnits), c.fillSpacingUnits) << c.fillSpacing;
    // A hatch line repeats its pattern once per hatch spacing.
    EXPECT_NEAR(s.fillDashPercent, c.fillDashPercent, 1e-6f) << c.fillSpacing;
    EXPECT_EQ(T(s.dashSpacing), c.dashKept);
  }
}

TEST(PlotSetup, UnknownUnitsWaitForTheOperatorsWidth) {
  PlotSetupInput in = MilCell(0, 1000, 0, 500);
  in.unitName = "mm";
  PlotSetup s;
  ASSERT_EQ(BeginPlotSetup(in, s), SetupProblem::kNone);
  EXPECT_FALSE(s.unitsKnown);
  // Until a width is given it is 0, and going on without the answer is refused.
  EXPECT_EQ(ComputeMaxScales(in, s), SetupProblem::kZeroWidth);
  SetPaperWidthPhys(s, 241.3f);
  ASSERT_EQ(ComputeMaxScales(in, s), SetupProblem::kNone);
  // 241.3 / 1000; the height would allow about .356, so the width decides.
  EXPECT_EQ(T(s.maxScaleNormal), ".2413");
}

TEST(PlotSetup, SetupsWithNoSoundAnswerAreRefused) {
  struct Case {
    const char* what;
    PlotSetupInput in;
    const char* newScale;
    SetupProblem problem;
  };
  PlotSetupInput zeroStep = MilCell(0, 1000, 0, 500);
  zeroStep.stepInches = 0;
  PlotSetupInput zeroArea = MilCell(0, 1000, 0, 500);
  zeroArea.areaRight = zeroArea.areaLeft;
  PlotSetupInput flatArea = MilCell(0, 1000, 0, 500);
  flatArea.areaTop = flatArea.areaBottom;
  PlotSetupInput zeroUnits = MilCell(0, 1000, 0, 500);
  zeroUnits.unitsPerPhysical = 0;
  const Case cases[] = {
      {"step 0", zeroStep, "", SetupProblem::kZeroStep},
      {"area of zero width", zeroArea, "", SetupProblem::kEmptyArea},
      {"area of zero height", flatArea, "", SetupProblem::kEmptyArea},
      {"extent of zero width", MilCell(5, 5, 0, 500), "", SetupProblem::kEmptyExtent},
      {"extent of zero height", MilCell(0, 1000, 7, 7), "", SetupProblem::kEmptyExtent},
      {"no units per physical unit", zeroUnits, "", SetupProblem::kEmptyExtent},
      {"New Scale 0", MilCell(0, 1000, 0, 500), "0", SetupProblem::kBadScale},
      {"New Scale not a number", MilCell(0, 1000, 0, 500), "X", SetupProblem::kBadScale},
      {"New Scale below 0", MilCell(0, 1000, 0, 500), "-2", SetupProblem::kBadScale},
  };
  for (const Case& c : cases) {
    PlotSetup s;
    SetupProblem p = BeginPlotSetup(c.in, s);
    // A later call is made only after kNone, so p keeps the first problem met and no step works on
    // half-filled results.
    if (p == SetupProblem::kNone) p = ComputeMaxScales(c.in, s);
    if (p == SetupProblem::kNone) p = FinishPlotSetup(c.in, false, c.newScale, s);
    EXPECT_EQ(p, c.problem) << c.what;
    EXPECT_FALSE(SetupProblemMessage(p).empty()) << c.what;
    EXPECT_EQ(SetupProblemMessage(p).back(), '!') << c.what;
  }
}

}  // namespace
}  // namespace plotgl
