// The built program run as a script would run it, in a fresh drawing
// directory, with its .PGL bytes checked against instructions worked out
// from the plot rules.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/install_paths.h"
#include "plotgl/plot_config.h"
#include "tests/testkit/drawing_fixture.h"
#include "plotgl/plotgl_test_support.h"
#include "tests/testkit/run_program.h"
#include "tests/testkit/signal_at_question.h"
#include "tests/testkit/temp_dir.h"

namespace plotgl {
namespace {

// The path of the built program comes in as a macro from the build, and each test starts it as a
// process of its own.
const std::string kPlotgl = DRAV_TOOL_PATH;

// CELLA: 0 to 1000 by 0 to 500 mils, one box on layer 1; FLAT has no height.
testkit::FixtureDrawing Drawing() {
  // The unit name "mil" is a known one, so no run stops to ask for the paper width. CELLA has
  // twice the width of its height, which makes the upright and turned scales differ.
  testkit::FixtureDrawing d;
  d.consts = "3.50\r\n 1 \r\nmil\r\nrbgmycwo\r\n";
  testkit::FixtureCell a;
  a.name = "CELLA";
  a.outline = {0, 0, 1000, 500};
  a.boxes = {{1, 0, 0, 100, 50}};
  testkit::FixtureCell flat;
  flat.name = "FLAT";
  flat.outline = {0, 0, 1000, 0};
  flat.boxes = {{1, 0, 0, 1000, 0}};
  d.cells = {a, flat};
  return d;
}

// The shots are the screens cut out of standard output, in order. Showed searches the whole output
// and does not tell on which screen a text stood; tests that care about the place look into shots.
struct Ran {
  testkit::RunResult result;
  std::vector<std::vector<std::string>> shots;
  bool Showed(const std::string& text) const { return result.out.find(text) != std::string::npos; }
};

// A fresh directory for each instance, holding the drawing and a PLOT_1.PCF that plots into a
// file. PLOT_1 is the name offered at the configuration question, so a bare Enter there takes this
// file.
struct PlotDir {
  PlotDir() {
    Drawing().WriteTo(dir.path());
    PlotConfig file;
    file.outputKind = "F";
    testkit::WriteBytes(dir / "PLOT_1.PCF", FormatPlotConfig(file));
  }
  // Sets directory, input and time limit over whatever the caller passed, and leaves its
  // environment and output settings alone. It can be called again on the same instance; files of
  // the run before are then still there.
  Ran Run(const std::vector<std::string>& args, const std::string& input,
          testkit::RunOptions options = {}) const {
    options.cwd = dir.path();
    options.input = input;
    // A program that waits or asks for ever is ended after this time instead of hanging the tests.
    options.timeoutSeconds = 30;
    Ran ran;
    ran.result = testkit::RunProgram(kPlotgl, args, options);
    ran.shots = testkit::SplitSnapshots(ran.result.out);
    return ran;
  }
  testkit::TempDir dir;
};

// Every line gets its CR LF, the last one too, as in the plot file that the result is compared
// with.
std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

// The window of CELLA at its largest scale: 1000 by 1000 x 0.7368421 mils
// around (500, 250), so y runs from -118.42 to 618.42.
const std::string kCellAPlot = Lines({
    "IN;", "IP510,510,10204,7653;", "IW510,510,10204,7653;", "VS20;", "SC0,1000,-119,618;",
    "SP1;", "LT;", "PU;", "PA0,0;", "PD;", "PA100,0;", "PA100,50;", "PA0,50;", "PA0,0;",
    "LT;", "SP0;",
});

// With a cell on the command line the three answers are Enter for the configuration, Enter for the
// plot file name and y for ready. In the window case the height follows from the width, 400 x
// .7368421 = 294.7, so y runs from 50 - 147.4 to 50 + 147.4, rounded down to -98 and 197.
TEST(PlotglBatch, TheThreeCommandLineForms) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* input;
    std::string scaleLine;
  } cases[] = {
      {"cell", {"CELLA"}, "\n\ny\n", "SC0,1000,-119,618;"},
      {"cell in lower case", {"cella"}, "\n\ny\n", "SC0,1000,-119,618;"},
      // Around (100, 50), 400 wide and 280 high: 23.75X across the width.
      {"window", {"cella", "100", "50", "400"}, "\n\ny\n", "SC-100,300,-98,197;"},
      // Configure n, the cell, the .PCF, the plot file, New Scale, Rotate, Ready.
      {"interactive", {}, "n\ncella\n\n\n\n\ny\n", "SC0,1000,-119,618;"},
  };
  for (const Case& c : cases) {
    PlotDir d;
    const Ran ran = d.Run(c.args, c.input);
    EXPECT_EQ(ran.result.exitStatus, 0) << c.what << "\n" << ran.result.err;
    std::string expected = kCellAPlot;
    // Only the 18 characters of the scaling instruction change. The pen moves are in drawing
    // units, and the box lies inside all of these windows, so the rest of the plot is the same.
    expected.replace(expected.find("SC0,1000,-119,618;"), 18, c.scaleLine);
    EXPECT_EQ(testkit::ReadBytes(d.dir / "CELLA.PGL"), expected) << c.what;
    ExpectHp2xxReads(d.dir, "CELLA.PGL");
    // The finished plot stands under its own name, with no temporary file left beside it.
    EXPECT_EQ(testkit::ListFolder(d.dir.path()).find(".tmp"), std::string::npos);
    EXPECT_TRUE(ran.Showed("*** Finished ***")) << c.what;
    EXPECT_TRUE(ran.Showed("Plot File: CELLA.PGL")) << c.what;
    // The size shown on the screen has to match the bytes really in the file, CR LF included.
    EXPECT_TRUE(ran.Showed("Bytes in File: " + std::to_string(expected.size()))) << c.what;
  }
}

