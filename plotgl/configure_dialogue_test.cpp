/*
 * Drives the whole dialogue with scripted answers on a test console, then checks the questions
 * asked, the screen as it stood at each one, the resulting PlotConfig and the stored PCF file. An
 * empty answer stands for Enter, and answers are consumed strictly in order, so the scripts depend
 * on the exact sequence of questions: one question more or less shifts all that follow. Each test
 * works in its own temporary directory, because configurations are files of the current directory.
 * The PcfFile tests at the end mostly exercise loading and storing directly.
 */
#include "plotgl/configure_dialogue.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <limits>

#include "console/error_trap.h"
#include "plotgl/pcf_file.h"
#include "plotgl/plotgl_test_support.h"

namespace plotgl {
namespace {

// Answers in dialogue order for a run that keeps every value: the title,
// page 1 (11 questions), page 2 with port questions (10), page 3 (5 and the
// layer question).
std::vector<std::string> KeepEverything() { return std::vector<std::string>(1 + 11 + 10 + 6, ""); }

// The directory is empty, so loading finds no file and the defaults of PlotConfig are what Enter
// keeps.
TEST(ConfigureDialogue, AFirstRunWithEnterEverywhereStoresTheDefaults) {
  InTempDir here;
  std::vector<std::string> lines = KeepEverything();
  lines.push_back("y");  // satisfied
  lines.push_back("");   // store as PLOT_1
  PlotterConsole t = MakePlotterConsole(lines);
  PlotConfig config;
  EXPECT_TRUE(ConfigureDialogue(*t, config, "").stored);
  const std::string file = testkit::ReadBytes(here.dir / "PLOT_1.PCF");
  EXPECT_EQ(file, FormatPlotConfig(PlotConfig{}));
  EXPECT_TRUE(file.starts_with("P\r\n 9600  8  1 \r\nN\r\n"));
  // Equal counts show that each scripted answer was used once and no question came round again.
  EXPECT_EQ(t.device->asked.size(), lines.size());
}

TEST(ConfigureDialogue, QuestionsStandWhereAndHowTheDialogueAsksThem) {
  InTempDir here;
  std::vector<std::string> lines = KeepEverything();
  // Index 19 is the handshake question: the title is 0, page one 1 to 11, and page two starts at
  // 12. The extra question then takes index 20, which is why an answer is inserted there.
  lines[19] = "H";  // hardwired: the CTS/DSR question comes in
  lines.insert(lines.begin() + 20, "");
  lines.push_back("y");
  lines.push_back("");
  PlotterConsole t = MakePlotterConsole(lines);
  PlotConfig config;
  ConfigureDialogue(*t, config, "");
  // Each case gives the question's index, row, colour and full text. The two delays are expected
  // on rows 18 and 19 because the hardwired question pushes them down by one.
  const std::vector<AskedQuestion> cases = {
      {0, 5, 15, "Configuration Title (PLOT_1)? "},
      {1, 7, 14, "Plotter Basic Step Unit in Inches ( .00098)? "},
      {2, 9, 10, "Line Dash Spacing (in Inches) ( .1)? "},
      {4, 12, 14, "Center or Bottom-Left Plotter Origin (C or L) (L)? "},
      {5, 14, 11, "Paper Size (A,B,C,D,E) (A)? "},
      {8, 18, 10, "Bottom Paper Plot Area Edge in Inches ( .5 min) ( .5)? "},
      {9, 19, 10, "Left Paper Plot Area Edge in Inches ( .5 min) ( .5)? "},
      {10, 20, 10, "Top Paper Plot Area Edge in Inches ( 7.5 max) ( 7.5)? "},
      {11, 21, 10, "Right Paper Plot Area Edge in Inches ( 10 max) ( 10)? "},
      {12, 5, 11, "Use Port or Make File (P or F) (P)? "},
      {13, 7, 14, "Baud Rate (1200,2400,4800,9600) ( 9600)? "},
      {17, 11, 14, "Port (1,2,3,4) ( 1)? "},
      {18, 13, 13, "Pen Velocity in cm/sec ( 20)? "},
      {20, 16, 15, "Use CTS or DSR for Handshake (CTS or DSR) (DSR)? "},
      {21, 18, 11, "Intercharacter Delay (see plotter manual) (0)? "},
      {22, 19, 11, "Turnaround Delay (see plotter manual) (0)? "},
      {23, 5, 14, "Layers to Draw  (-)? "},
      {27, 12, 15, "Cell Outline Pen (1-8)  ( 1)? "},
      {28, 20, 15, "Layer? "},
      {29, 21, 14, "Satisfied with Configuration (y or n)  (n)? "},
      {30, 22, 15, "Store as Configuration Title (PLOT_1)? "},
  };
  // 28 answers that keep everything, one for the extra handshake question, and two for satisfied
  // and store.
  ASSERT_EQ(t.device->asked.size(), 31u);
  ExpectQuestions(*t.device, cases);
  // Question 12 is the first of page two, so this checks that the page drew its frame before
  // asking.
  EXPECT_EQ(t.device->asked[12].RowBytes(3, 36, 46), " Configure ");
  EXPECT_EQ(t.device->asked[12].RowBytes(17, 36, 45), " Messages ");
}

TEST(ConfigureDialogue, CentreOriginHintsAndPaperSizes) {
  InTempDir here;
  std::vector<std::string> lines = KeepEverything();
  // Typed in lower case to show that both answers are upper-cased before they are used and stored.
  lines[4] = "c";  // origin
  lines[5] = "b";  // paper 17 x 11
  lines.push_back("y");
  lines.push_back("");
  PlotterConsole t = MakePlotterConsole(lines);
  PlotConfig config;
  ConfigureDialogue(*t, config, "");
  EXPECT_EQ(config.origin, "C");
  EXPECT_EQ(config.paperSize, "B");
  // With the origin in the centre and borders 0.5 and 1, the limits are 0.5 - 5.5 = -5, 0.5 - 8.5
  // = -8, 5.5 - 1 = 4.5 and 8.5 - 1 = 7.5. The values in the last brackets are unchanged, since
  // the limits do not alter the present area.
  EXPECT_EQ(t.device->Question(8), "Bottom Paper Plot Area Edge in Inches (-5 min) ( .5)? ");
  EXPECT_EQ(t.device->Question(9), "Left Paper Plot Area Edge in Inches (-8 min) ( .5)? ");
  EXPECT_EQ(t.device->Question(10), "Top Paper Plot Area Edge in Inches ( 4.5 max) ( 7.5)? ");
  EXPECT_EQ(t.device->Question(11), "Right Paper Plot Area Edge in Inches ( 7.5 max) ( 10)? ");
}

TEST(ConfigureDialogue, AnIllegalAreaIsAskedAgainAndHintsAreNotEnforced) {
  InTempDir here;
  std::vector<std::string> lines = KeepEverything();
  lines[8] = "5";   // bottom
  lines[10] = "5";  // top: not above the bottom
  // Index 12 follows the right edge, the last of the four area questions, so these answers feed
  // the second asking.
  lines.insert(lines.begin() + 12, {"1", "0.2", "6", "9"});
  lines.push_back("y");
  lines.push_back("");
  PlotterConsole t = MakePlotterConsole(lines);
  PlotConfig config;
  ConfigureDialogue(*t, config, "");
  // The screen as it stood when the bottom edge was asked for the second time: message written,
  // old answers cleared.
  const platform::ScreenMemory& again = t.device->asked[12];
  EXPECT_EQ(again.CursorRow(), 18);
  EXPECT_EQ(again.RowBytes(22, 6, 18), "Illegal Area!");
  EXPECT_EQ(again.ForegroundAt(22, 6), 12);
  EXPECT_EQ(again.RowBytes(19, 4, 77), std::string(74, ' '));  // the old answers are gone
  EXPECT_FLOAT_EQ(config.areaBottom, 1);
  // 0.2 lies below the 0.5 minimum shown in the question and is still accepted.
  EXPECT_FLOAT_EQ(config.areaLeft, 0.2f);
  EXPECT_FLOAT_EQ(config.areaTop, 6);
  EXPECT_FLOAT_EQ(config.areaRight, 9);
}

TEST(ConfigureDialogue, ClampsAndReplacementsOfPageThree) {
  InTempDir here;
  std::vector<std::string> lines(1 + 11, "");
  lines.push_back("F");  // file output: no port questions
  // The last answer here is the outline pen: 0 is clamped up to 1.
  lines.insert(lines.end(), {"3-5 -8", "Y", "n", "n", "0"});
  // Layer edits: layer, attribute, value.
  lines.insert(lines.end(), {"1", "p", "9",  "2", "P", "4",  "3", "l", "3",  "4", "L", "7",  "5", "line", "none",
                             "6", "L", "",   "7", "f", "r",  "8", "F", "x",  "33", "0", "9", "Q", "9", "fill", "",
                             "10.6", "f", "h"});
  // Entries above differ in length. "33" and "0" are refused as layers and ask for no attribute,
  // "Q" asks for no value, and "fill" counts as F. "10.6" rounds to layer 11.
  lines.push_back("");  // end of the table
  lines.push_back("Y");
  lines.push_back("");
  PlotterConsole t = MakePlotterConsole(lines);
  PlotConfig config;
  ConfigureDialogue(*t, config, "");
  EXPECT_EQ(config.outputKind, "F");
  EXPECT_EQ(config.layersToDraw, "3-5 -8");
  EXPECT_EQ(config.polyMode, "Y");
  EXPECT_EQ(config.outlinePen, 1);
  // 9 is no valid pen, so the layer falls back to pen 1.
  EXPECT_EQ(config.layerPen[1], 1);
  EXPECT_EQ(config.layerPen[2], 4);
  EXPECT_EQ(config.layerLine[3], "3");
  EXPECT_EQ(config.layerLine[4], "-");
  // "line" is read as L, but "none" does not begin with a digit from 0 to 6, so the line becomes
  // "-".
  EXPECT_EQ(config.layerLine[5], "-");
  EXPECT_EQ(config.layerLine[6], "-");
  EXPECT_EQ(config.layerFill[7], "R");
  EXPECT_EQ(config.layerFill[8], "-");
  EXPECT_EQ(config.layerFill[9], "-");
  EXPECT_EQ(config.layerPen[9], 1);  // "Q" changes nothing
  EXPECT_EQ(config.layerFill[11], "H");
  EXPECT_EQ(testkit::ReadBytes(here.dir / "PLOT_1.PCF"), FormatPlotConfig(config));

  // Same directory as before, so this run loads the PLOT_1.PCF that the first one stored. It
  // checks the upper clamp of the outline pen, 9 to 8.
  std::vector<std::string> high(1 + 11, "");
  high.insert(high.end(), {"F", "", "", "", "", "9", "", "Y", ""});
  PlotterConsole u = MakePlotterConsole(high);
  PlotConfig other;
  ConfigureDialogue(*u, other, "");
  EXPECT_EQ(other.outlinePen, 8);
}

TEST(ConfigureDialogue, LayerTableShowsEachLayersStyleAndColour) {
  InTempDir here;
  std::vector<std::string> lines = KeepEverything();
  // Replaces the empty answer that would have ended the table with an edit: layer 12, pen 7. The
  // empty answer below then ends it.
  lines.back() = "12";
  lines.insert(lines.end(), {"P", "7", "", "y", ""});
  PlotterConsole t = MakePlotterConsole(lines);
  PlotConfig config;
  // Set before the dialogue starts; with no PCF file in the directory, loading leaves them alone.
  config.layerLine[3] = "5";
  config.layerFill[4] = "V";
  // Ten letters only, with the ninth no known colour.
  ConfigureDialogue(*t, config, "rbgmycwoXr");
  // Index 27 asks the layer, 28 the attribute and 29 the pen, so 30 shows the table redrawn after
  // the edit.
  const platform::ScreenMemory& s = t.device->asked[30];  // the second "Layer" question
  EXPECT_EQ(s.RowBytes(14, 6, 17), "Layer: 1 2 3");
  // Layers 29 to 32 by their last digits, layer 32 in column 75.
  EXPECT_EQ(s.RowBytes(14, 69, 75), "9 0 1 2");
  EXPECT_EQ(s.RowBytes(15, 6, 10), "Pen: ");
  // Layer 12 stands in column 11 + 2 * 12 = 35, which is the same as 13 + 2 * 11.
  EXPECT_EQ(s.CharAt(15, 13 + 2 * 11), '7');
  EXPECT_EQ(s.CharAt(15, 13), '1');
  EXPECT_EQ(s.CharAt(15, 15), '2');
  EXPECT_EQ(s.CharAt(16, 11 + 2 * 3), '5');
  EXPECT_EQ(s.CharAt(17, 11 + 2 * 4), 'V');
  // The Fill row stands on the frame's message separator: the table's row
  // is a clean panel row, not the shading with "Messages" showing through.
  EXPECT_EQ(s.RowBytes(17, 1, 19), "\xb0\xb0\xb0  Fill:  - - - V");
  // Layers 13 to 18, in the columns where the separator's " Messages " would otherwise stand.
  EXPECT_EQ(s.RowBytes(17, 37, 47), "- - - - - -");
  EXPECT_EQ(s.CharAt(18, 13), 'r');
  EXPECT_EQ(s.ForegroundAt(18, 13), 12);
  EXPECT_EQ(s.ForegroundAt(18, 15), 9);
  EXPECT_EQ(s.ForegroundAt(18, 11 + 2 * 8), 14);  // "o"
  EXPECT_EQ(s.ForegroundAt(18, 11 + 2 * 9), 0);   // not a colour letter
  EXPECT_EQ(s.ForegroundAt(14, 13), 14);
  EXPECT_EQ(s.ForegroundAt(15, 13), 10);
  EXPECT_EQ(s.ForegroundAt(16, 13), 11);
  EXPECT_EQ(s.ForegroundAt(17, 13), 13);
}

TEST(ConfigureDialogue, TheTitlesFileSuppliesTheValuesShownAndNotSatisfiedAsksAgainFromTheStep) {
  InTempDir here;
  PlotConfig stored;
  stored.stepInches = 0.0005f;
  stored.outputKind = "F";
  testkit::WriteBytes(here.dir / "PEN8.PCF", FormatPlotConfig(stored));
  // The stored file chooses file output, so page two asks one question only: title, 11, 1 and 6
  // make 19 answers, and "n" lands on the satisfied question at index 19.
  std::vector<std::string> lines(1 + 11 + 1 + 6, "");
  lines[0] = "pen8";
  lines[1] = "0.00025";
  lines.push_back("n");
  // The second round has 18 answers and no title, as the title is asked only once.
  lines.insert(lines.end(), 11 + 1 + 6, "");
  lines.push_back("y");
  lines.push_back("OTHER");
  PlotterConsole t = MakePlotterConsole(lines);
  PlotConfig config;
  ConfigureDialogue(*t, config, "");
  EXPECT_EQ(config.configTitle, "PEN8");
  EXPECT_EQ(t.device->Question(1), "Plotter Basic Step Unit in Inches ( .0005)? ");
  // The second round starts from the step question, showing the new value.
  EXPECT_EQ(t.device->Question(20), "Plotter Basic Step Unit in Inches ( .00025)? ");
  EXPECT_EQ(t.device->asked[20].CursorRow(), 7);
  EXPECT_FLOAT_EQ(config.stepInches, 0.00025f);
  EXPECT_TRUE(testkit::Exists(here.dir / "OTHER.PCF"));
  // Storing under another title leaves the file that was loaded untouched, even though its step
  // was changed in the dialogue.
  EXPECT_EQ(testkit::ReadBytes(here.dir / "PEN8.PCF"), FormatPlotConfig(stored));
}

// Without an operator a question that would come round again ends the run.
TEST(ConfigureDialogue, BatchRunsNeverLoopOnceInputHasEnded) {
  struct Case {
    const char* what;
    std::string pcf;
  };
  PlotConfig illegal;
  // Equal edges make the area illegal. Loaded from the file and kept by empty answers, it would be
  // refused at each asking.
  illegal.areaTop = illegal.areaBottom;
  // The first case has no file and a legal area, so it gets as far as the satisfied question,
  // whose default is "n".
  const Case cases[] = {{"not satisfied", ""}, {"illegal area", FormatPlotConfig(illegal)}};
  for (const Case& k : cases) {
    InTempDir here;
    if (!k.pcf.empty()) testkit::WriteBytes(here.dir / "PLOT_1.PCF", k.pcf);
    PlotterConsole t = MakePlotterConsole({}, /*batch=*/true);
    PlotConfig config;
    const int status = console::RunProgram(*t, [&] {
      ConfigureDialogue(*t, config, "");
      return 0;
    });
    // The lambda would return 0, so a status of 1 shows that the run was ended from inside the
    // dialogue.
    EXPECT_EQ(status, 1) << k.what;
    // Matters for the first case, where no file may appear; in the second the file was there from
    // the start.
    EXPECT_FALSE(testkit::Exists(here.dir / "PLOT_1.PCF") && k.pcf.empty()) << k.what;
  }
}

TEST(PcfFile, AFailedLoadKeepsWhatWasReadAndAFailedStoreSaysSo) {
  InTempDir here;
  PlotConfig written;
  written.outputKind = "F";
  written.baudRate = 2400;
  written.parity = "E";
  const std::string text = FormatPlotConfig(written);
  // Cuts the text just behind the parity line. Output kind, port numbers and parity are whole, and
  // the step that should follow is absent.
  testkit::WriteBytes(here.dir / "CUT.PCF", text.substr(0, text.find("E\r\n") + 3));
  PlotterConsole t = MakePlotterConsole({});
  PlotConfig config;
  // A value unlike the default, so the check below can tell that the failed load left the step
  // alone.
  config.stepInches = 0.5f;
  EXPECT_FALSE(LoadPlotConfig(*t, config, "CUT"));
  EXPECT_EQ(config.outputKind, "F");
  EXPECT_EQ(config.baudRate, 2400);
  EXPECT_EQ(config.parity, "E");
  EXPECT_FLOAT_EQ(config.stepInches, 0.5f);
  EXPECT_FALSE(LoadPlotConfig(*t, config, "NONE"));
  EXPECT_FALSE(LoadPlotConfig(*t, config, "cut"));
  // A title with a folder in it cannot be stored, and the failure is reported by the result.
  EXPECT_FALSE(StorePlotConfig(*t, config, "NO\\SUCH\\DIR"));
  EXPECT_TRUE(StorePlotConfig(*t, config, "GOOD"));
  EXPECT_TRUE(LoadPlotConfig(*t, config, "good"));  // names resolve case-insensitively
  EXPECT_EQ(t.device->seenAtWait.size(), 0u);      // none of this is shown
}

// A value typed beyond the single range is held to the largest single of
// its sign; so is one read from a file. Either way the file stores a number
// that reads back as itself, never "Inf" (which would read back as 0).
TEST(PcfFile, ValuesBeyondTheSingleRangeAreHeldToItAndReadBackAsStored) {
  InTempDir here;
  constexpr float kLargest = std::numeric_limits<float>::max();
  std::vector<std::string> lines = KeepEverything();
  // 1E40 and 1D39 fit a double but exceed the largest single, about 3.4E38. The D exponent is read
  // like E.
  lines[1] = "1E40";    // the step
  lines[2] = "-1D39";   // dash spacing
  lines[3] = "3E38";    // fill spacing: within the range, kept
  lines.push_back("y");
  lines.push_back("");
  PlotterConsole t = MakePlotterConsole(lines);
  PlotConfig config;
  ASSERT_TRUE(ConfigureDialogue(*t, config, "").stored);
  EXPECT_EQ(config.stepInches, kLargest);
  EXPECT_EQ(config.dashSpacing, -kLargest);
  EXPECT_FLOAT_EQ(config.fillSpacing, 3e38f);
  const std::string file = testkit::ReadBytes(here.dir / "PLOT_1.PCF");
  EXPECT_EQ(file.find("Inf"), std::string::npos) << file;
  PlotConfig back;
  ParsePlotConfig(file, back);
  // Reading the file and formatting it again must give the same text, so repeated storing does not
  // make the values drift.
  EXPECT_EQ(FormatPlotConfig(back), file);
  // A few units in the last place are allowed here, as the number has been through its printed
  // form.
  EXPECT_FLOAT_EQ(back.stepInches, config.stepInches);
  EXPECT_FLOAT_EQ(back.dashSpacing, config.dashSpacing);

  std::string edited = file;
  const std::size_t step = edited.find("\r\nN\r\n") + 5;  // line 4 begins with the step
  // The search for the closing blank starts one further on, because the number itself begins with
  // a blank in place of a sign.
  edited.replace(step, edited.find(' ', step + 1) - step, " 1E300");
  PlotConfig fromEdited;
  ParsePlotConfig(edited, fromEdited);
  EXPECT_EQ(fromEdited.stepInches, kLargest);
}

// A configuration is a file of the current directory: a title naming a
// folder neither reads nor replaces a file elsewhere.
TEST(PcfFile, ATitleWithAFolderReachesNoFileOutsideTheCurrentDirectory) {
  InTempDir here;
  std::filesystem::create_directories(here.dir / "inner/sub");
  const std::string stored = FormatPlotConfig(PlotConfig{});
  testkit::WriteBytes(here.dir / "OUT.PCF", stored);
  testkit::WriteBytes(here.dir / "inner/sub/IN.PCF", stored);
  // From inner, OUT.PCF lies one folder up and IN.PCF one folder down, so the titles below name
  // files that do exist.
  ASSERT_EQ(chdir((here.dir / "inner").c_str()), 0);
  PlotterConsole t = MakePlotterConsole({});
  PlotConfig config;
  // Differs from the 9600 in the stored files, so reading either one would show.
  config.baudRate = 1200;
  const std::string absolute = here.dir / "OUT";
  // Covers the parent and a subfolder with both kinds of slash, an absolute path and a drive
  // prefix. c_str() is needed because the list must hold a single type, const char*.
  for (const std::string title : {"..\\OUT", "../OUT", "SUB\\IN", "sub/IN", absolute.c_str(), "C:OUT"}) {
    EXPECT_FALSE(LoadPlotConfig(*t, config, title)) << title;
    EXPECT_FALSE(StorePlotConfig(*t, config, title)) << title;
  }
  EXPECT_EQ(config.baudRate, 1200);  // nothing was read
  // The listings show that no file was created anywhere, and the bytes below that neither existing
  // file was rewritten.
  EXPECT_EQ(testkit::ListFolder(here.dir.path()), "OUT.PCF inner");
  EXPECT_EQ(testkit::ListFolder(here.dir / "inner"), "sub");
  EXPECT_EQ(testkit::ListFolder(here.dir / "inner/sub"), "IN.PCF");
  EXPECT_EQ(testkit::ReadBytes(here.dir / "OUT.PCF"), stored);
  EXPECT_EQ(testkit::ReadBytes(here.dir / "inner/sub/IN.PCF"), stored);
  // A plain title still works from the same directory, so the refusals above come from the folder
  // part of the titles.
  EXPECT_TRUE(StorePlotConfig(*t, config, "HERE"));
  EXPECT_TRUE(testkit::Exists(here.dir / "inner/HERE.PCF"));
}

}  // namespace
}  // namespace plotgl
