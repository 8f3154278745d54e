/*
 * Keeps the wording of the plotter tool in one place, apart from the code that shows it. Fixed
 * texts are compile-time views of string literals, which need no owner and last for the whole run;
 * texts with a value in them are functions that return a new string. Several constants are not
 * whole sentences but pieces to be joined around a number, so their blanks, commas and brackets
 * matter as much as their words. Changing a choice listed in a question changes only what is
 * displayed, not what is accepted.
 */
#pragma once
// The plotter tool's own texts: banner, panel titles, questions, messages.
#include <string>
#include <string_view>

#include "plotgl/plot_setup.h"

namespace plotgl {

inline constexpr std::string_view kBannerTitle = "DRAV to HP-GL Plotter";
// The status bar while the plot is drawn: a blank pauses it.
inline constexpr std::string_view kWorkingPauseOrAbort = "Working ... Hit <space> to Pause, <esc> to Abort ";

// Panel titles and their places.
inline constexpr std::string_view kTitlePlotSetup = " Plot Setup ";
// The blank on either side belongs to the title, here and in the other panel titles, so code that
// places or measures one must count it.
inline constexpr std::string_view kTitleConfigure = " Configure ";
inline constexpr std::string_view kTitlePlotting = " Plotting Information ";
inline constexpr std::string_view kTitleMessages = " Messages ";

// Driver questions.
inline constexpr std::string_view kAskConfigure = "Configure  (y or n)";
// Ends in a blank, unlike the question after it. The trailing blanks are part of the texts, so
// they are easily lost when a question is reworded.
inline constexpr std::string_view kAskCellname = "Cellname ";
inline constexpr std::string_view kAskConfigFile = "Configuration File";
// The doubled backslash is one character on the screen: PATH\NAME.
inline constexpr std::string_view kAskPlotFile = "PATH\\NAME of File (<enter> only for Cellname, omit .PGL) ";
inline constexpr std::string_view kAskReady = "Plotter or Disk Ready? (y or n)";

// Driver messages.
inline constexpr std::string_view kFormMissing = "FORM.DBD Missing!";
inline constexpr std::string_view kCatalogueMissing = "CELLS.DBD Incorrect or Missing!";
inline constexpr std::string_view kConstantsMissing = "CONSTS.DBD Missing!";
inline constexpr std::string_view kDrawingInUse = "Drawing is in Use by Another Program!";
// Names two keys with different outcomes, so the code that waits for an answer has to tell <enter>
// from <esc>.
inline constexpr std::string_view kPcfNotFound = "PCF File Not Found ... Hit <enter> to Continue, <esc> to Exit!";
inline constexpr std::string_view kPortNotAvailable = "Plotter Port Could not be Opened!";
inline constexpr std::string_view kPlotFileNotWritten = "Plot File Could not be Written!";
inline constexpr std::string_view kPlotFileInUse = "Plot File is in Use by Another Program!";
// An aborted plot never replaces a whole one.
inline std::string OldPlotFileKeptText(std::string_view fileName) {
  // The one function with its body in this header; being inline, it can be included by several
  // source files without clashing at link time.
  return std::string(fileName) + " Kept ... Aborted Plot not Written!";
}
inline constexpr std::string_view kPcfNotWritten = "PCF File Could not be Written!";
// Standard error's words for a configuration title refused as a file name.
std::string TitleNamesFolderText(std::string_view title);
// Standard error's hint beside a missing configuration: the installed
// default to copy, and the name to copy it as (empty: its own).
std::string DefaultConfigurationHint(std::string_view templatePath, std::string_view copyAs);
// Puts the name first and adds the blank after it, so the name should come without padding.
std::string MissingCellText(std::string_view name);

// Plot setup.
inline constexpr std::string_view kUnitsUnknown = "Physical Units are Unknown to PLOTGL!";
// The number is formed by platform::PrintedSingle, not by the encoder's NumberText, so it need not
// look as it does in a plot.
std::string AreaWidthText(float inches);
inline constexpr std::string_view kAskUnknownWidth = "What is That Width in the Unknown Units";
inline constexpr std::string_view kMaximumScale = "Maximum Scale:";
// Begins with two blanks and ends in "X", as does the rotated text, while kMaximumScale has no
// number of its own.
std::string MaxScaleNormalText(float scale);
std::string MaxScaleRotatedText(float scale);
inline constexpr std::string_view kAskNewScale = "New Scale";
inline constexpr std::string_view kAskRotate = "Rotate 90 deg. (y or n)";
// The text a setup problem shows; empty for none.
std::string SetupProblemMessage(SetupProblem problem);

// The plot: the placed cell being drawn, and a cell file that could not be
// used (`limitKey` the FORM.DBD key, as "BOX").
std::string PlotingText(std::string_view cellName);
std::string CellFileUnreadableText(std::string_view fileName);
// The key and the limit are both shown, so the user can see which setting to raise and from what
// value.
std::string CellFileTooLongText(std::string_view fileName, std::string_view limitKey, int limit);
std::string CellFileMissingText(std::string_view fileName);

// The summary line on standard error. `where` is IntoFileWhere or
// OnPortWhere.
inline constexpr std::string_view kSummaryNothingPlotted = "nothing plotted";
inline constexpr std::string_view kSummaryHelpShown = "help shown for an unusable command line";
// This and OnPortWhere return a fragment with no blank or full stop at either end; the summaries
// that take a `where` put the blank before it.
std::string IntoFileWhere(std::string_view plotFile);
std::string OnPortWhere(int port);
// Takes no `where`, as its words name neither a file nor a port.
std::string AbortedBeforeItBeganSummary(std::string_view cellName);
// Names the plot file itself instead of taking a `where`, because its words run on after the name:
// "..., OLD.PGL kept as it was".
std::string PlotFileKeptSummary(std::string_view cellName, std::string_view plotFile);
std::string AbortedSummary(std::string_view cellName, std::string_view where);
// Here the cell name opens the line, whereas the lines about aborted plots open with "plot of".
std::string PlottedSummary(std::string_view cellName, std::string_view where);

// Link messages.
inline constexpr std::string_view kUnknownProtocol = "Unknown Protocol";
// The status panel's Protocol: by handshake.
inline constexpr std::string_view kProtocolXonXoff = "Xon/Xoff";
inline constexpr std::string_view kProtocolHardwired = "Hardwired";
inline constexpr std::string_view kBaudNotSet = "Plotter Baud NOT Set!";
inline constexpr std::string_view kPortOverrunError = "Port Overrun Error!";
inline constexpr std::string_view kPortParityError = "Port Parity Error!";
inline constexpr std::string_view kPortFramingError = "Port Framing Error!";
// The longest of the three port errors has 19 characters: written from column 30 it ends at column
// 48, well short of the last column.
inline constexpr int kPortErrorColumn = 30;
inline constexpr int kPortErrorLastColumn = 60;
// Three characters shorter than the other two states. Written over one of them from the same
// column, it leaves the old tail standing unless the field is cleared first.
inline constexpr std::string_view kFieldIdle = " Idle ";
inline constexpr std::string_view kFieldSending = " Sending ";
inline constexpr std::string_view kFieldWaiting = " Waiting ";

// The Plotting Information panel.
inline constexpr std::string_view kPanelConfigTitle = "Config Title: ";
inline constexpr std::string_view kPanelCell = "Cell: ";
inline constexpr std::string_view kPanelPaperArea = "Paper Area:";
inline constexpr std::string_view kPanelLayer = "Layer:";
// Four pieces for two pairs of values. The second label of each pair brings its own comma and
// blank, so a label, a value, a label and a value join up as "L=1, B=2" and "R=3, T=4".
inline constexpr std::string_view kPanelLeft = "L=";
inline constexpr std::string_view kPanelBottom = ", B=";
inline constexpr std::string_view kPanelRight = "R=";
inline constexpr std::string_view kPanelTop = ", T=";
inline constexpr std::string_view kPanelScale = "Scale:";
inline constexpr std::string_view kPanelDrawingArea = "Drawing Area:";
inline constexpr std::string_view kPanelPlotFile = "Plot File: ";
inline constexpr std::string_view kPanelBytesInFile = "Bytes in File:";
inline constexpr std::string_view kPanelProtocol = "Protocol: ";
inline constexpr std::string_view kPanelStatus = "Status: ";

// Configuration dialogue.
inline constexpr std::string_view kAskTitle = "Configuration Title";
inline constexpr std::string_view kAskStep = "Plotter Basic Step Unit in Inches";
inline constexpr std::string_view kAskDash = "Line Dash Spacing (in Inches)";
inline constexpr std::string_view kAskFill = "Fill Spacing (in Inches)";
inline constexpr std::string_view kAskOrigin = "Center or Bottom-Left Plotter Origin (C or L)";
// The letters in brackets are only words for the user: nothing in this header checks an answer
// against them. The same goes for the other questions that list their choices.
inline constexpr std::string_view kAskPaper = "Paper Size (A,B,C,D,E)";
inline constexpr std::string_view kAskBorderLowerLeft = "Bottom-Left Paper Border in Inches";
inline constexpr std::string_view kAskBorderUpperRight = "Top-Right Paper Border in Inches";
// Leaves its bracket open, as do the next three questions. A number and then kAskAreaMin or
// kAskAreaMax must follow to close it, as in "... in Inches (0.5 min)".
inline constexpr std::string_view kAskAreaBottom = "Bottom Paper Plot Area Edge in Inches (";
inline constexpr std::string_view kAskAreaLeft = "Left Paper Plot Area Edge in Inches (";
inline constexpr std::string_view kAskAreaTop = "Top Paper Plot Area Edge in Inches (";
inline constexpr std::string_view kAskAreaRight = "Right Paper Plot Area Edge in Inches (";
// Starts with a blank to keep it off the number before it, and so does kAskAreaMax.
inline constexpr std::string_view kAskAreaMin = " min)";
inline constexpr std::string_view kAskAreaMax = " max)";
inline constexpr std::string_view kIllegalArea = "Illegal Area!";
inline constexpr std::string_view kAskOutput = "Use Port or Make File (P or F)";
inline constexpr std::string_view kAskBaud = "Baud Rate (1200,2400,4800,9600)";
inline constexpr std::string_view kAskDataBits = "Data Bits (7 or 8)";
inline constexpr std::string_view kAskStopBits = "Stop Bits (1 or 2)";
inline constexpr std::string_view kAskParity = "Parity (N,O,E)";
inline constexpr std::string_view kAskPort = "Port (1,2,3,4)";
inline constexpr std::string_view kAskVelocity = "Pen Velocity in cm/sec";
inline constexpr std::string_view kAskHandshake = "Hardwire or Xon/Xoff Handshake (H or X)";
// The answer is a word of three letters, where most questions around it take a single letter or a
// number.
inline constexpr std::string_view kAskHandshakeLine = "Use CTS or DSR for Handshake (CTS or DSR)";
inline constexpr std::string_view kAskCharDelay = "Intercharacter Delay (see plotter manual)";
inline constexpr std::string_view kAskTurnaround = "Turnaround Delay (see plotter manual)";
inline constexpr std::string_view kAskLayers = "Layers to Draw ";
inline constexpr std::string_view kAskPolyMode = "Use Plotter Poly Mode if Available (y or n) ";
inline constexpr std::string_view kAskCentreLine = "Draw Path Center Line (y or n) ";
inline constexpr std::string_view kAskFullyDraw = "Fully Draw Outlined Cells (y or n) ";
inline constexpr std::string_view kAskOutlinePen = "Cell Outline Pen (1-8) ";
inline constexpr std::string_view kAskLayer = "Layer";
// The row labels of the layer table.
inline constexpr std::string_view kLayerTableLabels[] = {"Layer:", "Pen:", "Line:", "Fill:", "Ref:"};
// The three leading blanks indent this question and the next three, which belong to one layer,
// below the unindented kAskLayer.
inline constexpr std::string_view kAskAttribute = "   Attribute (Pen,Line,Fill)";
inline constexpr std::string_view kAskLayerPen = "   Pen (1-8)";
// The numbers are the line types that ElementStyle carries as the characters '0' to '6'; a solid
// line is '-' there.
inline constexpr std::string_view kAskLayerLine = "   Line (0-6 or none)";
// The letters are hatch directions: the encoder's test turns L, R, H and V into -45, 45, 0 and 90
// degrees.
inline constexpr std::string_view kAskLayerFill = "   Fill (L,R,H,V or none)";
inline constexpr std::string_view kAskSatisfied = "Satisfied with Configuration (y or n) ";
inline constexpr std::string_view kAskStoreAs = "Store as Configuration Title";

}  // namespace plotgl