TEST(PlotglBatch, TheInteractiveRunShowsTheLargestScales) {
  PlotDir d;
  const Ran ran = d.Run({}, "n\nCELLA\n\n\n\ny\ny\n");
  EXPECT_EQ(ran.result.exitStatus, 0) << ran.result.err;
  // Turned: 1000 mils of x along the paper's height, y as -x.
  const std::string plot = testkit::ReadBytes(d.dir / "CELLA.PGL");
  // The turned window is 1357.143 high around y = 250, from -428.57 to 928.57, which rounds down
  // to -429 and 928. The second pair is the x range 0 to 1000 negated and swapped.
  EXPECT_NE(plot.find("\r\nSC-429,928,-1000,0;\r\n"), std::string::npos) << plot.substr(0, 120);
  // The box corner (100, 50) turned: the drawing's y becomes the first coordinate and minus x the
  // second.
  EXPECT_NE(plot.find("\r\nPA50,-100;\r\n"), std::string::npos);
  ExpectHp2xxReads(d.dir, "CELLA.PGL");
}

// The log of a batch run shows every question of the dialogue and of the
// plot, in order, each in the screen written after its answer, with the
// answer taken.
TEST(PlotglBatch, TheLogShowsEveryQuestionWithItsAnswer) {
  // An empty answer accepts the value in brackets. The answer P brings up the questions about the
  // serial line, but that configuration is stored as PORTCFG. The later Configuration File
  // question is answered with Enter and so takes PLOT_1, which still plots into a file; that is
  // why CELLA.PGL is expected at the end.
  const std::vector<std::pair<std::string, std::string>> asked = {
      {"Configure  (y or n) (n)? ", "y"},
      {"Configuration Title (PLOT_1)? ", ""},
      {"Plotter Basic Step Unit in Inches ( .00098)? ", ""},
      {"Line Dash Spacing (in Inches) ( .1)? ", ""},
      {"Fill Spacing (in Inches) ( .1)? ", ""},
      {"Center or Bottom-Left Plotter Origin (C or L) (L)? ", ""},
      {"Paper Size (A,B,C,D,E) (A)? ", ""},
      {"Bottom-Left Paper Border in Inches ( .5)? ", ""},
      {"Top-Right Paper Border in Inches ( 1)? ", ""},
      {"Bottom Paper Plot Area Edge in Inches ( .5 min) ( .5)? ", ""},
      {"Left Paper Plot Area Edge in Inches ( .5 min) ( .5)? ", ""},
      {"Top Paper Plot Area Edge in Inches ( 7.5 max) ( 7.5)? ", ""},
      {"Right Paper Plot Area Edge in Inches ( 10 max) ( 10)? ", ""},
      {"Use Port or Make File (P or F) (F)? ", "P"},
      {"Baud Rate (1200,2400,4800,9600) ( 9600)? ", ""},
      {"Data Bits (7 or 8) ( 8)? ", ""},
      {"Stop Bits (1 or 2) ( 1)? ", ""},
      {"Parity (N,O,E) (N)? ", ""},
      {"Port (1,2,3,4) ( 1)? ", "2"},
      {"Pen Velocity in cm/sec ( 20)? ", ""},
      {"Hardwire or Xon/Xoff Handshake (H or X) (X)? ", ""},
      {"Intercharacter Delay (see plotter manual) (0)? ", ""},
      {"Turnaround Delay (see plotter manual) (0)? ", ""},
      {"Layers to Draw  (-)? ", ""},
      {"Use Plotter Poly Mode if Available (y or n)  (n)? ", ""},
      {"Draw Path Center Line (y or n)  (n)? ", ""},
      {"Fully Draw Outlined Cells (y or n)  (y)? ", ""},
      {"Cell Outline Pen (1-8)  ( 1)? ", ""},
      {"Layer? ", "3"},
      {"Attribute (Pen,Line,Fill)? ", "P"},
      {"Pen (1-8)? ", "5"},
      {"Layer? ", ""},
      {"Satisfied with Configuration (y or n)  (n)? ", "y"},
      {"Store as Configuration Title (PLOT_1)? ", "PORTCFG"},
      {"Cellname ", "cella"},
      {"Configuration File (PLOT_1)? ", ""},
      {"PATH\\NAME of File (<enter> only for Cellname, omit .PGL) ", ""},
      {"New Scale? ", "4"},
      {"Rotate 90 deg. (y or n) (n)? ", "n"},
      {"Plotter or Disk Ready? (y or n) (n)? ", "y"},
  };
  std::string input;
  // One line for each question, so a question added, dropped or asked twice shifts all the answers
  // after it.
  for (const auto& [question, answer] : asked) input += answer + "\n";
  PlotDir d;
  const Ran ran = d.Run({}, input);
  ASSERT_EQ(ran.result.exitStatus, 0) << ran.result.err;
  EXPECT_TRUE(testkit::Exists(d.dir / "PORTCFG.PCF"));
  EXPECT_TRUE(testkit::Exists(d.dir / "CELLA.PGL"));
  // Kept across the questions and moved past each screen that matched. The next question must
  // therefore appear on a later screen, which is how the order is checked.
  std::size_t shot = 0;
  for (const auto& [question, answer] : asked) {
    // Where the answer is empty, this is the question alone.
    const std::string shown = question + answer;
    bool found = false;
    for (; shot < ran.shots.size() && !found; ++shot) {
      for (const std::string& row : ran.shots[shot]) found = found || row.find(shown) != std::string::npos;
    }
    ASSERT_TRUE(found) << "\"" << shown << "\" not in a screen after the one before\n" << ran.result.out;
  }
}

