#pragma once
// The expander's messages: their texts and colours.
#include <string>
#include <string_view>
#include <vector>

#include "console/messages.h"
#include "sizer/offset_geometry.h"

namespace sizer {

inline constexpr std::string_view kTitle = "DRAV Box and Path Expander";
inline constexpr std::string_view kTitleOperation = " Operation ";
inline constexpr std::string_view kTitleCounter = " Counter ";
inline constexpr std::string_view kTitleMessages = " Messages ";

// The labels of the Operation and Counter panels.
inline constexpr std::string_view kExpandingLayerLabel = "Expanding Layer";
inline constexpr std::string_view kByLabel = "by ";
inline constexpr std::string_view kInCellLabel = " in Cell ";
inline constexpr std::string_view kCounterHeadings = "Cell      Total";
inline constexpr std::string_view kBoxesExpandedLabel = "Boxes Expanded:";
inline constexpr std::string_view kPathsExpandedLabel = "Paths Expanded:";
inline constexpr std::string_view kPathsUnchangedLabel = "Paths Unchanged:";

// Messages that end the run.
console::Message FormMissingMessage();
console::Message IncorrectLayerMessage();
console::Message IncorrectDistanceMessage();
console::Message CatalogueMissingMessage();
console::Message ConstantsMissingMessage();
console::Message DrawingInUseMessage();

// Messages that skip one cell; the run goes on.
console::Message MissingFromCatalogueMessage(std::string_view cellName);
console::Message FileMissingMessage(std::string_view fileName);
console::Message FileUnreadableMessage(std::string_view fileName);
// `limitName` is the FORM.DBD key ("BOX", "PATH", "VTX") the file exceeds.
console::Message FileTooLongMessage(std::string_view fileName, std::string_view limitName, int limit);
// Longer than any file the FORM.DBD limits allow: refused unread.
console::Message FileTooLargeMessage(std::string_view fileName);
console::Message OffsetRefusedMessage(std::string_view cellName, const OffsetProblem& problem);
console::Message RewriteFailedMessage(std::string_view fileName, int runTimeCode);
// Names past the tenth on the command line, which are not processed; a
// list too long for the panel is cut with "...".
console::Message NamesNotProcessedMessage(const std::vector<std::string>& names);

// The summary line on standard error.
inline constexpr std::string_view kSummaryHelpShown = "help shown for an incomplete command line";
inline constexpr std::string_view kSummaryWordAfterDot = "help shown: no word may follow \".\"";
// "no cell expanded in ." before any cell is done; `dir` empty for the
// current directory.
std::string NothingExpandedSummary(std::string_view dir);
// "2 cells expanded on layer 5 by .5 um in .: 4 boxes and 1 paths changed",
// and how the run ended when Esc or a skipped cell cut it short.
struct SummaryFigures {
  int cells = 0;
  int layer = 0;
  float distance = 0;
  std::string_view unitName;  // CONSTS.DBD's, as read
  std::string_view dir;
  float boxes = 0, paths = 0;
  bool aborted = false, cellSkipped = false;
};
std::string SummaryText(const SummaryFigures& f);

}  // namespace sizer
