#include "strmin/dialogue.h"

#include <cmath>
#include <span>
#include <string>
#include <string_view>

#include "console/frame.h"
#include "console/normalise_path.h"
#include "console/prompts.h"
#include "console/text_case.h"
#include "platform/dos_path.h"
#include "platform/number_form.h"
#include "strmin/messages.h"
#include "strmin/screens.h"

namespace strmin {

namespace {

constexpr int kTextColumn = 6;
constexpr int kLastPromptRow = 22;

void Text(StrminRun& run, int row, int colour, std::string_view text) {
  console::Console& c = *run.console;
  console::WriteAt(c, row, kTextColumn, colour, c.frame.panelBackground, text);
}

// Lines on the rows from `firstRow` down.
void Lines(StrminRun& run, int firstRow, int colour, std::span<const std::string_view> lines) {
  int row = firstRow;
  for (std::string_view line : lines) Text(run, row++, colour, line);
}

void At(StrminRun& run, int row, int colour) {
  console::Console& c = *run.console;
  c.screen.SetColours(colour, c.frame.panelBackground);
  c.screen.Locate(row, kTextColumn);
}

// A line input without a default: the prompt, "? ", the answer without the
// blanks around it.
std::string LineInput(StrminRun& run, int row, int colour, std::string_view prompt) {
  console::Console& c = *run.console;
  At(run, row, colour);
  return console::AskPlainLine(c, prompt);
}

// The prompt asks for the name without ".CSF"; a stream file from another
// system is often named ringo.gds. The name with ".CSF" wins when it exists.
std::string StreamFileToRead(const std::string& typed) {
  std::string withExtension = console::UpperCase(typed) + ".CSF";
  if (platform::FileExists(withExtension) || !platform::FileExists(typed)) return withExtension;
  return typed;
}

void NewFrame(StrminRun& run) {
  console::DrawScreenFrame(*run.console);
  console::ShowStatus(*run.console, " ");
}

void AskPaths(StrminRun& run) {
  console::Console& c = *run.console;
  run.params.destPath = console::NormalisePath(LineInput(run, 8, 14, kAskDestPath));
  for (;;) {
    const std::string name = LineInput(run, 10, 10, kAskStreamFile);
    if (!name.empty()) {
      run.params.streamName = console::UpperCase(name);
      run.params.streamFile = StreamFileToRead(name);
      return;
    }
    console::BeforeAskingAgain(c, kAskStreamFile);
    console::PaintPanelRow(c, 10);
  }
}

void AskUnits(StrminRun& run) {
  console::Console& c = *run.console;
  NewFrame(run);
  Lines(run, 5, 15, kUnitsLines);
  bool refused = false;
  for (;;) {
    At(run, 9, 10);
    const double units = console::AskNumberWithDefault(c, kAskUnits, 4);
    // A refused answer is not mended by the default that the end of a
    // script's input gives.
    if (refused) console::BeforeAskingAgain(c, kAskUnits);
    // A scale of zero or below would turn every coordinate into nonsense.
    if (std::isfinite(units) && units > 0 && std::isfinite(static_cast<float>(units))) {
      run.params.dravUnitsPerUnit = units;
      return;
    }
    refused = true;
    ShowPausedMessage(run, UnitsNotPositiveMessage());
    console::BeforeAskingAgain(c, kAskUnits);
    console::PaintPanelRow(c, 9);
    console::PaintPanelRow(c, 10);
  }
}

void AskVaxFilter(StrminRun& run) {
  NewFrame(run);
  Lines(run, 5, 15, kVaxLines);
  At(run, 9, 11);
  run.params.vaxFilter = console::AskYesNo(*run.console, kAskVaxFilter, "n");
}

void AskList(StrminRun& run, std::string_view title, std::span<const std::string_view> lines,
             std::string_view question, ValueList& list, console::Message (*acceptsNothing)()) {
  console::Console& c = *run.console;
  NewFrame(run);
  Text(run, 5, 10, title);
  Lines(run, 7, 15, lines);
  bool refused = false;
  for (;;) {
    At(run, 10, 14);
    const std::string answer = console::AskWithDefault(c, question, "-");
    // The default that the end of a script's input gives does not mend a
    // refused answer.
    if (refused) console::BeforeAskingAgain(c, question);
    list = ValueList{};
    const ParseOutcome out = ParseSelection(answer, list);
    if (out.refused > 0) ShowPausedMessage(run, SelectionFullMessage(out.refused));
    // An answer that accepts nothing (values above 63 only, "3,4") would
    // make every structure an empty cell.
    if (list.acceptAll || list.used > 0) return;
    refused = true;
    ShowPausedMessage(run, acceptsNothing(), std::string(kRefusedAnswerDetail) + answer);
    console::BeforeAskingAgain(c, question);
    console::PaintPanelRow(c, 10);
    console::PaintPanelRow(c, 11);
  }
}

// Line inputs from `firstRow` until an empty answer; after a prompt on row
// 22 the rows are cleared and the prompts start again at `firstRow`.
template <typename OnAnswer>
void AskLines(StrminRun& run, int firstRow, int colour, std::string_view prompt, OnAnswer onAnswer) {
  console::Console& c = *run.console;
  int row = firstRow;
  for (;;) {
    const std::string answer = LineInput(run, row, colour, prompt);
    if (answer.empty()) return;
    onAnswer(answer);
    if (row >= kLastPromptRow) {
      for (int r = firstRow; r <= 23; ++r) console::PaintPanelRow(c, r);
      row = firstRow;
    } else {
      ++row;
    }
  }
}

void AskEquates(StrminRun& run) {
  NewFrame(run);
  Lines(run, 6, 15, kEquateLines);
  Text(run, 9, 11, kEquateHeading);
  AskLines(run, 10, 11, kAskEquate, [&](const std::string& answer) {
    if (ParseEquate(answer, run.selections).refused > 0) ShowPausedMessage(run, EquateTableFullMessage());
  });
}

void AskStructures(StrminRun& run) {
  NewFrame(run);
  Text(run, 5, 10, kStructureTitle);
  Lines(run, 7, 15, kStructureLines);
  Text(run, 10, 11, kStructureHeading);
  AskLines(run, 11, 11, kAskStructure, [&](const std::string& answer) {
    AddStructureToList(run.selections, console::UpperCase(answer));
  });
}

void AskReplace(StrminRun& run) {
  NewFrame(run);
  Lines(run, 6, 15, kReplaceLines);
  At(run, 13, 14);
  run.params.replaceExisting = console::AskYesNo(*run.console, kAskReplace, "n");
}

void AskPrinting(StrminRun& run) {
  NewFrame(run);
  Lines(run, 6, 15, kPrintingLines);
  At(run, 9, 13);
  run.console->printing = console::AskYesNo(*run.console, kAskPrinting, "n");
}

}  // namespace

void ShowLimits(StrminRun& run) {
  Text(run, 5, 9, kLimitsSet);
  Text(run, 6, 9, LimitsLine(4680, 4095, 32766, 4095, 15, 1000));
}

void RunDialogue(StrminRun& run) {
  AskPaths(run);
  AskUnits(run);
  AskVaxFilter(run);
  AskList(run, kDatatypeTitle, kDatatypeLines, kAskDatatypes, run.selections.datatypes, NoDatatypeAcceptedMessage);
  AskList(run, kLayerTitle, kLayerLines, kAskLayers, run.selections.layers, NoLayerAcceptedMessage);
  AskEquates(run);
  AskStructures(run);
  AskReplace(run);
  AskPrinting(run);
}

}  // namespace strmin
