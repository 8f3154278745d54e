/*
 * Runs the configuration dialogue on a text console: the title's stored values are loaded first,
 * three pages of questions then change the PlotConfig in place, and the round repeats until the
 * operator is satisfied, after which the result is stored. The page functions share small Ask
 * helpers that place the cursor, show the present value and turn the answer back into a string,
 * float or 16-bit number. Page one must settle origin, paper and borders before the plot area is
 * asked, because the limits in those questions are computed from them. The paper size lives
 * outside the loop, so it lasts from round to round.
 */
#include "plotgl/configure_dialogue.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "console/frame.h"
#include "console/prompts.h"
#include "console/text_case.h"
#include "platform/number_form.h"
#include "plotgl/messages.h"
#include "plotgl/pcf_file.h"

namespace plotgl {

namespace {

constexpr int kColumn = 6;
// From column 6 this covers columns 6 to 76, which keeps the blanks inside the panel.
constexpr int kBlankWidth = 71;

struct PaperSize {
  char letter;
  float width;
  float height;
};
// Inches, with the long side as the width.
constexpr PaperSize kPaperSizes[] = {{'A', 11, 8.5f}, {'B', 17, 11}, {'C', 22, 17}, {'D', 34, 22}, {'E', 44, 34}};

// Paper width and height of the last known size letter, kept from one
// round of the dialogue to the next.
struct Paper {
  // Both stay 0 until a known letter is answered. Only the limits shown in the area questions are
  // computed from them, not the area itself.
  float width = 0;
  float height = 0;
};

void Place(console::Console& c, int row, int colour) {
  c.screen.SetColours(colour, c.frame.panelBackground);
  c.screen.Locate(row, kColumn);
}

std::string ShownNumber(float value) { return platform::NumberTextSingle(value); }

// A question with its current value; the cursor stays on the answer's line.
std::string AskText(console::Console& c, int row, int colour, std::string_view prompt, std::string_view current) {
  Place(c, row, colour);
  return console::AskWithDefault(c, prompt, current, /*keepCursorOnLine=*/true);
}

std::string AskUpper(console::Console& c, int row, int colour, std::string_view prompt, std::string_view current) {
  return console::UpperCase(AskText(c, row, colour, prompt, current));
}

// An empty answer keeps the value exactly; any other takes its leading number.
float AskSingle(console::Console& c, int row, int colour, std::string_view prompt, float current) {
  const std::string shown = ShownNumber(current);
  const std::string answer = AskText(c, row, colour, prompt, shown);
  // Comparing the texts keeps digits that the shown form may have dropped: Enter hands back the
  // shown text, and the stored float is returned instead of being parsed again from it.
  return answer == shown ? current : SingleValue(platform::ValueOfText(answer));
}

std::int16_t Whole(double value) {
  // NaN has to go first: clamp would pass it through, and converting it to an integer is
  // undefined.
  if (std::isnan(value)) return 0;
  // The clamp comes before the cast because a value outside 16 bits must not reach it: 40000
  // becomes 32767, while 10.6 simply becomes 11.
  return static_cast<std::int16_t>(std::clamp(platform::RoundHalfEven(value), -32768.0, 32767.0));
}

std::int16_t AskWhole(console::Console& c, int row, int colour, std::string_view prompt, std::int16_t current) {
  const std::string shown = platform::NumberText(current);
  const std::string answer = AskText(c, row, colour, prompt, shown);
  return answer == shown ? current : Whole(platform::ValueOfText(answer));
}

// A question without a value of its own: the answer as typed, blanks around
// it dropped, empty for Enter alone or the end of input.
std::string AskPlain(console::Console& c, int row, int colour, std::string_view prompt) {
  Place(c, row, colour);
  return console::AskPlainLine(c, prompt);
}

void BlankRows(console::Console& c, int fromRow, int toRow) {
  for (int row = fromRow; row <= toRow; ++row) {
    Place(c, row, 7);
    c.screen.WriteRepeated(' ', kBlankWidth);
  }
}

// Any origin other than "L" is treated as the centre, which shifts each limit by half the paper.
// For 17 x 11 paper with borders 0.5 and 1, the bottom limit is 0.5 - 5.5 = -5 and the top limit
// 5.5 - 1 = 4.5, where "L" would give 0.5 and 10.
void AskPlotArea(console::Console& c, PlotConfig& config, const Paper& paper) {
  float bottomMin, leftMin, topMax, rightMax;
  if (config.origin == "L") {
    bottomMin = leftMin = config.borderLowerLeft;
    topMax = paper.height - config.borderUpperRight;
    rightMax = paper.width - config.borderUpperRight;
  } else {
    bottomMin = config.borderLowerLeft - paper.height / 2;
    leftMin = config.borderLowerLeft - paper.width / 2;
    topMax = paper.height / 2 - config.borderUpperRight;
    rightMax = paper.width / 2 - config.borderUpperRight;
  }
  const std::string bottomQ = std::string(kAskAreaBottom) + ShownNumber(bottomMin) + std::string(kAskAreaMin);
  const std::string leftQ = std::string(kAskAreaLeft) + ShownNumber(leftMin) + std::string(kAskAreaMin);
  const std::string topQ = std::string(kAskAreaTop) + ShownNumber(topMax) + std::string(kAskAreaMax);
  const std::string rightQ = std::string(kAskAreaRight) + ShownNumber(rightMax) + std::string(kAskAreaMax);
  for (bool again = false;; again = true) {
    // Asked again only while an operator (or more input) can change them.
    if (again) console::BeforeAskingAgain(c, kAskAreaBottom);
    config.areaBottom = AskSingle(c, 18, 10, bottomQ, config.areaBottom);
    config.areaLeft = AskSingle(c, 19, 10, leftQ, config.areaLeft);
    config.areaTop = AskSingle(c, 20, 10, topQ, config.areaTop);
    config.areaRight = AskSingle(c, 21, 10, rightQ, config.areaRight);
    // Only the order of the edges is checked, and equal edges fail. The limits in the questions
    // are hints, so an edge beyond them is accepted.
    if (config.areaBottom < config.areaTop && config.areaLeft < config.areaRight) return;
    console::WriteAt(c, 22, kColumn, 12, c.frame.panelBackground, kIllegalArea);
    // Clears the four old answers before they are asked again; the message on row 22 is below
    // these rows and stays visible.
    for (int row = 18; row <= 21; ++row) console::PaintPanelRow(c, row);
  }
}

// Draws no frame of its own: the caller must have drawn one for this round.
void PageOne(console::Console& c, PlotConfig& config, Paper& paper) {
  config.stepInches = AskSingle(c, 7, 14, kAskStep, config.stepInches);
  config.dashSpacing = AskSingle(c, 9, 10, kAskDash, config.dashSpacing);
  config.fillSpacing = AskSingle(c, 10, 10, kAskFill, config.fillSpacing);
  config.origin = AskUpper(c, 12, 14, kAskOrigin, config.origin);
  config.paperSize = AskUpper(c, 14, 11, kAskPaper, config.paperSize);
  config.borderLowerLeft = AskSingle(c, 15, 11, kAskBorderLowerLeft, config.borderLowerLeft);
  config.borderUpperRight = AskSingle(c, 16, 11, kAskBorderUpperRight, config.borderUpperRight);
  for (const PaperSize& size : kPaperSizes) {
    // The answer must be exactly one letter. With any other the paper of the round before stays in
    // force for the limits, though config.paperSize holds what was typed.
    if (config.paperSize.size() == 1 && config.paperSize[0] == size.letter) paper = {size.width, size.height};
  }
  AskPlotArea(c, config, paper);
}

void PageTwo(console::Console& c, PlotConfig& config) {
  DrawPlotterFrame(c, kTitleConfigure);
  config.outputKind = AskUpper(c, 5, 11, kAskOutput, config.outputKind);
  // File output needs no port settings, so the questions are skipped and those fields keep their
  // values. Any answer but "F" leads on to the port questions.
  if (config.outputKind == "F") return;
  config.baudRate = AskWhole(c, 7, 14, kAskBaud, config.baudRate);
  config.dataBits = AskWhole(c, 8, 14, kAskDataBits, config.dataBits);
  config.stopBits = AskWhole(c, 9, 14, kAskStopBits, config.stopBits);
  config.parity = AskUpper(c, 10, 14, kAskParity, config.parity);
  config.portNumber = AskWhole(c, 11, 14, kAskPort, config.portNumber);
  config.penVelocity = AskSingle(c, 13, 13, kAskVelocity, config.penVelocity);
  config.handshake = AskUpper(c, 15, 15, kAskHandshake, config.handshake);
  int row = 16;
  // Only "H" brings in this question, and row++ moves the two delay questions down with it: they
  // stand on rows 17 and 18 without it, on 18 and 19 with it.
  if (config.handshake == "H") config.handshakeLine = AskUpper(c, row++, 15, kAskHandshakeLine, config.handshakeLine);
  config.charDelay = AskText(c, row + 1, 11, kAskCharDelay, config.charDelay);
  config.turnaroundDelay = AskText(c, row + 2, 11, kAskTurnaround, config.turnaroundDelay);
}

void DrawLayerTable(console::Console& c, const PlotConfig& config, std::string_view layerColours) {
  const int bg = c.frame.panelBackground;
  // The Fill row is the frame's message separator row: without this the
  // shading and " Messages " would show between the layers' fills.
  console::PaintPanelRow(c, 17);
  for (int i = 0; i < 5; ++i) console::WriteAt(c, 14 + i, kColumn, 15, bg, kLayerTableLabels[i]);
  for (int layer = 1; layer <= kLayerCount; ++layer) {
    // Two columns for each layer, counted from 1: layer 1 stands in column 13 and layer 32 in
    // column 75.
    const int column = 11 + 2 * layer;
    // There is room for one character per layer, so only the last digit is shown: layer 12 appears
    // as 2.
    console::WriteAt(c, 14, column, 14, bg, std::string(1, std::to_string(layer).back()));
    console::WriteAt(c, 15, column, 10, bg, std::string(1, std::to_string(config.layerPen[layer]).back()));
    // substr(0, 1) is valid on an empty string too and then yields an empty text.
    console::WriteAt(c, 16, column, 11, bg, config.layerLine[layer].substr(0, 1));
    console::WriteAt(c, 17, column, 13, bg, config.layerFill[layer].substr(0, 1));
    const std::size_t at = static_cast<std::size_t>(layer - 1);
    // The caller may pass fewer letters than there are layers; the rest show a blank.
    const char letter = at < layerColours.size() ? layerColours[at] : ' ';
    console::WriteAt(c, 18, column, LayerLetterColour(letter), bg, std::string(1, letter));
  }
}

// Only the first letter of the attribute counts, so "line" works like "L". A letter other than P,
// L or F changes nothing and asks for no value. The layer must already be checked, as it indexes
// the arrays directly.
void EditLayer(console::Console& c, PlotConfig& config, int layer) {
  const std::string attribute = console::UpperCase(AskPlain(c, 21, 15, kAskAttribute));
  const char choice = attribute.empty() ? ' ' : attribute[0];
  if (choice == 'P') {
    const double pen = platform::ValueOfText(AskPlain(c, 22, 15, kAskLayerPen));
    const std::int16_t whole = Whole(pen);
    // A pen outside 1 to 8 falls back to 1 and is not clamped: 9 gives 1 here, whereas the outline
    // pen on the same page turns 9 into 8.
    config.layerPen[layer] = whole >= 1 && whole <= 8 ? whole : 1;
  } else if (choice == 'L') {
    const std::string line = AskPlain(c, 22, 15, kAskLayerLine);
    // Only the first character is judged and kept, so "35" is stored as "3". Enter alone resets
    // the line to "-" and does not keep the old one.
    config.layerLine[layer] = !line.empty() && line[0] >= '0' && line[0] <= '6' ? line.substr(0, 1) : "-";
  } else if (choice == 'F') {
    const std::string fill = console::UpperCase(AskPlain(c, 22, 15, kAskLayerFill));
    const bool known = !fill.empty() && std::string_view("LRHV").find(fill[0]) != std::string_view::npos;
    config.layerFill[layer] = known ? fill.substr(0, 1) : "-";
  }
}

void PageThree(console::Console& c, PlotConfig& config, std::string_view layerColours) {
  DrawPlotterFrame(c, kTitleConfigure);
  config.layersToDraw = AskText(c, 5, 14, kAskLayers, config.layersToDraw);
  config.polyMode = AskText(c, 7, 10, kAskPolyMode, config.polyMode);
  config.centreLine = AskText(c, 9, 11, kAskCentreLine, config.centreLine);
  config.fullyDrawOutlined = AskText(c, 11, 15, kAskFullyDraw, config.fullyDrawOutlined);
  const std::int16_t pen = AskWhole(c, 12, 15, kAskOutlinePen, config.outlinePen);
  // Held to the nearest valid pen: 0 becomes 1 and 9 becomes 8.
  config.outlinePen = std::clamp<std::int16_t>(pen, 1, 8);
  for (;;) {
    // Redrawn on each pass, so the edit just made shows before the next layer is asked.
    DrawLayerTable(c, config, layerColours);
    BlankRows(c, 19, 21);
    const std::string answer = AskPlain(c, 20, 15, kAskLayer);
    // End of input also arrives as an empty answer, so this loop ends without an operator.
    if (answer.empty()) break;
    const std::int16_t layer = Whole(platform::ValueOfText(answer));
    // The number is rounded before the check: 10.6 edits layer 11, while 0 and 33 just bring the
    // question back.
    if (layer < 1 || layer > kLayerCount) continue;
    EditLayer(c, config, layer);
  }
  // Clears the space for the questions the caller asks next on rows 21 and 22.
  BlankRows(c, 19, 23);
}

}  // namespace

void DrawPlotterFrame(console::Console& c, std::string_view title) {
  console::DrawScreenFrame(c);
  // The column follows the title's length so that each one sits near the middle of the 80-column
  // row.
  const int column = title == kTitleConfigure ? 36 : title == kTitlePlotting ? 30 : 35;
  console::DrawPanelTitle(c, 3, column, title);
  console::DrawPanelTitle(c, 17, 36, kTitleMessages);
}

// Letters are matched in lower case only, so 'R' gives 0 like any unknown letter; 'y' and 'o'
// share 14.
int LayerLetterColour(char letter) {
  switch (letter) {
    case 'r': return 12;
    case 'b': return 9;
    case 'g': return 10;
    case 'm': return 13;
    case 'y': return 14;
    case 'c': return 11;
    case 'w': return 15;
    case 'o': return 14;
    default: return 0;
  }
}

DialogueResult ConfigureDialogue(console::Console& c, PlotConfig& config, std::string_view layerColours) {
  DrawPlotterFrame(c, kTitleConfigure);
  config.configTitle = AskUpper(c, 5, 15, kAskTitle, config.configTitle);
  // The result is not needed: when no file can be read, the values the caller passed in are the
  // ones offered.
  LoadPlotConfig(c, config, config.configTitle);

  Paper paper;
  for (bool again = false;; again = true) {
    if (again) {
      // Without an operator the answer would be "n" for ever.
      console::BeforeAskingAgain(c, kAskSatisfied);
      // The first round uses the frame drawn for the title question, so only later rounds draw it
      // anew. The title is not asked again and the file is not reloaded, so answers already given
      // become the new defaults.
      DrawPlotterFrame(c, kTitleConfigure);
    }
    PageOne(c, config, paper);
    PageTwo(c, config);
    PageThree(c, config, layerColours);
    const std::string satisfied = AskUpper(c, 21, 14, kAskSatisfied, "n");
    // Nothing but a plain "y" or "Y" ends the loop; "yes" starts another round.
    if (satisfied == "Y") break;
  }
  // The answer is used for storing only: config.configTitle keeps the title that was loaded.
  const std::string storeAs = AskText(c, 22, 15, kAskStoreAs, config.configTitle);
  DialogueResult result;
  const console::StepOutcome store = StorePlotConfig(c, config, storeAs);
  result.stored = static_cast<bool>(store);
  result.notStoredDetail = store.Detail();
  return result;
}

}  // namespace plotgl