// Status 2 stands for a wrong number of words, 1 for a plot that failed, and 0 for a run the
// operator ended by choice, such as not answering y at the ready question or pressing Enter at the
// cell name.
TEST(PlotglBatch, EndingsThatPlotNothing) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* input;
    int status;
    const char* shown;
    bool noAnswerLeft = false;  // ended by a question asked again after input ended
  } cases[] = {
      {"two words", {"CELLA", "100"}, "", 2, "plotgl cellname x y width"},
      {"five words", {"CELLA", "1", "2", "3", "4"}, "", 2, "plotgl cellname x y width"},
      {"missing cell", {"NOCELL"}, "\n\ny\n", 1, "NOCELL Missing from CELLS.DBD!"},
      {"window of a missing cell", {"NOCELL", "1", "2", "3"}, "\n\ny\n", 1, "NOCELL Missing from CELLS.DBD!"},
      {"window of a device name", {"CON", "1", "2", "3"}, "\n\ny\n", 1, "CON Missing from CELLS.DBD!"},
      {"not ready", {"CELLA"}, "\n\n\n", 0, "*** Finished ***"},
      {"interactive without a cell", {}, "n\n\n", 0, "Cellname "},
      {"interactive, a cell not in the catalogue, then Enter", {}, "n\nNOCELL\n\n", 0, "Cellname NOCELL"},
      {"interactive, a cell not in the catalogue, then no input", {}, "n\nNOCELL\n", 1, "Cellname NOCELL", true},
      {"no such configuration", {"CELLA"}, "NONE\n", 1, "PCF File Not Found ... Hit <enter> to Continue, <esc> to Exit!",
       true},
      {"zero height", {"FLAT"}, "\n\ny\n", 1, "Drawing Extent is Empty!"},
      {"zero width window", {"CELLA", "1", "2", "0"}, "\n\ny\n", 1, "Drawing Extent is Empty!"},
  };
  for (const Case& c : cases) {
    PlotDir d;
    const Ran ran = d.Run(c.args, c.input);
    EXPECT_EQ(ran.result.exitStatus, c.status) << c.what << "\n" << ran.result.err;
    // Guards against a question repeated without end once the input has run out.
    EXPECT_FALSE(ran.result.timedOut) << c.what;
    EXPECT_TRUE(ran.Showed(c.shown)) << c.what << "\n" << ran.result.out;
    EXPECT_EQ(testkit::ListFolder(d.dir.path()).find(".PGL"), std::string::npos) << c.what;
    // A question that would come round again with no input left ends at once.
    if (c.noAnswerLeft) {
      EXPECT_NE(ran.result.err.find("No answer left on standard input"), std::string::npos) << c.what << "\n"
                                                                                             << ran.result.err;
      // Runs cut off for want of an answer are not held to the closing screen checked below.
      continue;
    }
    ASSERT_FALSE(ran.shots.empty()) << c.what;
    const std::vector<std::string>& last = ran.shots.back();
    // The other endings, wrong usage included, share one last screen. Rows count from 0, so these
    // are screen rows 20 and 25.
    EXPECT_NE(last[19].find("*** Finished ***"), std::string::npos) << c.what;
    EXPECT_NE(last[24].find("Paused ... Hit any Key to Exit"), std::string::npos) << c.what;
  }
}

