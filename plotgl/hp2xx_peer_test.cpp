// Peer check of the HP-GL the drawing parts write: hp2xx reads every kind of
// request, turned and not, without an ignored command or an unexpected event.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plotgl/hpgl_encoder.h"
#include "plotgl/path_outline.h"
#include "tests/testkit/peer_program.h"
#include "tests/testkit/run_program.h"
#include "tests/testkit/temp_dir.h"

namespace plotgl {
namespace {

// Writes each unit as one line, as the plot file does.
class LineSink : public CommandSink {
 public:
  // The inner += returns text_ itself, so the line end lands in the same string. SendRaw goes the
  // same way, so both kinds of output end their line alike.
  void SendCommand(std::string_view text) override { (text_ += text) += "\r\n"; }
  void SendRaw(std::string_view text) override { SendCommand(text); }
  std::string text_;
};

ElementStyle Style(int pen, char line, char fill) {
  ElementStyle s;
  s.pen = static_cast<std::int16_t>(pen);
  s.lineType = line;
  s.dashed = line != '-';
  s.filled = fill != '-';
  // R, L and V choose 45, -45 and 90 degrees; H falls through to 0 and so does '-', which is told
  // apart only by `filled` being false. Style(4, '6', 'H') is thus pen 4, dashed, filled at angle
  // 0.
  s.fillAngle = fill == 'R' ? 45.0f : fill == 'L' ? -45.0f : fill == 'V' ? 90.0f : 0.0f;
  return s;
}

// Every request kind, in a window of 0 to 1000 by 0 to 700 DRAV units.
std::string EveryRequest(bool rotate, bool aborted) {
  LineSink sink;
  HpglSettings settings;
  settings.rotate = rotate;
  const std::int16_t area[4] = {510, 510, 10204, 7653};
  for (int i = 0; i < 4; ++i) settings.areaSteps[i] = area[i];
  // The box reads low and high across, then low and high up. A quarter turn takes (x, y) to (y,
  // -x), so the window of 1000 by 700 becomes 0 to 700 across and -1000 to 0 up.
  if (rotate) {
    settings.scaleBox[0] = 0;
    settings.scaleBox[1] = 700;
    settings.scaleBox[2] = -1000;
    settings.scaleBox[3] = 0;
  } else {
    settings.scaleBox[1] = 1000;
    settings.scaleBox[3] = 700;
  }
  settings.dashPercent = 0.8474272f;
  settings.fillSpacingUnits = 12.5f;
  settings.fillDashPercent = 1.05f;
  HpglEncoder enc(sink, settings);
  enc.EmitPlotStart();
  enc.DrawElement({DrawMode::kRectangle, 10, 10, 200, 100}, Style(1, '-', '-'));
  enc.DrawElement({DrawMode::kRectangle, 220, 10, 400, 100}, Style(2, '2', '-'));
  enc.DrawElement({DrawMode::kRectangle, 420, 10, 600, 100}, Style(3, '-', 'R'));
  enc.DrawElement({DrawMode::kRectangle, 620, 10, 800, 100}, Style(4, '6', 'H'));
  enc.BeginPass();
  enc.DrawElement({DrawMode::kSegment, 10, 200, 300, 200}, Style(1, '-', '-'));
  // Starts where the segment before it ended, with the same pen, while the next one starts
  // elsewhere with another pen; both a joined and a separate line are covered.
  enc.DrawElement({DrawMode::kSegment, 300, 200, 300, 300}, Style(1, '-', '-'));
  enc.DrawElement({DrawMode::kSegment, 350, 200, 600, 300}, Style(5, '0', '-'));
  enc.SendCommand("PU;");
  enc.DrawElement({DrawMode::kPolygonStart, 10, 400, 100, 400}, Style(6, '-', 'V'));
  enc.DrawElement({DrawMode::kPolygonVertex, 100, 400, 100, 500}, Style(6, '-', 'V'));
  enc.DrawElement({DrawMode::kPolygonEnd, 100, 500, 10, 400}, Style(6, '-', 'V'));
  enc.DrawElement({DrawMode::kPolygonStart, 200, 400, 300, 400}, Style(7, '3', '-'));
  // Unlike the triangle before it, this polygon ends at (300, 500), away from its start at (200,
  // 400), and has no vertex request in between.
  enc.DrawElement({DrawMode::kPolygonEnd, 300, 400, 300, 500}, Style(7, '3', '-'));
  // One state serves all segments of both rounds, so the second round also shows that a finished
  // path does not disturb the next.
  OutlineState outline;
  outline.centreLine = true;
  for (bool poly : {false, true}) {
    outline.polyMode = poly;
    const OutlinePoint v[] = {{400, 400}, {600, 400}, {600, 600}, {450, 450}};
    const std::int16_t y = poly ? 0 : 100;
    // Four points make three segments. Each but the last also looks ahead to the point after its
    // end, so hasP3 is false at i = 2, where v[i + 2] would lie past the array.
    for (int i = 0; i < 3; ++i) {
      OutlineSegmentInput seg;
      // Subtracting 16-bit values yields an int, which braces refuse to narrow without the cast.
      // The shift puts the first path 100 units below the polygon one.
      seg.p1 = {v[i].x, static_cast<std::int16_t>(v[i].y - y)};
      seg.p2 = {v[i + 1].x, static_cast<std::int16_t>(v[i + 1].y - y)};
      seg.hasP3 = i < 2;
      if (seg.hasP3) seg.p3 = {v[i + 2].x, static_cast<std::int16_t>(v[i + 2].y - y)};
      seg.firstVertex = i == 0;
      seg.width = poly ? 30 : -30;
      OutlineSegment(outline, seg, Style(8, '-', poly ? 'L' : '-'), enc);
    }
  }
  // An abort inside a polygon leaves it closed.
  if (aborted) enc.DrawElement({DrawMode::kPolygonStart, 700, 400, 800, 400}, Style(1, '-', '-'));
  enc.EmitPlotEnd(aborted);
  return sink.text_;
}

TEST(Hp2xxPeer, ReadsEveryRequestKindWithoutComplaint) {
  const std::optional<std::string> hp2xx = testkit::FindOnPath("hp2xx");
  if (!hp2xx) {
    // FAIL and GTEST_SKIP both return from the test, so *hp2xx below is reached only when the
    // program was found.
    if (testkit::PeersRequired()) FAIL() << "hp2xx is not installed";
    GTEST_SKIP() << "hp2xx is not installed";
  }
  struct Case {
    const char* what;
    bool rotate, aborted;
  } cases[] = {{"not turned", false, false}, {"turned", true, false}, {"aborted in a polygon", false, true}};
  for (const Case& c : cases) {
    // A new directory for each case keeps a picture from an earlier case from passing for this
    // one.
    testkit::TempDir dir;
    testkit::WriteBytes(dir / "PLOT.PGL", EveryRequest(c.rotate, c.aborted));
    testkit::RunOptions options;
    options.cwd = dir.path();
    const testkit::RunResult run =
        testkit::RunProgram(*hp2xx, {"-m", "png", "-f", "PLOT.PNG", "PLOT.PGL"}, options);
    EXPECT_EQ(run.exitStatus, 0) << c.what << "\n" << run.err;
    // The exit status alone would not show a skipped command, so the counters hp2xx prints are
    // matched too, spacing included.
    EXPECT_NE(run.err.find("HPGL command(s) ignored: 0"), std::string::npos) << c.what << "\n" << run.err;
    EXPECT_NE(run.err.find("Unexpected event(s):  0"), std::string::npos) << c.what << "\n" << run.err;
    EXPECT_GT(testkit::ReadBytes(dir / "PLOT.PNG").size(), 100u) << c.what;
  }
}

}  // namespace
}  // namespace plotgl
