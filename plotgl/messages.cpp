/*
 * Builds the messages that carry a value known only at run time, such as a cell name, a file name,
 * a scale or a port. Each function joins its arguments with fixed words and returns a new string,
 * so the result does not depend on how long the caller's views live. Nothing is printed and no
 * state is kept here.
 */
#include "plotgl/messages.h"

#include "platform/number_form.h"

namespace plotgl {

std::string MissingCellText(std::string_view name) { return std::string(name) + " Missing from CELLS.DBD!"; }

std::string TitleNamesFolderText(std::string_view title) {
  return std::string(title) + ": a configuration title cannot name a folder";
}

std::string DefaultConfigurationHint(std::string_view templatePath, std::string_view copyAs) {
  std::string line = "a default plot configuration (into a plot file) is " + std::string(templatePath) +
                     ": copy it into the current directory";
  // With an empty copyAs the line ends after "directory", which leaves the file its own name.
  if (!copyAs.empty()) line += " as " + std::string(copyAs);
  return line;
}

std::string AreaWidthText(float inches) {
  // No blanks are added around the number here, so the spacing there is whatever PrintedSingle
  // returns. The two scale texts below rely on it in the same way.
  return "Paper Plotting Area Width will be" + platform::PrintedSingle(inches) + "inches";
}

std::string MaxScaleNormalText(float scale) { return "  Normal=" + platform::PrintedSingle(scale) + "X"; }

std::string MaxScaleRotatedText(float scale) { return "  Rotated=" + platform::PrintedSingle(scale) + "X"; }

std::string SetupProblemMessage(SetupProblem problem) {
  switch (problem) {
    case SetupProblem::kNone:
      return "";
    case SetupProblem::kZeroStep:
      return "Plotter Step Unit is Zero!";
    case SetupProblem::kEmptyArea:
      return "Plot Area is Empty!";
    case SetupProblem::kZeroWidth:
      return "Paper Width Must be Above Zero!";
    case SetupProblem::kEmptyExtent:
      return "Drawing Extent is Empty!";
    case SetupProblem::kBadScale:
      return "Scale Must be Above Zero!";
  }
  // Reached only by a value that is none of the listed problems; it then reads like kNone.
  return "";
}

std::string PlotingText(std::string_view cellName) { return "Ploting " + std::string(cellName) + " ..."; }

std::string CellFileUnreadableText(std::string_view fileName) { return std::string(fileName) + " Could not be Read!"; }

std::string CellFileTooLongText(std::string_view fileName, std::string_view limitKey, int limit) {
  // The key and its limit are shown as a setting: "BOX" and 500 give "... Exceeds FORM.DBD
  // BOX=500!".
  return std::string(fileName) + " Exceeds FORM.DBD " + std::string(limitKey) + "=" + std::to_string(limit) + "!";
}

std::string CellFileMissingText(std::string_view fileName) { return std::string(fileName) + " Missing!"; }

std::string IntoFileWhere(std::string_view plotFile) { return "into " + std::string(plotFile); }

std::string OnPortWhere(int port) { return "on port " + std::to_string(port); }

std::string AbortedBeforeItBeganSummary(std::string_view cellName) {
  return "plot of " + std::string(cellName) + " aborted before it began";
}

std::string PlotFileKeptSummary(std::string_view cellName, std::string_view plotFile) {
  return "plot of " + std::string(cellName) + " aborted, " + std::string(plotFile) + " kept as it was";
}

std::string AbortedSummary(std::string_view cellName, std::string_view where) {
  // The blank before where is added here, so where itself must start without one: "on port 1"
  // gives "plot of ... aborted on port 1".
  return "plot of " + std::string(cellName) + " aborted " + std::string(where);
}

std::string PlottedSummary(std::string_view cellName, std::string_view where) {
  return std::string(cellName) + " plotted " + std::string(where);
}

}  // namespace plotgl