TEST(PlotglBatch, APlotFileNameMayHoldAPath) {
  PlotDir d;
  // The name is typed with a backslash, in DOS manner, and in lower case. It must lead to
  // plots/FIRST.PGL: the folder keeps its case, while the file name goes to capitals.
  const Ran ran = d.Run({"CELLA"}, "\nplots\\first\ny\n");
  EXPECT_EQ(ran.result.exitStatus, 1) << "the folder is missing";
  EXPECT_TRUE(ran.Showed("Plot File Could not be Written!"));

  testkit::TempDir& dir = const_cast<testkit::TempDir&>(d.dir);
  // The program does not make the folder itself. The same answers in the same directory succeed
  // once it exists, so the missing folder was the only cause of the first failure.
  ASSERT_EQ(::system(("mkdir " + dir / "plots").c_str()), 0);
  const Ran again = d.Run({"CELLA"}, "\nplots\\first\ny\n");
  EXPECT_EQ(again.result.exitStatus, 0) << again.result.err;
  EXPECT_EQ(testkit::ReadBytes(d.dir / "plots/FIRST.PGL"), kCellAPlot);
  ExpectHp2xxReads(d.dir, "plots/FIRST.PGL");
  // A typed name replaces the one taken from the cell; the plot is not written under both.
  EXPECT_FALSE(testkit::Exists(d.dir / "CELLA.PGL"));
}

TEST(PlotglBatch, AConfigurationNotFoundIsAskedAgainWhileInputLasts) {
  PlotDir d;
  PlotConfig other;
  other.outputKind = "F";
  // CELLA has its box on layer 1 only. Drawing layer 2 alone gives an empty plot, which shows that
  // OTHER was used and not PLOT_1.
  other.layersToDraw = "2";
  testkit::WriteBytes(d.dir / "OTHER.PCF", FormatPlotConfig(other));
  // The lines answer in turn the configuration, the configuration again, the plot file and the
  // ready question; the message in between takes no line of its own.
  const Ran ran = d.Run({"CELLA"}, "nothing\nother\n\ny\n");
  EXPECT_EQ(ran.result.exitStatus, 0) << ran.result.err;
  EXPECT_TRUE(ran.Showed("PCF File Not Found"));
  // Standard error names the file that was looked for.
  EXPECT_NE(ran.result.err.find("PCF File Not Found ... Hit <enter> to Continue, <esc> to Exit! (NOTHING.PCF)"),
            std::string::npos)
      << ran.result.err;
  // Found in the end, it needs no copy of the default.
  EXPECT_EQ(ran.result.err.find("a default plot configuration"), std::string::npos) << ran.result.err;
  // Not found, the default configuration to copy follows the summary.
  const Ran missing = d.Run({"CELLA"}, "nothing\n");
  // With one wrong name and no more input, the question cannot be asked again, and the run ends as
  // failed.
  EXPECT_EQ(missing.result.exitStatus, 1);
  EXPECT_TRUE(missing.result.err.ends_with("plotgl: a default plot configuration (into a plot file) is " +
                                           platform::TemplatePath("PLOT_1.PCF") +
                                           ": copy it into the current directory as NOTHING.PCF\n"))
      << missing.result.err;
  // Layer 1 is not drawn: the plot holds only its start and end.
  const std::string plot = testkit::ReadBytes(d.dir / "CELLA.PGL");
  // The second run plotted nothing, so this file still comes from the first one.
  EXPECT_EQ(plot.find("PA0,0;"), std::string::npos);
  EXPECT_TRUE(plot.ends_with("\r\nLT;\r\nSP0;\r\n"));
  ExpectHp2xxReads(d.dir, "CELLA.PGL");
}


