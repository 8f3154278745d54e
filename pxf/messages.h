#pragma once
// Every text the transfer tool shows, in one place.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "celldb/catalogue.h"
#include "celldb/cell_files.h"
#include "pxfformat/pxf_reader.h"

namespace pxf {

inline constexpr std::string_view kToolTitle = "Transportable DRAV Cell Converter";

inline constexpr std::string_view kTitleProcess = " Process ";
inline constexpr std::string_view kTitleFilesGenerated = " Files Generated ";
inline constexpr std::string_view kTitleMessages = " Messages ";

// Process line, by job.
inline constexpr std::string_view kProcessAllToPxf = "All Internal Cell Files in ";
inline constexpr std::string_view kProcessNamedToPxf = "Named Internal Cell Files in ";
inline constexpr std::string_view kProcessAllFromPxf = "All PXF Cell Files in ";
inline constexpr std::string_view kProcessNamedFromPxf = "Named PXF Cell Files in ";
inline constexpr std::string_view kProcessArrow = "->";
inline constexpr std::string_view kProcessToPxf = " PXF Files in ";
inline constexpr std::string_view kProcessToInternal = " Internal Files in ";

// Questions.
inline constexpr std::string_view kLesserQuestionStart = "Named Cell Conversion ... ";
inline constexpr std::string_view kLesserQuestionMake = "Make";
inline constexpr std::string_view kLesserQuestionReplace = "Replace";
inline constexpr std::string_view kLesserQuestionEnd = " Lesser Cells (y or n)? (";
inline constexpr std::string_view kReplaceQuestion =
    "All Destination Cells will be Replaced ... Continue (y or n)? (";
inline constexpr std::string_view kQuestionClose = ") ";

// Step lines.
inline constexpr std::string_view kDoingConversionsFor = "Doing Conversions for ";
inline constexpr std::string_view kStepEllipsis = " ...";
inline constexpr std::string_view kReadingSortingCellsRef = "Reading and Sorting CELLS.REF ...";
inline constexpr std::string_view kMakingDestinationCatalogue = "Making Destination CELLS.DBD ...";
inline constexpr std::string_view kFindingOutlines = "Finding Outlines ...";

// Warnings.
inline constexpr std::string_view kIsMissing = " is Missing!";
inline constexpr std::string_view kMissingFromCatalogue = " is Missing from CELLS.DBD ... PXF can't be Made!";
inline constexpr std::string_view kEmptyPxfGenerated = " is Missing ... Empty PXF File Generated!";
inline constexpr std::string_view kTooManyCells = "There are Too Many Cells in the Collection!";
inline constexpr std::string_view kHeaderMissingStart = "The Header Record for ";
inline constexpr std::string_view kHeaderMissingEnd = "is Missing!";
inline constexpr std::string_view kLayerError = "Layer Error Detected!";
inline constexpr std::string_view kIncorrectCellReference = "There is an Incorrect Cell Reference!";
inline constexpr std::string_view kNoCellCount = "There is No Cell Count in CELLS.REF!";
inline constexpr std::string_view kWrongCellCount = "There is a Wrong Cell Count in CELLS.REF!";
inline constexpr std::string_view kTooManyCellsRef = "There are Too Many Cells in CELLS.REF ... Nothing Imported!";
inline constexpr std::string_view kBlankCell = "There is a Blank Cell in the PXF File!";
inline constexpr std::string_view kRankStart = "The Cell Rank of";
inline constexpr std::string_view kRankFor = " for ";
inline constexpr std::string_view kRankExceeds = " exceeds FORM Allocation!";
inline constexpr std::string_view kRankIncorrect = " is Incorrect!";

// Error trap table.
inline constexpr std::string_view kFileNotOpen = "An Attempt has been made to Access a File that is Not Open!";
inline constexpr std::string_view kWrongMode = "An Attempt has been made to Operate on a File in the Wrong Mode!";
inline constexpr std::string_view kAlreadyOpen = "An Attempt has been made to Open an Already Open File!";
inline constexpr std::string_view kDiskReading = "There is a Disk Reading Problem!";
inline constexpr std::string_view kDiskFull = "Disk is Full!";
inline constexpr std::string_view kReadPastEnd = "A File has been read Past the End!";
inline constexpr std::string_view kIncorrectFilename = "There is an Incorrect Filename!";
inline constexpr std::string_view kDirectoryFull = "Directory is Full!";
inline constexpr std::string_view kDiskHardware = "There is a Disk Hardware Problem!";
inline constexpr std::string_view kPathIncorrect = "Path is Incorrect ... Conversion Aborted!";
inline constexpr std::string_view kUnknownErrorStart = "Unknown Error";
inline constexpr std::string_view kUnknownErrorEnd = " Detected!!!";

// Endings.
inline constexpr std::string_view kAbortedLine = "Aborted ... Conversion may be Incomplete!";
inline constexpr std::string_view kMajorError = "Major Error Occurred ... Conversion Aborted!";
inline constexpr std::string_view kCellListError = "Cell List is Incorrect or Missing ... Conversion Aborted!";
inline constexpr std::string_view kDrawingInUse = "Drawing is in Use by Another Program ... Conversion Aborted!";
inline constexpr std::string_view kPxfFolderInUse = "PXF Folder is in Use by Another Program ... Conversion Aborted!";

// Import of a folder without CELLS.REF: every PXF file in it, by the ranks
// of their headers.
inline constexpr std::string_view kReadingSortingPxfFiles = "Reading and Sorting the PXF Headers ...";
std::string NoCellsRefText(std::string_view sourceShown);
std::string NoPxfFilesText(std::string_view sourceShown);

// Composed texts.
std::string DoingConversionsText(std::string_view name);
std::string MissingFileText(std::string_view fullName);
std::string HeaderMissingText(std::string_view name);
std::string RankExceedsText(std::int64_t rank, std::string_view name);
std::string RankIncorrectText(std::int64_t rank, std::string_view name);
std::string UnknownErrorText(int code);
// A name that cannot be a DOS file-name stem.
std::string BadCellNameText(std::string_view name);
// A placed cell whose rank is not below the rank of the cell placing it.
std::string RankOrderText(std::string_view placed, std::string_view placing);
// A record that cannot be stored; the cell keeps its old version.
std::string BadReferenceText(std::string_view placed, std::string_view cell);
std::string LayerZeroText(std::string_view kind, std::string_view cell);
std::string OutOfRangeText(std::string_view cell);
// Why CELLS.DBD was refused, naming the file and the entry.
std::string CatalogueRefusedText(const celldb::CatalogueRead& read);
// The words of a refused record of `cell`; empty when none was refused.
std::string RecordRefusalText(const pxfformat::CellRecords& rec, std::string_view cell);
// A .BPV or .CEL whose list is longer than this FORM.DBD allows.
std::string TooLongText(std::string_view fullName, std::string_view limit);
// TooLongText of a cell file that was refused: the limit its list exceeds,
// or "FORM Allocation" for a file longer than any this FORM.DBD allows.
std::string CellFileRefusedText(const celldb::CellFileRead& read);
// The letters of the record kinds in the Full and Count lines, by
// pxfformat::RecordKind.
inline constexpr char kKindLetters[pxfformat::kRecordKinds] = {'C', 'B', 'P', 'V'};
// "B Full (T= 10,I= 9)" and "? B Count (T= 10,I= 9)"; kind is C, B, P or V.
std::string FullLineText(char kind, std::int64_t headerCount, std::int64_t counter);
std::string CountLineText(char kind, std::int64_t headerCount, std::int64_t counter);
// A file that is a link, a FIFO, a device or a directory where a file is read or replaced.
std::string NotRegularReadText(std::string_view fullName);
std::string NotReplacedText(std::string_view fullName);
// A path of a .BPV whose vertex chain loops back or leaves the cell.
std::string BrokenChainText(int path, std::string_view cell);
// A PXF file longer than any the FORM.DBD allocation allows, or a CELLS.REF
// longer than any cell list.
std::string TooLargeText(std::string_view fullName);
// Files Generated text of a written file: the full name, two blanks, the
// length with its leading blank, " bytes".
std::string FilesGeneratedText(std::string_view fullName, std::int64_t length);
// Names past the tenth on the command line: as many as fit the panel, then
// " ... not Processed ... Only 10 Cells can be Named!".
std::string NamesNotProcessedText(const std::vector<std::string>& names);
// The FORM.DBD key of a record kind's limit ("BOX="), by pxfformat::RecordKind.
inline constexpr std::string_view kKindKeys[pxfformat::kRecordKinds] = {"CELL=", "BOX=", "PATH=", "VTX="};

// Between two files of one cell on one Files Generated line.
inline constexpr std::string_view kFilesGeneratedGap = "        ";

// Standard error's words for a folder of the command line that does not
// exist ("CHIP\: no such directory", "." for the current directory), and for
// the cell and FORM.DBD limit behind a Full line ("cell TOP, FORM.DBD BOX=20").
std::string NoSuchDirectoryText(std::string_view dir);
std::string FullDetailText(std::string_view cell, std::string_view formKey, int limit);

// The summary line on standard error.
inline constexpr std::string_view kSummaryHelpShown = "help shown for an incomplete command line";
enum class SummaryEnding { kCompleted, kAborted, kCellsLeftOut, kFailed };
// "3 cells exported from CHIP to PXFOUT", ", replacement declined", then how
// a run that did not complete ended.
std::string SummaryText(std::size_t cells, bool exporting, std::string_view sourceShown, std::string_view destShown,
                        bool declined, SummaryEnding ending);

}  // namespace pxf
