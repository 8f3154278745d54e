/*
 * Joins the fixed words of messages.h with names, paths and numbers into finished texts; nothing
 * here prints or keeps state. Three functions take what a reader found (in the catalogue, in a
 * cell's records, in a cell file) and choose the words that fit, partly by calling the functions
 * for single messages. NumberText puts a blank before a number that is not negative, and some of
 * the fixed texts rely on that blank; std::to_string adds none.
 */
#include "pxf/messages.h"

#include <algorithm>

#include "platform/number_form.h"

namespace pxf {

using platform::NumberText;

std::string DoingConversionsText(std::string_view name) {
  return std::string(kDoingConversionsFor) + std::string(name) + std::string(kStepEllipsis);
}

std::string MissingFileText(std::string_view fullName) { return std::string(fullName) + std::string(kIsMissing); }

namespace {

// "PXFIN" for the prefix "PXFIN\", "." for the current directory.
std::string FolderShown(std::string_view shown) {
  // Every trailing separator goes, but the first character is always kept, so a lone "\" stays "\"
  // instead of becoming an empty name. An empty string comes back empty.
  std::string folder(shown);
  while (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  return folder;
}

}  // namespace

std::string NoSuchDirectoryText(std::string_view dir) {
  // The directory appears as it was passed, trailing separator included; only the summary and the
  // import messages shorten it with FolderShown.
  return (dir.empty() ? std::string(".") : std::string(dir)) + ": no such directory";
}

// The key must bring its own "=", as the entries of kKindKeys do: "BOX=" and 20 give "BOX=20".
// NumberText would put a blank between them.
std::string FullDetailText(std::string_view cell, std::string_view formKey, int limit) {
  return "cell " + std::string(cell) + ", FORM.DBD " + std::string(formKey) + std::to_string(limit);
}

std::string SummaryText(std::size_t cells, bool exporting, std::string_view sourceShown, std::string_view destShown,
                        bool declined, SummaryEnding ending) {
  // Only exactly 1 takes the singular, so an empty run reads "0 cells".
  std::string words = std::to_string(cells) + (cells == 1 ? " cell " : " cells ") +
                      (exporting ? "exported from " : "imported from ") + FolderShown(sourceShown) + " to " +
                      FolderShown(destShown);
  // This is added before the ending is chosen, so it stays next to the counts: "aborted, 3 cells
  // exported from CHIP to PXFOUT, replacement declined".
  if (declined) words += ", replacement declined";
  switch (ending) {
    case SummaryEnding::kCompleted:
      return words;
    case SummaryEnding::kAborted:
      return "aborted, " + words;
    case SummaryEnding::kCellsLeftOut:
      return words + ", some cells asked for left out";
    // Leaves the switch for the return below it, which also gives a value outside the enumeration
    // an answer. Without a default label, compilers can warn when a new ending is not handled
    // here.
    case SummaryEnding::kFailed:
      break;
  }
  return "failed, " + words;
}

std::string NoCellsRefText(std::string_view sourceShown) {
  return "No CELLS.REF in " + FolderShown(sourceShown) + " ... All PXF Files will be Imported";
}

std::string NoPxfFilesText(std::string_view sourceShown) {
  return "There is No CELLS.REF and No PXF File in " + FolderShown(sourceShown) + "!";
}

std::string HeaderMissingText(std::string_view name) {
  // The name and "is" stand without a blank between them, as the tool has always shown it.
  return std::string(kHeaderMissingStart) + std::string(name) + std::string(kHeaderMissingEnd);
}

// kRankStart ends without a blank because NumberText supplies it: rank 3 of TOP gives "The Cell
// Rank of 3 for TOP exceeds FORM Allocation!".
std::string RankExceedsText(std::int64_t rank, std::string_view name) {
  return std::string(kRankStart) + NumberText(rank) + std::string(kRankFor) + std::string(name) +
         std::string(kRankExceeds);
}

std::string RankIncorrectText(std::int64_t rank, std::string_view name) {
  return std::string(kRankStart) + NumberText(rank) + std::string(kRankFor) + std::string(name) +
         std::string(kRankIncorrect);
}

std::string UnknownErrorText(int code) {
  return std::string(kUnknownErrorStart) + NumberText(code) + std::string(kUnknownErrorEnd);
}

std::string BadCellNameText(std::string_view name) {
  return "The Cell Name " + std::string(name) + " is not a DOS File Name!";
}

std::string BrokenChainText(int path, std::string_view cell) {
  return "Path " + std::to_string(path) + " of " + std::string(cell) + " has a Broken Vertex Chain!";
}

std::string NotRegularReadText(std::string_view fullName) {
  return std::string(fullName) + " is Not a Regular File!";
}

std::string NotReplacedText(std::string_view fullName) {
  return std::string(fullName) + " is a Link or Not a Regular File ... Not Replaced!";
}

std::string TooLargeText(std::string_view fullName) {
  return std::string(fullName) + " is Too Large ... Not Read!";
}

std::string RankOrderText(std::string_view placed, std::string_view placing) {
  return "The Cell Rank of " + std::string(placed) + " is not below that of " + std::string(placing) + "!";
}

std::string BadReferenceText(std::string_view placed, std::string_view cell) {
  return "Bad Reference to " + std::string(placed) + " in " + std::string(cell) + " ... Cell not Stored!";
}

std::string LayerZeroText(std::string_view kind, std::string_view cell) {
  return "Layer 0 " + std::string(kind) + " in " + std::string(cell) + " ... Cell not Stored!";
}

std::string OutOfRangeText(std::string_view cell) {
  return "Value out of Range in " + std::string(cell) + " ... Cell not Stored!";
}

namespace {

// A name fit to be shown in a one-line message: control characters would
// break the screen, and an overlong name the frame.
std::string ShownName(std::string_view name) {
  std::string out;
  for (char c : name.substr(0, std::min<std::size_t>(name.size(), 12))) {
    // Where char is signed, a byte of 128 or more would be negative and count as a control
    // character. As unsigned it passes through unchanged.
    auto u = static_cast<unsigned char>(c);
    out += (u < 32 || u == 127) ? '?' : c;
  }
  // A name of exactly 12 characters is shown whole; one of 13 shows its first 12 and then the
  // dots.
  if (name.size() > 12) out += "...";
  return out;
}

}  // namespace

// The wording depends on read.problem alone, not on the status. The result is empty for kNone. A
// bad name goes through ShownName first, since it may hold characters that no cell name should
// have.
std::string CatalogueRefusedText(const celldb::CatalogueRead& read) {
  const std::string file(celldb::kCatalogueFile);
  switch (read.problem) {
    case celldb::CatalogueProblem::kBadCount: return file + " Holds an Incorrect Cell Count!";
    case celldb::CatalogueProblem::kTooManyCells: return file + " Lists More Than 255 Cells!";
    case celldb::CatalogueProblem::kBadName:
      return file + " Holds an Incorrect Cell Name: " + ShownName(read.cellName) + "!";
    case celldb::CatalogueProblem::kTooLarge: return file + " is Too Large!";
    case celldb::CatalogueProblem::kValueOutOfRange:
      return file + " Holds a Value Out of Range for Cell " + read.cellName + "!";
    case celldb::CatalogueProblem::kNone: break;
  }
  return {};
}

// stopKind is looked at only for a zero layer, where anything other than a box is called a path. A
// full table gives an empty text here because its words come from FullLineText, so an empty result
// does not mean that all records were read.
std::string RecordRefusalText(const pxfformat::CellRecords& rec, std::string_view cell) {
  switch (rec.stop) {
    case pxfformat::RecordStop::kBadReference: return BadReferenceText(rec.placedName, cell);
    case pxfformat::RecordStop::kLayerZero:
      return LayerZeroText(rec.stopKind == pxfformat::kBoxKind ? "Box" : "Path", cell);
    case pxfformat::RecordStop::kOutOfRange: return OutOfRangeText(cell);
    case pxfformat::RecordStop::kNone:
    case pxfformat::RecordStop::kTableFull: break;
  }
  return {};
}

// Call this only for a refused file: any status but kTooLarge is taken as a list over its limit,
// and read.exceeded must then say which one.
std::string CellFileRefusedText(const celldb::CellFileRead& read) {
  if (read.status == celldb::CellFileStatus::kTooLarge) return TooLongText(read.fileName, "FORM Allocation");
  return TooLongText(read.fileName, celldb::FormKey(read.exceeded));
}

std::string TooLongText(std::string_view fullName, std::string_view limit) {
  return std::string(fullName) + " Exceeds " + std::string(limit) + " ... Empty PXF File Generated!";
}

namespace {

// `start` must already hold the opening parenthesis and "T="; this adds the closing one. Counts 3
// and 2 after "B Full (T=" give "B Full (T= 3,I= 2)", while -1 gives "T=-1".
std::string CountedLine(std::string_view start, std::int64_t headerCount, std::int64_t counter) {
  return std::string(start) + NumberText(headerCount) + ",I=" + NumberText(counter) + ")";
}

}  // namespace

// Names are taken in order until one does not fit, and later ones are not tried even if they are
// shorter. An empty vector gives the closing words alone.
std::string NamesNotProcessedText(const std::vector<std::string>& names) {
  constexpr std::string_view kEnd = " not Processed ... Only 10 Cells can be Named!";
  // The framed message must fit the panel.
  constexpr std::size_t kRoom = 68;
  std::string list;
  for (const std::string& name : names) {
    const std::string next = (list.empty() ? "" : " ") + name;
    // kEnd is 46 characters long, which leaves 22 for the names. With three names of 8, the first
    // takes 8 and the second, with its blank, brings the list to 17; the third would make 26, so
    // the list ends in " ..." after two. If even the first name is too long, only "..." stands
    // before kEnd.
    if (list.size() + next.size() + kEnd.size() > kRoom) {
      list += list.empty() ? "..." : " ...";
      break;
    }
    list += next;
  }
  return list + std::string(kEnd);
}

std::string FullLineText(char kind, std::int64_t headerCount, std::int64_t counter) {
  return CountedLine(std::string(1, kind) + " Full (T=", headerCount, counter);
}

std::string CountLineText(char kind, std::int64_t headerCount, std::int64_t counter) {
  // The vertex line has always carried a blank after its parenthesis.
  const std::string start = kind == 'V' ? "? V Count ( T=" : "? " + std::string(1, kind) + " Count (T=";
  return CountedLine(start, headerCount, counter);
}

std::string FilesGeneratedText(std::string_view fullName, std::int64_t length) {
  return std::string(fullName) + "  " + NumberText(length) + " bytes";
}

}  // namespace pxf