// The inputs differ in length because a plot to the port asks for no plot file name: one Enter for
// the configuration and then y.
TEST(PlotglBatch, RefusalsAndPortFailuresEndBeforeAnythingIsPlotted) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* input;
    // Changes one configuration that is otherwise the default with file output, so each case has a
    // single cause. Lambdas without captures convert to this plain function pointer.
    void (*change)(PlotConfig&);
    const char* shown;
  } cases[] = {
      {"a scale of 0", {}, "n\nCELLA\n\n\n0\n\ny\n", [](PlotConfig&) {}, "Scale Must be Above Zero!"},
      {"a step of 0", {"CELLA"}, "\n\ny\n", [](PlotConfig& c) { c.stepInches = 0; }, "Plotter Step Unit is Zero!"},
      {"an empty plot area", {"CELLA"}, "\n\ny\n", [](PlotConfig& c) { c.areaRight = c.areaLeft; },
       "Plot Area is Empty!"},
      {"a port that is not there", {"CELLA"}, "\ny\n", [](PlotConfig& c) { c.outputKind = "P"; },
       "Plotter Port Could not be Opened!"},
      {"an unknown handshake", {"CELLA"}, "\ny\n",
       [](PlotConfig& c) {
         c.outputKind = "P";
         c.handshake = "Q";
       },
       "Unknown Protocol"},
      {"an unusable baud rate", {"CELLA"}, "\ny\n",
       [](PlotConfig& c) {
         c.outputKind = "P";
         // 300 is not among the rates that the configuration dialogue offers.
         c.baudRate = 300;
       },
       "Plotter Baud NOT Set!"},
  };
  for (const Case& k : cases) {
    PlotDir d;
    PlotConfig config;
    config.outputKind = "F";
    k.change(config);
    testkit::WriteBytes(d.dir / "PLOT_1.PCF", FormatPlotConfig(config));
    testkit::RunOptions options;
    // Points the first port at a path that does not exist, so that no real serial line is touched.
    // The handshake and baud cases run with the same path yet expect their own messages, so those
    // settings must be refused without a working port.
    options.env["DRAV_COM1"] = d.dir / "no-such-tty";
    const Ran ran = d.Run(k.args, k.input, options);
    EXPECT_EQ(ran.result.exitStatus, 1) << k.what << "\n" << ran.result.err;
    EXPECT_TRUE(ran.Showed(k.shown)) << k.what;
    // The reason is given twice, on the screen and, after the program's name, on standard error.
    EXPECT_NE(ran.result.err.find(std::string("plotgl: ") + k.shown), std::string::npos) << k.what << ran.result.err;
    EXPECT_EQ(testkit::ListFolder(d.dir.path()).find(".PGL"), std::string::npos) << k.what;
  }
}

// The disk fills while the plot file is written: the plot before stays
// whole, no temporary file is left, and the run says so.
TEST(PlotglBatch, AFullDiskLeavesTheOldPlotWhole) {
  for (const int boxes : {3, 2000}) {  // the failure at the end, and in the middle
    testkit::TempDir dir;
    testkit::FixtureDrawing d = Drawing();
    // Raises the box limit to 2000 so that the larger case still fits into one cell.
    d.form = "RANK=5\r\nBOX=2000\r\nPATH=20\r\nVTX=200\r\nCELL=20\r\n";
    // Starts at 1 because CELLA already has a box, which makes the total equal to boxes. Each box
    // is shifted by a mil, so no two are alike.
    for (int b = 1; b < boxes; ++b) d.cells[0].boxes.push_back({1, b, b, b + 10, b + 5});
    d.WriteTo(dir.path());
    PlotConfig file;
    file.outputKind = "F";
    testkit::WriteBytes(dir / "PLOT_1.PCF", FormatPlotConfig(file));
    testkit::WriteBytes(dir / "CELLA.PGL", "the plot before\r\n");
    testkit::RunOptions options;
    options.cwd = dir.path();
    options.input = "\n\ny\n";
    // A limit of 200 bytes on a file plays the full disk. The plot with one box takes 156 bytes
    // and would fit; two more boxes already carry it over the limit.
    options.fileSizeLimit = 200;
    const testkit::RunResult ran = testkit::RunProgram(kPlotgl, {"CELLA"}, options);
    EXPECT_EQ(ran.exitStatus, 1) << boxes << ran.err;
    EXPECT_NE(ran.err.find("Plot File Could not be Written!"), std::string::npos) << ran.err;
    // The old bytes can only survive if the new plot is written elsewhere first and takes the name
    // when it is complete.
    EXPECT_EQ(testkit::ReadBytes(dir / "CELLA.PGL"), "the plot before\r\n");
    const std::string files = testkit::ListFolder(dir.path());
    EXPECT_EQ(files.find("tmp"), std::string::npos) << files;
  }
}


