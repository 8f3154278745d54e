/*
 * Pins down the exact HP-GL text that NumberText and HpglEncoder produce. The encoder tests hand a
 * CommandLog to the encoder as its sink, make the calls of a plot and compare the logged texts, in
 * some tests also whether each unit was sent raw. The helpers at the top supply settings, styles
 * and requests, so the numbers in the expected strings can be traced back to DefaultSettings. A
 * change to the order of units or to the number format shows up here as a differing line.
 */
#include "plotgl/hpgl_encoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plotgl {
namespace {

using Lines = std::vector<std::string>;

// The default configuration's numbers: plot area 0.5, 0.5, 10, 7.5 inches at
// 0.00098 inch a step, dash spacing 0.1 inch.
HpglSettings DefaultSettings() {
  HpglSettings s;
  // Inches divided by the step, rounded to whole steps: 0.5 / 0.00098 = 510.2 gives 510, 10 /
  // 0.00098 gives 10204 and 7.5 / 0.00098 gives 7653.
  s.areaSteps[0] = 510;
  s.areaSteps[1] = 510;
  s.areaSteps[2] = 10204;
  s.areaSteps[3] = 7653;
  s.scaleBox[0] = 0;
  s.scaleBox[1] = 1000;
  s.scaleBox[2] = -119;
  s.scaleBox[3] = 618;
  s.penVelocity = 20;
  // The 0.1 inch dash as a percentage of the plot area's diagonal: 9.5 by 7 inches has a diagonal
  // of about 11.8004 inches, and 10 / 11.8004 is about 0.84743.
  s.dashPercent = 0.8474272f;
  s.fillSpacingUnits = 12.5f;
  // Differs from dashPercent, so the expected text shows which of the two percentages the encoder
  // took.
  s.fillDashPercent = 0.25f;
  return s;
}

// A '-' as line or fill means none, so Style(1) is a solid, unfilled element in pen 1.
ElementStyle Style(int pen, char line = '-', char fill = '-') {
  ElementStyle s;
  s.pen = static_cast<std::int16_t>(pen);
  s.lineType = line;
  s.dashed = line != '-';
  s.filled = fill != '-';
  // R, L and V give 45, -45 and 90 degrees. H falls through to 0, as does '-', where filled is
  // false and the angle goes unused.
  s.fillAngle = fill == 'R' ? 45.0f : fill == 'L' ? -45.0f : fill == 'V' ? 90.0f : 0.0f;
  return s;
}

// Takes ints to spare the callers the casts; the values must lie within -32768 to 32767 to arrive
// unchanged.
DrawRequest Req(DrawMode mode, int x1, int y1, int x2, int y2) {
  return {mode, static_cast<std::int16_t>(x1), static_cast<std::int16_t>(y1), static_cast<std::int16_t>(x2),
          static_cast<std::int16_t>(y2)};
}

TEST(HpglNumberText, WrittenWithoutBlanksOrExponent) {
  // The cases cover whole numbers, fractions without a leading zero, and both directions of
  // exponent. 12345678 is exact as a float but has eight digits, so the seven kept ones give
  // 12345680.
  struct Case {
    float value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {-125, "-125"},
      {100, "100"},
      {0.84742721f, ".8474272"},
      {-0.5f, "-.5"},
      {12.5f, "12.5"},
      {-45, "-45"},
      {1.5e10f, "15000000000"},
      {1e-9f, ".000000001"},
      {-2.5e-8f, "-.000000025"},
      {12345678, "12345680"},
  };
  for (const Case& c : cases) EXPECT_EQ(NumberText(c.value), c.text) << c.value;
  // The int overload keeps all digits and has no rounding to seven.
  EXPECT_EQ(NumberText(32768), "32768");
  EXPECT_EQ(NumberText(-32768), "-32768");
}

TEST(HpglEncoder, PlotStartSendsAreaWindowVelocityAndScaleRaw) {
  CommandLog log;
  HpglEncoder enc(log, DefaultSettings());
  enc.EmitPlotStart();
  // The four area steps appear twice, once for IP and once for IW.
  EXPECT_EQ(log.Texts(),
            (Lines{"IN;", "IP510,510,10204,7653;", "IW510,510,10204,7653;", "VS20;", "SC0,1000,-119,618;"}));
  for (const CommandLog::Unit& u : log.units) EXPECT_TRUE(u.raw) << u.text;
  // Raw units count towards instructionsSent as well.
  EXPECT_EQ(enc.instructionsSent, 5);
}

TEST(HpglEncoder, RequestsGiveTheirInstructionSequences) {
  // Polygon vertex and end requests also carry a first point, (1, 2), which must not appear in
  // their lines: only the start request writes it.
  struct Case {
    const char* what;
    DrawRequest request;
    ElementStyle style;
    bool rotate;
    Lines lines;
  } cases[] = {
      {"plain rectangle as the first element",
       Req(DrawMode::kRectangle, 0, 0, 100, 50),
       Style(1),
       false,
       {"SP1;", "LT;", "PU;", "PA0,0;", "PD;", "PA100,0;", "PA100,50;", "PA0,50;", "PA0,0;"}},
      {"dashed rectangle",
       Req(DrawMode::kRectangle, 0, 0, 100, 50),
       Style(1, '2'),
       false,
       {"SP1;", "LT2,.8474272;", "PU;", "PA0,0;", "PD;", "PA100,0;", "PA100,50;", "PA0,50;", "PA0,0;"}},
      {"rotated rectangle",
       Req(DrawMode::kRectangle, 0, 0, 100, 50),
       Style(1),
       true,
       {"SP1;", "LT;", "PU;", "PA0,0;", "PD;", "PA50,0;", "PA50,-100;", "PA0,-100;", "PA0,0;"}},
      {"filled rectangle, fill H",
       Req(DrawMode::kRectangle, 0, 0, 100, 50),
       Style(1, '-', 'H'),
       false,
       {"SP1;", "LT;", "FT3,12.5,0;", "PU;", "PA0,0;", "PD;", "RA100,50;", "LT;", "PU;", "PA0,0;", "PD;",
        "EA100,50;"}},
      {"filled and dashed rectangle hatches with the fill percentage",
       Req(DrawMode::kRectangle, 1, 2, 3, 4),
       Style(3, '4', 'L'),
       false,
       {"SP3;", "LT4,.25;", "FT3,12.5,-45;", "PU;", "PA1,2;", "PD;", "RA3,4;", "LT;", "PU;", "PA1,2;", "PD;",
        "EA3,4;"}},
      {"rotated segment",
       Req(DrawMode::kSegment, 10, 20, 30, 40),
       Style(1),
       true,
       {"SP1;", "PU;", "LT;", "PA20,-10;", "PD;", "PA40,-30;"}},
      {"segment from the pass start point keeps the pen down",
       Req(DrawMode::kSegment, 0, 0, 5, 0),
       Style(2),
       false,
       {"SP2;", "LT;", "PA0,0;", "PD;", "PA5,0;"}},
      {"polygon start",
       Req(DrawMode::kPolygonStart, 1, 2, 3, 4),
       Style(1),
       false,
       {"SP1;", "PU;", "PA1,2;", "PM0;", "PD3,4"}},
      {"polygon vertex", Req(DrawMode::kPolygonVertex, 1, 2, -3, 4), Style(1), false, {"SP1;", ",-3,4"}},
      {"polygon end",
       Req(DrawMode::kPolygonEnd, 1, 2, 3, 4),
       Style(1, '1'),
       false,
       {"SP1;", ",3,4", ";PM2;", "LT1,.8474272;", "EP;"}},
      {"filled polygon end",
       Req(DrawMode::kPolygonEnd, 1, 2, 3, 4),
       Style(1, '-', 'V'),
       false,
       {"SP1;", ",3,4", ";PM2;", "LT;", "FT3,12.5,90;", "FP;", "LT;", "EP;"}},
      {"the quarter turn of -32768 saturates",
       Req(DrawMode::kSegment, 0, 0, -32768, 7),
       Style(1),
       true,
       {"SP1;", "LT;", "PA0,0;", "PD;", "PA7,32767;"}},
  };
  for (const Case& c : cases) {
    CommandLog log;
    HpglSettings settings = DefaultSettings();
    settings.rotate = c.rotate;
    // A fresh encoder for each case: its last pen is 0, so each expected list opens with an SP
    // unit, and its last segment end is (0, 0), so segments from there need no "PU;".
    HpglEncoder enc(log, settings);
    enc.DrawElement(c.request, c.style);
    // Read without a Flush, so this also shows that DrawElement hands over its units before it
    // returns.
    EXPECT_EQ(log.Texts(), c.lines) << c.what;
    for (const CommandLog::Unit& u : log.units) EXPECT_FALSE(u.raw) << c.what;
  }
}

// Every coordinate a request can carry, turned or not, is written as its
// decimal digits.
TEST(HpglEncoder, EveryCoordinateIsItsDecimalDigits) {
  for (const bool rotate : {false, true}) {
    CommandLog log;
    HpglSettings settings = DefaultSettings();
    settings.rotate = rotate;
    HpglEncoder enc(log, settings);
    // Counts in int, because a 16-bit counter could not pass 32767 to end the loop.
    for (int v = -32768; v <= 32767; ++v) {
      const auto c = static_cast<std::int16_t>(v);
      // -1 - v maps the 16-bit range onto itself, -32768 to 32767 and back, so the end point's x
      // rises through all values while its y falls through them.
      enc.DrawElement(Req(DrawMode::kSegment, c, c, c, static_cast<std::int16_t>(-1 - v)), Style(1));
    }
    // Moves forward only, through one long log. The number of units before "PD;" differs from
    // segment to segment, so the search goes by text and not by a fixed step.
    std::size_t at = 0;
    const std::vector<std::string> texts = log.Texts();
    for (int v = -32768; v <= 32767; ++v) {
      // The units of one segment end with "PD;" and its second point.
      while (at < texts.size() && texts[at] != "PD;") ++at;
      ASSERT_LT(at + 1, texts.size()) << v;
      const int x = rotate ? -1 - v : v;
      // The turn takes (v, -1 - v) to (-1 - v, -v). For v = -32768 the second value would be
      // 32768, hence the limit at 32767.
      const int y = rotate ? std::min(32767, -v) : -1 - v;
      EXPECT_EQ(texts[at + 1], "PA" + std::to_string(x) + "," + std::to_string(y) + ";") << v << " " << rotate;
      at += 2;
    }
  }
}

TEST(HpglEncoder, JoinedSegmentsLiftThePenOnlyBeforeTheFirst) {
  CommandLog log;
  HpglEncoder enc(log, DefaultSettings());
  // Starts at the remembered end of a new encoder, (0, 0), so even the first segment gets no
  // "PU;".
  enc.DrawElement(Req(DrawMode::kSegment, 0, 0, 5, 0), Style(1));
  enc.DrawElement(Req(DrawMode::kSegment, 5, 0, 5, 5), Style(1));
  // Starts at (9, 9) instead of the last end (5, 5), so the pen must be lifted.
  enc.DrawElement(Req(DrawMode::kSegment, 9, 9, 1, 1), Style(1));
  // A new pass starts again from (0, 0).
  enc.BeginPass();
  // Starts exactly where the last segment ended, yet "PU;" is expected, since BeginPass has
  // forgotten that end.
  enc.DrawElement(Req(DrawMode::kSegment, 1, 1, 2, 2), Style(1));
  EXPECT_EQ(log.Texts(), (Lines{"SP1;", "LT;", "PA0,0;", "PD;", "PA5,0;",  //
                                "LT;", "PA5,0;", "PD;", "PA5,5;",          //
                                "PU;", "LT;", "PA9,9;", "PD;", "PA1,1;",   //
                                "PU;", "LT;", "PA1,1;", "PD;", "PA2,2;"}));
}

TEST(HpglEncoder, PenInstructionOnlyWhenThePenChanges) {
  CommandLog log;
  HpglEncoder enc(log, DefaultSettings());
  const DrawRequest box = Req(DrawMode::kRectangle, 0, 0, 1, 1);
  enc.DrawElement(box, Style(1));
  enc.DrawElement(box, Style(1));
  enc.BeginPass();  // the last pen sent holds across passes
  enc.DrawElement(box, Style(1));
  enc.DrawElement(box, Style(7));
  enc.DrawElement(box, Style(1));
  Lines pens;
  std::vector<std::size_t> at;
  // Records the index of each SP unit too, so its place in the log can be checked below.
  for (std::size_t i = 0; i < log.units.size(); ++i) {
    if (log.units[i].text.rfind("SP", 0) == 0) {
      pens.push_back(log.units[i].text);
      at.push_back(i);
    }
  }
  EXPECT_EQ(pens, (Lines{"SP1;", "SP7;", "SP1;"}));
  // Each change comes right before the element's first instruction.
  ASSERT_EQ(at.size(), 3u);
  EXPECT_EQ(log.units[at[1] + 1].text, "LT;");
  // An unfilled box is 8 units, and 9 with its SP. Three boxes with one SP between them are 9 + 8
  // + 8 = 25 units, so "SP7;" stands at index 25.
  EXPECT_EQ(at[1], 3 * 9u - 2);
}

TEST(HpglEncoder, PlotEndings) {
  struct Case {
    const char* what;
    bool aborted;
    bool polygonOpen;
    Lines lines;
    std::vector<bool> raw;
  } cases[] = {
      {"finished", false, false, {"LT;", "SP0;"}, {false, false}},
      {"aborted", true, false, {"\x1b.K", "LT;", "SP0;"}, {true, false, false}},
      {"aborted inside a polygon",
       true,
       true,
       {";PM2;", "\x1b.K", "LT;", "SP0;"},
       {false, true, false, false}},
  };
  for (const Case& c : cases) {
    CommandLog log;
    HpglEncoder enc(log, DefaultSettings());
    if (c.polygonOpen) {
      enc.DrawElement(Req(DrawMode::kPolygonStart, 0, 0, 1, 1), Style(1));
      // Drops the units of the polygon's start from the log but leaves the encoder with its
      // polygon open, so what follows is the ending alone.
      log.units.clear();
    }
    enc.EmitPlotEnd(c.aborted);
    EXPECT_EQ(log.Texts(), c.lines) << c.what;
    std::vector<bool> raw;
    // The escape is the one raw unit of an ending; the closing of the polygon before it goes the
    // normal way.
    for (const CommandLog::Unit& u : log.units) raw.push_back(u.raw);
    EXPECT_EQ(raw, c.raw) << c.what;
  }
}

}  // namespace
}  // namespace plotgl
