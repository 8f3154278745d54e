#include "strmin/dialogue.h"

#include <cmath>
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
  run.params.destPath = console::NormalisePath(LineInput(run, 8, 14, "\"Disk\\Path\" of PXF Files to be Made"));
  static constexpr std::string_view kStreamPrompt = "\"Disk\\Path\\NAME\" of CSF File (Omit \".CSF\")";
  for (;;) {
    const std::string name = LineInput(run, 10, 10, kStreamPrompt);
    if (!name.empty()) {
      run.params.streamName = console::UpperCase(name);
      run.params.streamFile = StreamFileToRead(name);
      return;
    }
    console::BeforeAskingAgain(c, kStreamPrompt);
    console::PaintPanelRow(c, 10);
  }
}

void AskUnits(StrminRun& run) {
  console::Console& c = *run.console;
  NewFrame(run);
  Text(run, 5, 15, "The CALMA stream file contains information on the physical units that");
  Text(run, 6, 15, "were used in the CALMA drawing. You must specify how many DRAV basic");
  Text(run, 7, 15, "units you want to use per physical unit.");
  static constexpr std::string_view kQuestion = "DRAV Units per Physical Unit";
  bool refused = false;
  for (;;) {
    At(run, 9, 10);
    const double units = console::AskNumberWithDefault(c, kQuestion, 4);
    // A refused answer is not mended by the default that the end of a
    // script's input gives.
    if (refused && c.inputEnded && c.device->IsBatch())
      console::EndRunWithoutOperator(c, "No answer left on standard input for: " + std::string(kQuestion));
    // A scale of zero or below would turn every coordinate into nonsense.
    if (std::isfinite(units) && units > 0 && std::isfinite(static_cast<float>(units))) {
      run.params.dravUnitsPerUnit = units;
      return;
    }
    refused = true;
    ShowPausedMessage(run, UnitsNotPositiveMessage());
    console::BeforeAskingAgain(c, kQuestion);
    console::PaintPanelRow(c, 9);
    console::PaintPanelRow(c, 10);
  }
}

void AskVaxFilter(StrminRun& run) {
  NewFrame(run);
  Text(run, 5, 15, "When transferring from some VAX computer systems, record length words");
  Text(run, 6, 15, "may be also transferred in the data. These extra words can be filtered");
  Text(run, 7, 15, "while reading the data.");
  At(run, 9, 11);
  run.params.vaxFilter = console::AskYesNo(*run.console, "Use VAX 2048 Filter (y or n)", "n");
}

void AskList(StrminRun& run, std::string_view title, std::string_view line1, std::string_view line2,
             std::string_view question, ValueList& list, console::Message (*acceptsNothing)()) {
  console::Console& c = *run.console;
  NewFrame(run);
  Text(run, 5, 10, title);
  Text(run, 7, 15, line1);
  Text(run, 8, 15, line2);
  bool refused = false;
  for (;;) {
    At(run, 10, 14);
    const std::string answer = console::AskWithDefault(c, question, "-");
    // The default that the end of a script's input gives does not mend a
    // refused answer.
    if (refused && c.inputEnded && c.device->IsBatch())
      console::EndRunWithoutOperator(c, "No answer left on standard input for: " + std::string(question));
    list = ValueList{};
    const ParseOutcome out = ParseSelection(answer, list);
    if (out.refused > 0) ShowPausedMessage(run, SelectionFullMessage(out.refused));
    // An answer that accepts nothing (values above 63 only, "3,4") would
    // make every structure an empty cell.
    if (list.acceptAll || list.used > 0) return;
    refused = true;
    ShowPausedMessage(run, acceptsNothing(), "answer " + answer);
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
  Text(run, 6, 15, "CALMA may have layers 0-63, but DRAV has layers 1-32. CALMA layers may");
  Text(run, 7, 15, "be relocated to DRAV layers by equating them.");
  Text(run, 9, 11, "Equate CALMA layers to DRAV layers (<enter> to end)");
  AskLines(run, 10, 11, "CALMA Layer=DRAV Layer", [&](const std::string& answer) {
    if (ParseEquate(answer, run.selections).refused > 0) ShowPausedMessage(run, EquateTableFullMessage());
  });
}

void AskStructures(StrminRun& run) {
  NewFrame(run);
  Text(run, 5, 10, "Structure Selection:");
  Text(run, 7, 15, "You may specify that only certain structures in the CALMA stream file");
  Text(run, 8, 15, "be converted.");
  Text(run, 10, 11, "Structures to Convert: (<enter> for All)");
  AskLines(run, 11, 11, "Structure Name", [&](const std::string& answer) {
    AddStructureToList(run.selections, console::UpperCase(answer));
  });
}

void AskReplace(StrminRun& run) {
  NewFrame(run);
  Text(run, 6, 15, "The PXF files that are already present in the destination directory");
  Text(run, 7, 15, "will normally be used by default. If you want to replace the PXF files");
  Text(run, 8, 15, "now present with ones generated from the CALMA stream file, providing");
  Text(run, 9, 15, "the particular structure is present in the CSF file, you may do so.");
  Text(run, 10, 15, "No file will be replaced without this permission, but any PXF files");
  Text(run, 11, 15, "that are needed to make other PXF files and don't exist will be added.");
  At(run, 13, 14);
  run.params.replaceExisting = console::AskYesNo(*run.console, "Replace Any PXF Files Already Present (y or n)", "n");
}

void AskPrinting(StrminRun& run) {
  NewFrame(run);
  Text(run, 6, 15, "You can print a report on your line printer if you want to keep a log");
  Text(run, 7, 15, "of the conversion process.");
  At(run, 9, 13);
  run.console->printing = console::AskYesNo(*run.console, "Print Report on Line Printer (y or n)", "n");
}

}  // namespace

void ShowLimits(StrminRun& run) {
  Text(run, 5, 9, "Limits Set:");
  using platform::PrintedNumber;
  Text(run, 6, 9,
       PrintedNumber(4680) + "Boxes," + PrintedNumber(4095) + "Paths," + PrintedNumber(32766) + "Vtx," +
           PrintedNumber(4095) + "Cells," + PrintedNumber(15) + "Ranks," + PrintedNumber(1000) + "Struct.");
}

void RunDialogue(StrminRun& run) {
  AskPaths(run);
  AskUnits(run);
  AskVaxFilter(run);
  AskList(run, "Datatype Selection:", "The CALMA may have different Datatypes. Only the Datatypes that you",
          "want may be specified.", "Datatypes to Accept", run.selections.datatypes, NoDatatypeAcceptedMessage);
  AskList(run, "Layer Selection:", "Some layers in the CALMA drawing may be unnecessary. Only the CALMA",
          "layers that you want may be specified.", "Layers to Accept", run.selections.layers, NoLayerAcceptedMessage);
  AskEquates(run);
  AskStructures(run);
  AskReplace(run);
  AskPrinting(run);
}

}  // namespace strmin