// A cell file that cannot be read is named once, however often the walk
// comes to it (each placement, each layer pass); the rest is plotted and
// the run does not count as complete.
TEST(PlotglBatch, AMissingCellFileIsReportedOnceAndTheRestIsPlotted) {
  testkit::TempDir dir;
  testkit::FixtureDrawing d = Drawing();
  testkit::FixtureCell child;
  child.name = "CHILD";
  child.outline = {0, 0, 10, 10};
  child.boxes = {{2, 0, 0, 10, 10}};
  d.cells.push_back(child);
  // CELLA now places another cell, so its rank has to be one above that of CHILD.
  d.cells[0].rank = 2;
  // Three placements bring the walk to the same unreadable file several times in each layer pass,
  // which is what a repeated message would come from.
  d.cells[0].refs = {{"CHILD", 0, false, 200, 100}, {"CHILD", 0, false, 400, 100}, {"CHILD", 0, false, 600, 100}};
  d.WriteTo(dir.path());
  // Removed only after the whole drawing was written, so the other files still refer to CHILD.
  std::filesystem::remove(dir / "CHILD.BPV");
  PlotConfig file;
  file.outputKind = "F";
  testkit::WriteBytes(dir / "PLOT_1.PCF", FormatPlotConfig(file));
  testkit::RunOptions options;
  options.cwd = dir.path();
  options.input = "\n\ny\n";
  const testkit::RunResult ran = testkit::RunProgram(kPlotgl, {"CELLA"}, options);
  EXPECT_EQ(ran.exitStatus, 1) << ran.err;
  std::size_t named = 0;
  // Counts the hits; stepping on by one keeps the search from finding the same message again.
  for (std::size_t at = 0; (at = ran.err.find("CHILD.BPV Missing!", at)) != std::string::npos; ++at) ++named;
  EXPECT_EQ(named, 1u) << ran.err;
  EXPECT_NE(ran.err.find(", 1 warning"), std::string::npos) << ran.err;
  // One pause for the message, not one per placement and pass.
  EXPECT_EQ(testkit::SplitSnapshots(ran.out).size(), 6u) << ran.out;
  // A corner of CELLA's own box, which shows that the walk went on without the child.
  EXPECT_NE(testkit::ReadBytes(dir / "CELLA.PGL").find("\r\nPA100,50;\r\n"), std::string::npos);
}

