/*
 * Pins the .PCF text to its exact line layout, reads altered and shortened texts back, and checks
 * which layers a layers-to-draw text selects. The file tests start from what FormatPlotConfig
 * writes, patched in place where another way of writing the numbers is wanted, and hand it to
 * ParsePlotConfig. A fresh PlotConfig receives the result, so an item that was not read shows up
 * as its default. The layer tests work on ParseLayerList alone.
 */
#include "plotgl/plot_config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/run_time_error.h"

namespace plotgl {
namespace {

// An empty line stays in the result as an empty string, so index n is line n + 1 of the file. Text
// after the last CR LF is not returned.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  // After the loop start is just past the last CR LF; a remainder would be missing from the
  // result, so it is reported here.
  EXPECT_EQ(start, text.size()) << "text ends without CR LF";
  return lines;
}

TEST(PlotConfigFile, DefaultsWriteTheDocumentedLines) {
  const std::vector<std::string> lines = Lines(FormatPlotConfig(PlotConfig{}));
  ASSERT_EQ(lines.size(), 112u);
  EXPECT_EQ(lines[0], "P");
  EXPECT_EQ(lines[1], " 9600  8  1 ");
  EXPECT_EQ(lines[2], "N");
  // The step fills its 14-column print zone; the rest follow directly.
  EXPECT_EQ(lines[3], " .00098       " " 20  1  .1  .1  .5  1  1 ");
  EXPECT_EQ(lines[4], " .5  .5  10  7.5 ");
  const char* texts[] = {"0", "0", "X", "A", "-", "L", "DSR", "y", "n", "n"};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(lines[5 + i], texts[i]) << "line " << 6 + i;
  for (int layer = 1; layer <= 32; ++layer) {
    EXPECT_EQ(lines[14 + layer], layer % 2 ? "1 " : "2 ") << "pen line of layer " << layer;
  }
  EXPECT_EQ(lines[47], "");
  for (int line = 49; line <= 112; ++line) EXPECT_EQ(lines[line - 1], "-") << "line " << line;
}

// A pen takes one digit in the file: 12 is written as 2, and -3 loses its sign.
TEST(PlotConfigFile, PenLinesKeepTheLastDigitOnly) {
  PlotConfig c;
  c.layerPen[1] = 12;
  c.layerPen[2] = -3;
  const std::vector<std::string> lines = Lines(FormatPlotConfig(c));
  EXPECT_EQ(lines[15], "2 ");
  EXPECT_EQ(lines[16], "3 ");
}

TEST(PlotConfigFile, WrittenValuesReadBackUnchanged) {
  // The values set here differ from the defaults, except the "-" fills of layers 4, 9, 14 and so
  // on, so an item lost on the way shows in the comparison.
  PlotConfig c;
  c.outputKind = "F";
  c.baudRate = 1200;
  c.dataBits = 7;
  c.stopBits = 2;
  c.parity = "E";
  c.stepInches = 0.0004f;
  c.penVelocity = 37.5f;
  c.portNumber = 3;
  c.dashSpacing = 0.25f;
  c.fillSpacing = 0.05f;
  c.borderLowerLeft = 0.75f;
  c.borderUpperRight = 1.25f;
  c.outlinePen = 6;
  c.areaLeft = -5.5f;
  c.areaBottom = -4;
  c.areaRight = 5.5f;
  c.areaTop = 4.25f;
  c.charDelay = "10";
  c.turnaroundDelay = "20 30";
  c.handshake = "H";
  c.paperSize = "C";
  c.layersToDraw = "1-5 9";
  c.origin = "C";
  c.handshakeLine = "CTS";
  c.fullyDrawOutlined = "n";
  c.polyMode = "Y";
  c.centreLine = "y";
  for (int layer = 1; layer <= 32; ++layer) {
    // Pens stay within 1 to 8 because only one digit survives in the file: layer 7 gets pen 8,
    // layer 8 gets pen 1.
    c.layerPen[layer] = static_cast<std::int16_t>(layer % 8 + 1);
    c.layerLine[layer] = std::string(1, static_cast<char>('0' + layer % 7));
    c.layerFill[layer] = std::string(1, "LRHV-"[layer % 5]);
  }
  PlotConfig back;
  back.configTitle = "OTHER";
  ParsePlotConfig(FormatPlotConfig(c), back);
  EXPECT_EQ(back.configTitle, "OTHER");  // the title is the file's name, not its content
  back.configTitle = c.configTitle;
  EXPECT_EQ(FormatPlotConfig(back), FormatPlotConfig(c));
  // A text item is taken as a whole line; read like a number it would end at the space.
  EXPECT_EQ(back.turnaroundDelay, "20 30");
  EXPECT_EQ(back.layerPen[7], 8);
  EXPECT_FLOAT_EQ(back.areaLeft, -5.5f);
}

TEST(PlotConfigFile, ExponentFormAndCommasRead) {
  PlotConfig c;
  std::string text = FormatPlotConfig(c);
  const std::string line4 = " .00098        20  1  .1  .1  .5  1  1 ";
  ASSERT_NE(text.find(line4), std::string::npos);
  // Exponents may be written with E or D: 9.8E-04 is .00098 and 1D-1 is .1. The new line has no
  // trailing space either.
  text.replace(text.find(line4), line4.size(), "9.8E-04  25  2  1D-1  .2  .5  1  3");
  text.replace(text.find(" 9600  8  1 "), 12, "4800,7,2");
  PlotConfig back;
  ParsePlotConfig(text, back);
  EXPECT_FLOAT_EQ(back.stepInches, 0.00098f);
  EXPECT_FLOAT_EQ(back.penVelocity, 25);
  EXPECT_EQ(back.portNumber, 2);
  EXPECT_FLOAT_EQ(back.dashSpacing, 0.1f);
  EXPECT_FLOAT_EQ(back.fillSpacing, 0.2f);
  EXPECT_EQ(back.outlinePen, 3);
  EXPECT_EQ(back.baudRate, 4800);
  EXPECT_EQ(back.dataBits, 7);
  EXPECT_EQ(back.stopBits, 2);
  EXPECT_EQ(back.parity, "N");
}

TEST(PlotConfigFile, WholeNumbersRoundHalfToEvenAndStayInRange) {
  std::string text = FormatPlotConfig(PlotConfig{});
  // 99999 is held to 32767, while both ties go to the even neighbour: 7.5 becomes 8 and 2.5
  // becomes 2.
  text.replace(text.find(" 9600  8  1 "), 12, "99999 7.5 2.5");
  PlotConfig back;
  ParsePlotConfig(text, back);
  EXPECT_EQ(back.baudRate, 32767);
  EXPECT_EQ(back.dataBits, 8);
  EXPECT_EQ(back.stopBits, 2);
}

// Every prefix of a good file either reads whole or stops with code 62;
// the fields read before the end keep their new values.
TEST(PlotConfigFile, EveryShortenedFileStopsCleanly) {
  PlotConfig written;
  written.outputKind = "F";
  written.layerFill[32] = "V";
  const std::string text = FormatPlotConfig(written);
  for (std::size_t length = 0; length < text.size(); ++length) {
    PlotConfig c;
    bool complete = true;
    try {
      ParsePlotConfig(text.substr(0, length), c);
    } catch (const platform::RunTimeError& e) {
      EXPECT_EQ(e.code, platform::kInputPastEnd);
      complete = false;
    }
    // Only a prefix holding the last item's first character can be whole.
    if (complete) {
      EXPECT_GE(length, text.size() - 3) << length;
    }
    // The first line is "F" and CR LF, three bytes; shorter prefixes are not judged on it.
    if (length > 2) {
      EXPECT_EQ(c.outputKind, "F") << length;
    }
  }
}

TEST(LayerList, Selections) {
  struct Case {
    const char* text;
    std::vector<int> layers;
  };
  std::vector<int> all;
  for (int l = 1; l <= 32; ++l) all.push_back(l);
  const std::vector<Case> cases = {
      {"-", all},
      {"", {}},
      {"3", {3}},
      {"1-5 9", {1, 2, 3, 4, 5, 9}},
      {"20-", {20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32}},
      {"-4", {1, 2, 3, 4}},
      {"10- 15", {10, 11, 12, 13, 14, 15}},
      {"5-3", {}},
      {"3-5 -8", {3, 4, 5, 6, 7, 8}},
      {"0 33", {}},
      {"ALL", {}},
      {"16 17", {16, 17}},
      {"  2   4 ", {2, 4}},
      {"99999999999999999999 1", {1}},
      {"30-99999999999", {30, 31, 32}},
  };
  for (const Case& c : cases) {
    const LayerSelection s = ParseLayerList(c.text);
    std::vector<int> got;
    // Layers 0 and 33 are asked too, so that a selection reaching outside 1 to 32 is noticed.
    for (int l = 0; l <= 33; ++l) {
      if (s.Has(l)) got.push_back(l);
    }
    EXPECT_EQ(got, c.layers) << '"' << c.text << '"';
  }
}

TEST(LayerList, BitsFollowTheRecordMasks) {
  // Layers 1 and 16 are bits 0 and 15 of the low word, 0x0001 + 0x8000 = 0x8001; 17 and 32 are the
  // same bits of the high word.
  const LayerSelection s = ParseLayerList("1 16 17 32");
  EXPECT_EQ(s.selectLow, 0x8001);
  EXPECT_EQ(s.selectHigh, 0x8001);
}

}  // namespace
}  // namespace plotgl
