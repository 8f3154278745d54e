#include "plotgl/plot_setup.h"

#include <cmath>

#include "platform/number_form.h"
#include "platform/text_case.h"

namespace plotgl {
namespace {

std::int16_t ToSteps(float inches, float stepInches) {
  const float v = inches / stepInches;
  if (v > 32767.0f) return 32767;
  if (v < -32768.0f) return -32768;
  return static_cast<std::int16_t>(platform::RoundHalfEven(v));
}

bool Positive(float v) { return std::isfinite(v) && v > 0; }

}  // namespace

SetupProblem BeginPlotSetup(const PlotSetupInput& in, PlotSetup& s) {
  if (in.stepInches == 0 || !std::isfinite(in.stepInches)) return SetupProblem::kZeroStep;
  const float wi = in.areaRight - in.areaLeft;
  const float hi = in.areaTop - in.areaBottom;
  // An area whose right or top edge is not beyond its left or bottom edge
  // would divide by zero or plot mirrored; the dialogue calls it illegal too.
  if (!Positive(wi) || !Positive(hi)) return SetupProblem::kEmptyArea;
  s.areaSteps[0] = ToSteps(in.areaLeft, in.stepInches);
  s.areaSteps[1] = ToSteps(in.areaBottom, in.stepInches);
  s.areaSteps[2] = ToSteps(in.areaRight, in.stepInches);
  s.areaSteps[3] = ToSteps(in.areaTop, in.stepInches);
  s.areaWidthInches = wi;
  const float widthMils = wi * 1000.0f;
  const float heightMils = hi * 1000.0f;
  s.aspect = heightMils / widthMils;
  const float widthMicrons = widthMils * 25.4f;
  // CONSTS.DBD may hold "UM" or "Mil": the other tools read the unit name
  // without regard to case, and so does the plotter.
  const std::string unit = platform::LowerCase(in.unitName);
  s.unitsKnown = unit == "um" || unit == "mil";
  s.paperWidthPhys = unit == "um" ? widthMicrons : unit == "mil" ? widthMils : 0.0f;
  return SetupProblem::kNone;
}

void SetPaperWidthPhys(PlotSetup& s, float width) { s.paperWidthPhys = width; }

SetupProblem ComputeMaxScales(const PlotSetupInput& in, PlotSetup& s) {
  if (!Positive(s.paperWidthPhys)) return SetupProblem::kZeroWidth;
  const float dw = std::fabs(in.xmax - in.xmin);
  const float dh = std::fabs(in.ymax - in.ymin);
  if (!Positive(dw) || !Positive(dh) || !Positive(in.unitsPerPhysical)) return SetupProblem::kEmptyExtent;
  const float w = s.paperWidthPhys;
  const float a = s.aspect;
  const float sx = w / dw;
  const float sy = a * w / dh;
  if (sx < sy) {
    s.maxScaleNormal = sx;
    s.windowNormalW = dw;
    s.windowNormalH = dw * a;
  } else {
    s.maxScaleNormal = sy;
    s.windowNormalH = dh;
    s.windowNormalW = dh / a;
  }
  const float rx = w / dh;
  const float ry = a * w / dw;
  if (rx < ry) {
    s.maxScaleRotated = rx;
    s.windowRotatedH = dh;
    s.windowRotatedW = dh * a;
  } else {
    s.maxScaleRotated = ry;
    s.windowRotatedW = dw;
    s.windowRotatedH = dw / a;
  }
  return SetupProblem::kNone;
}

SetupProblem FinishPlotSetup(const PlotSetupInput& in, bool rotate, std::string_view newScaleAnswer,
                             PlotSetup& s) {
  s.rotate = rotate;
  s.maxScale = rotate ? s.maxScaleRotated : s.maxScaleNormal;
  s.windowW = rotate ? s.windowRotatedW : s.windowNormalW;
  s.windowH = rotate ? s.windowRotatedH : s.windowNormalH;
  s.windowDiagonal = std::sqrt(s.windowW * s.windowW + s.windowH * s.windowH);

  // The largest scale goes through its printed form, as an answer would.
  const std::string answer =
      newScaleAnswer.empty() ? platform::NumberTextSingle(s.maxScale) : std::string(newScaleAnswer);
  s.scale = static_cast<float>(platform::ValueOfText(answer));
  // A scale of 0 divides by zero; a negative one flips the window, so that
  // culling drops every element and the plot would come out empty.
  if (!Positive(s.scale)) return SetupProblem::kBadScale;
  s.zoom = s.maxScale / s.scale;

  const float u = in.unitsPerPhysical;
  const float cx = (in.xmin + in.xmax) / 2;
  const float cy = (in.ymin + in.ymax) / 2;
  s.windowLeft = (cx - s.windowW * s.zoom / 2) * u;
  s.windowRight = (cx + s.windowW * s.zoom / 2) * u;
  s.windowTop = (cy + s.windowH * s.zoom / 2) * u;
  s.windowBottom = (cy - s.windowH * s.zoom / 2) * u;

  if (!rotate) {
    s.scaleBox[0] = std::floor(s.windowLeft);
    s.scaleBox[1] = std::floor(s.windowRight);
    s.scaleBox[2] = std::floor(s.windowBottom);
    s.scaleBox[3] = std::floor(s.windowTop);
  } else {
    s.scaleBox[0] = std::floor(s.windowBottom);
    s.scaleBox[1] = std::floor(s.windowTop);
    s.scaleBox[2] = std::floor(-s.windowRight);
    s.scaleBox[3] = std::floor(-s.windowLeft);
  }

  const float pw = in.areaRight - in.areaLeft;
  const float ph = in.areaTop - in.areaBottom;
  const float pd = std::sqrt(pw * pw + ph * ph);
  s.dashSpacing = in.dashSpacing < 0.05f ? 0.05f : in.dashSpacing;
  s.fillSpacing = in.fillSpacing < 0.05f ? 0.05f : in.fillSpacing;
  s.dashPercent = s.dashSpacing * 100 / pd;
  s.fillSpacingUnits = s.fillSpacing * s.windowW * u * s.zoom / pw;
  s.fillDashPercent = 100 / (s.windowDiagonal * u * s.zoom) * s.fillSpacingUnits;
  return SetupProblem::kNone;
}

}  // namespace plotgl