// TOP placing MID (which places four leaves, one outlined) and the leaves
// again, on several layers: a plot file is formed on as many threads as the
// run may use, and what every file of the drawing gives, or a missing or cut
// one, stays that of one thread: the plot's bytes, the screens, stderr and
// the status.
TEST(PlotglBatch, AsManyThreadsAsAllowedPlotWhatOneThreadPlots) {
  testkit::FixtureDrawing d;
  d.consts = "3.50\r\n 1 \r\nmil\r\nrbgmycwo\r\n";
  testkit::FixtureCell mid{"MID", 2, {-100, -100, 900, 300}, {{3, 0, 0, 50, 50}}, {}, {}, 0};
  testkit::FixtureCell top{"TOP", 3, {-100, -100, 900, 700}, {{1, -100, -100, 0, 0}}, {}, {}, 0};
  top.refs.push_back({"MID", 0, false, 0, 400});
  for (int c = 0; c < 4; ++c) {
    testkit::FixtureCell leaf{"L" + std::to_string(c), 1, {0, 0, 200, 200}, {}, {}, {}, 0};
    // Each leaf spreads its 12 boxes over layers 1 to 5, starting one layer further on than the
    // leaf before, so every layer pass has work in several cells.
    for (int b = 0; b < 12; ++b) leaf.boxes.push_back({1 + (b + c) % 5, b * 10, b * 5, b * 10 + 30, b * 5 + 20});
    leaf.paths.push_back({2 + c % 3, c % 2 == 0 ? 8 : -8, {{0, 0}, {100, 40 + c}, {180, 10}}});
    // The second number runs from 0 to 3 here and from 7 down to 4 in TOP, so between them the two
    // cells use all the values 0 to 7.
    mid.refs.push_back({leaf.name, c, c == 3, c * 220, 0});
    top.refs.push_back({leaf.name, 7 - c, false, c * 220, 100});
    d.cells.push_back(leaf);
  }
  // The vector takes copies, so MID and TOP are added only now that their placements are complete.
  d.cells.push_back(mid);
  d.cells.push_back(top);
  struct Case {
    const char* name;
    // Damages the directory after the drawing is written and before the program starts, so the
    // files are spoiled in the same way for each thread count.
    std::function<void(const testkit::TempDir&)> spoil;
  };
  const std::vector<Case> cases = {
      {"every file", [](const testkit::TempDir&) {}},
      {"a missing .BPV", [](const testkit::TempDir& dir) { std::filesystem::remove(dir / "L1.BPV"); }},
      {"a cut .BPV", [](const testkit::TempDir& dir) { std::filesystem::resize_file(dir / "L2.BPV", 200); }},
      {"a cut .CEL", [](const testkit::TempDir& dir) { std::filesystem::resize_file(dir / "MID.CEL", 10); }},
  };
  for (const Case& c : cases) {
    struct Plotted {
      testkit::RunResult ran;
      std::string plot;
    };
    // Makes one run in a directory of its own, built anew from the same drawing. Nothing a run
    // leaves behind can reach the next, and the thread count is the only thing that differs.
    const auto plot = [&](const char* threads) {
      testkit::TempDir dir;
      d.WriteTo(dir.path());
      c.spoil(dir);
      PlotConfig file;
      file.outputKind = "F";
      // A hatch fill and a dashed line bring the style instructions into the comparison as well as
      // plain outlines.
      file.layerFill[3] = "R";
      file.layerLine[2] = "3";
      testkit::WriteBytes(dir / "PLOT_1.PCF", FormatPlotConfig(file));
      testkit::RunOptions options;
      options.cwd = dir.path();
      options.input = "\n\ny\n";
      // The fixed time keeps a date in the output from making two runs differ.
      options.env = {{"DRAV_THREADS", threads}, {"SOURCE_DATE_EPOCH", "1700000000"}};
      Plotted p;
      p.ran = testkit::RunProgram(kPlotgl, {"TOP"}, options);
      p.plot = testkit::ReadBytes(dir / "TOP.PGL");
      return p;
    };
    const Plotted one = plot("1");
    EXPECT_EQ(one.ran.exitStatus, std::string(c.name) == "every file" ? 0 : 1) << c.name << one.ran.err;
    // Makes sure the single-thread plot has pen moves even for a spoiled drawing; otherwise the
    // comparison could pass on empty plots.
    EXPECT_NE(one.plot.find("PA"), std::string::npos) << c.name;
    for (const char* threads : {"2", "4"}) {
      const Plotted many = plot(threads);
      EXPECT_EQ(many.plot, one.plot) << c.name << ", " << threads << " threads";
      // Screens and messages must be equal too, so warnings have to come out in the order of a
      // single thread, whichever thread met the bad file.
      EXPECT_EQ(many.ran.out, one.ran.out) << c.name << ", " << threads << " threads";
      EXPECT_EQ(many.ran.err, one.ran.err) << c.name << ", " << threads << " threads";
      EXPECT_EQ(many.ran.exitStatus, one.ran.exitStatus) << c.name << ", " << threads << " threads";
    }
  }
}

// A run whose screen log cannot be written is aborted at once; the plot
// that was asked for afterwards must not replace a good plot file with an
// empty, aborted one.
TEST(PlotglBatch, ALostScreenLogLeavesTheOldPlotWhole) {
  // Two ways to lose the log: /dev/full fails each write for want of space, and a pipe without a
  // reader fails with a broken pipe, whose signal must not kill the run before it reports and ends
  // with status 1.
  for (const bool readerGone : {false, true}) {
    PlotDir d;
    testkit::WriteBytes(d.dir / "CELLA.PGL", "the plot before\r\n");
    testkit::RunOptions options;
    if (readerGone) {
      options.stdoutReaderGone = true;
    } else {
      options.stdoutPath = "/dev/full";
    }
    // The input would carry the run right through to a plot, ending with y for ready; only the
    // lost log stops it.
    const Ran ran = d.Run({"CELLA"}, "\n\ny\n", options);
    EXPECT_EQ(ran.result.exitStatus, 1) << readerGone << ran.result.err;
    EXPECT_NE(ran.result.err.find("could not be written"), std::string::npos) << ran.result.err;
    EXPECT_EQ(testkit::ReadBytes(d.dir / "CELLA.PGL"), "the plot before\r\n") << readerGone;
    EXPECT_EQ(testkit::ListFolder(d.dir.path()).find("tmp"), std::string::npos);
  }
}

