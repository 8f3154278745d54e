#pragma once
// How the drawing lands on the paper: the plot area in plotter steps, the
// window of the drawing that fills it, the scale, the quarter turn and the
// style numbers of the line and fill instructions. Computed once per run, in
// three calls because the operator may be asked between them:
//
//   PlotSetup s;
//   SetupProblem p = BeginPlotSetup(input, s);       // area, paper width
//   if (p == kNone && !s.unitsKnown) SetPaperWidthPhys(s, answer);   // "What is That Width ..."
//   if (p == kNone) p = ComputeMaxScales(input, s);   // maxScaleNormal / maxScaleRotated
//   ... interactive: show them, ask "New Scale" and "Rotate 90 deg." ...
//   if (p == kNone) p = FinishPlotSetup(input, rotate, newScaleAnswer, s);
//
// Any problem other than kNone refuses the plot before anything is sent;
// SetupProblemMessage (messages.h) gives the text to show.
#include <cstdint>
#include <string>
#include <string_view>

namespace plotgl {

struct PlotSetupInput {
  // From the plot configuration.
  float stepInches = 0.00098f;
  float areaLeft = 0.5f, areaBottom = 0.5f, areaRight = 10.0f, areaTop = 7.5f;
  float dashSpacing = 0.1f, fillSpacing = 0.1f;
  // From the drawing constants.
  float unitsPerPhysical = 1.0f;
  std::string unitName = "mil";
  // The extent to plot, in physical units.
  float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
};

enum class SetupProblem {
  kNone,
  kZeroStep,     // stepInches is 0: the area cannot be given in steps
  kEmptyArea,    // plot area of no width or height (or right/top not beyond left/bottom)
  kZeroWidth,    // the paper width answered in unknown units is not above 0
  kEmptyExtent,  // the drawing extent has no width or no height
  kBadScale,     // New Scale not above 0
};

// The message shown when the plot is refused.

struct PlotSetup {
  std::int16_t areaSteps[4] = {0, 0, 0, 0};  // left, bottom, right, top
  float areaWidthInches = 0;                 // wi, shown with the unknown-units question
  bool unitsKnown = false;                   // unit name "um" or "mil"
  float paperWidthPhys = 0;                  // W
  float aspect = 0;                          // A
  float maxScaleNormal = 0, windowNormalW = 0, windowNormalH = 0;
  float maxScaleRotated = 0, windowRotatedW = 0, windowRotatedH = 0;
  bool rotate = false;
  float maxScale = 0, windowW = 0, windowH = 0;
  float windowDiagonal = 0;
  float scale = 0;
  float zoom = 0;
  // The window in DRAV units (WL, WR, WB, WT).
  float windowLeft = 0, windowRight = 0, windowBottom = 0, windowTop = 0;
  float scaleBox[4] = {0, 0, 0, 0};  // xmin, xmax, ymin, ymax, whole numbers
  // The spacings after their minimum of 0.05 inch; the run's configuration
  // takes them over (they are not stored).
  float dashSpacing = 0, fillSpacing = 0;
  float dashPercent = 0, fillSpacingUnits = 0, fillDashPercent = 0;
};

// Steps 1 and 2: areaSteps, areaWidthInches, aspect, unitsKnown and, for
// known units, paperWidthPhys.
SetupProblem BeginPlotSetup(const PlotSetupInput& in, PlotSetup& s);
// The operator's answer for unknown units becomes W.
void SetPaperWidthPhys(PlotSetup& s, float width);
// Step 4: the largest scales with and without the quarter turn.
SetupProblem ComputeMaxScales(const PlotSetupInput& in, PlotSetup& s);
// Steps 6 to 10. newScaleAnswer empty: the largest scale to 7 digits.
SetupProblem FinishPlotSetup(const PlotSetupInput& in, bool rotate, std::string_view newScaleAnswer,
                             PlotSetup& s);

}  // namespace plotgl