// A plot file or configuration that cannot stand where it is to go is
// refused with the reason named, and nothing is written through a link.
TEST(PlotglBatch, AnUnusableDestinationIsRefusedWithItsReason) {
  struct Case {
    const char* what;
    const char* file;    // made before the run
    const char* make;    // how: link, link-full, folder, none
    // In the configuration cases the first y opens the dialogue, twelve Enters keep the title and
    // the values up to the output question, F chooses a plot file, six more Enters lead to the
    // question whether one is satisfied, and y goes on to the title to store under.
    std::string input;
    const char* reason;  // on standard error beside the message
  } cases[] = {
      {"plot file a link", "CELLA.PGL", "link", "\n\ny\n", "Plot File Could not be Written! (CELLA.PGL: a symbolic link"},
      {"plot file a link to /dev/full", "CELLA.PGL", "link-full", "\n\ny\n",
       "Plot File Could not be Written! (CELLA.PGL: a symbolic link"},
      {"plot file a folder", "CELLA.PGL", "folder", "\n\ny\n", "Plot File Could not be Written! (CELLA.PGL: not a regular"},
      {"configuration a link", "PLOT_1.PCF", "link", "y\n" + std::string(12, '\n') + "F\n" + std::string(6, '\n') + "y\n\n\n",
       "PCF File Could not be Written! (PLOT_1.PCF: a symbolic link"},
      {"configuration title naming a folder", "PLOT_1.PCF", "none",
       "y\n" + std::string(12, '\n') + "F\n" + std::string(6, '\n') + "y\n..\\EVIL\n\n",
       "PCF File Could not be Written! (..\\EVIL: a configuration title cannot name a folder)"},
  };
  for (const Case& k : cases) {
    PlotDir d;
    testkit::TempDir& dir = const_cast<testkit::TempDir&>(d.dir);
    testkit::TempDir elsewhere;
    // The target of the link lies in another directory; its unchanged content shows that nothing
    // was written through the link.
    testkit::WriteBytes(elsewhere / "kept", "kept\r\n");
    const std::string at = dir / k.file;
    // PlotDir has already written PLOT_1.PCF, which would stand in the way of the link. For
    // CELLA.PGL there is nothing to remove, and that is no error.
    std::filesystem::remove(at);
    const std::string how = k.make;
    if (how == "link") std::filesystem::create_symlink(elsewhere / "kept", at);
    if (how == "link-full") std::filesystem::create_symlink("/dev/full", at);
    if (how == "folder") std::filesystem::create_directory(at);
    // A configuration is stored only from the dialogue, which the program enters when it is
    // started without a cell name.
    const std::vector<std::string> args = std::string(k.file).ends_with(".PCF") ? std::vector<std::string>{}
                                                                                 : std::vector<std::string>{"CELLA"};
    const Ran ran = d.Run(args, k.input);
    EXPECT_EQ(ran.result.exitStatus, 1) << k.what << "\n" << ran.result.err;
    EXPECT_NE(ran.result.err.find(k.reason), std::string::npos) << k.what << "\n" << ran.result.err;
    EXPECT_EQ(testkit::ReadBytes(elsewhere / "kept"), "kept\r\n") << k.what;
    // The link must still be a link afterwards: putting a regular file in its place would also
    // leave the target untouched but would still change the directory.
    EXPECT_EQ(std::filesystem::is_symlink(at), how.starts_with("link")) << k.what;
    EXPECT_EQ(testkit::ListFolder(dir.path()).find("tmp"), std::string::npos) << k.what;
    // Where the title ..\EVIL would end up if it were taken as a path, one level above the drawing
    // directory.
    EXPECT_FALSE(testkit::Exists(std::filesystem::path(dir.path()).parent_path() / "EVIL.PCF")) << k.what;
  }
}


// A signal while a question waits is no answer: the run ends as the other
// endings do, status 1, and plots nothing.
TEST(PlotglBatch, ASignalAtAQuestionEndsTheRun) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    // The answers typed before the signal, which choose the question that is waiting: none for the
    // configuration file, two Enters for ready, and n for the cell name.
    const char* before;
  } cases[] = {
      {"configuration file", {"CELLA"}, ""},
      {"ready", {"CELLA"}, "\n\n"},
      {"cell name", {}, "n\n"},
  };
  for (const Case& k : cases) {
    // SIGINT, as sent by Ctrl-C, and SIGTERM.
    for (const int sig : {2, 15}) {
      PlotDir d;
      testkit::SignalAtQuestion how;
      how.cwd = d.dir.path();
      how.signal = sig;
      how.typedBefore = k.before;
      const testkit::SignalledRun r = testkit::RunWithSignalAtQuestion(kPlotgl, k.args, how);
      // If no signal was sent, the checks below would judge an ordinary ending.
      ASSERT_TRUE(r.signalled) << k.what;
      // A status of 1 means that the program ended by itself; the signal must not simply kill it,
      // and the closing screen is still written.
      EXPECT_EQ(r.exitStatus, 1) << k.what << " " << sig << r.err;
      EXPECT_NE(r.out.find("*** Finished ***"), std::string::npos) << k.what;
      EXPECT_FALSE(testkit::Exists(d.dir / "CELLA.PGL")) << k.what;
    }
  }
}

}  // namespace
}  // namespace plotgl
