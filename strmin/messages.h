#pragma once
// The texts of the stream import tool and the colours they are shown in.
#include <string>
#include <string_view>
#include <vector>

#include "console/messages.h"
#include "stream/stream_reader.h"
#include "strmin/unheld.h"

namespace strmin {

// Fatal conditions and endings (15 on 4).
console::Message CsfFileMissingMessage();
// What the stream reader found: "Fatal Error ... Too Many Nulls in CSF!" and
// the other two; empty text for kNone.
console::Message FatalConditionMessage(stream::FatalCondition condition);
console::Message DataTypeWrongMessage();
console::Message RecordLengthWrongMessage();
console::Message RecordHeaderMessage(int length, int type, int dataType);
console::Message TooManyStructuresMessage();
console::Message RenamingFailureMessage(std::string_view structName, std::string_view dosName);
console::Message IllegalDosCharacterMessage(std::string_view structName, std::string_view dosName);
console::Message PathIncorrectMessage();
// Another run writes or reads the PXF folder: this one touches nothing.
console::Message PxfFolderInUseMessage();
// Placements that never end: a cycle (names along it, the first repeated at
// the end) or nesting deeper than the 15 ranks.
console::Message PlacementCycleMessage(const std::vector<std::string>& names);
console::Message NestingTooDeepMessage(std::string_view structName);
// Records out of their place in the library: an element, a placed name or an
// ENDSTR outside any structure, a structure's records before its name, a
// structure begun or named again before its ENDSTR, a structure cut off by
// ENDLIB; and hierarchy passes that would not settle.
console::Message RecordOutsideStructureMessage();
console::Message StructureWithoutNameMessage();
console::Message StructureNotEndedMessage(std::string_view structName);
console::Message StructureCutOffMessage(std::string_view structName);
console::Message HierarchyNotSettledMessage(int passes);

// Warnings (4 on 7, or 0 on 7 for the layer change); the run goes on.
console::Message LayerChangedMessage(int layer);
console::Message BoxLimitMessage();
console::Message PathLimitMessage();
console::Message VertexLimitMessage();
console::Message CellLimitMessage();
// The printed forms of the limit warnings, from column 12.
std::string_view LimitReportText(int kind);
console::Message CellMissingMessage(std::string_view refName);
console::Message StructureNotInStreamMessage(std::string_view name);
console::Message DuplicateStructureMessage(std::string_view name);
console::Message ArrayOutsideMessage(std::string_view structName);
console::Message TooManyPointsMessage(std::string_view structName, int kept);
console::Message PartPointMessage(std::string_view structName);
console::Message EquateTableFullMessage();
console::Message SelectionFullMessage(int refused);
console::Message UnitsNotPositiveMessage();
// Values the conversion to DRAV units changed: limited in one structure, and
// rounded in the run (`exactUnits` 0 when no number of units keeps them).
console::Message ValuesLimitedMessage(std::string_view structName, long long count);
console::Message ValuesRoundedMessage(long long count, double exactUnits);
// A layer or datatype answer that accepts nothing; asked again.
console::Message NoLayerAcceptedMessage();
console::Message NoDatatypeAcceptedMessage();

// What a drawing cannot hold, one warning per kind (UnheldKind 0 to 3) and
// structure, with the count.
console::Message UnheldMessage(int kind, std::string_view structName, long count);

// The dialogue's questions and the lines that explain them.
inline constexpr std::string_view kAskDestPath = "\"Disk\\Path\" of PXF Files to be Made";
inline constexpr std::string_view kAskStreamFile = "\"Disk\\Path\\NAME\" of CSF File (Omit \".CSF\")";
inline constexpr std::string_view kUnitsLines[] = {
    "The CALMA stream file contains information on the physical units that",
    "were used in the CALMA drawing. You must specify how many DRAV basic",
    "units you want to use per physical unit.",
};
inline constexpr std::string_view kAskUnits = "DRAV Units per Physical Unit";
inline constexpr std::string_view kVaxLines[] = {
    "When transferring from some VAX computer systems, record length words",
    "may be also transferred in the data. These extra words can be filtered",
    "while reading the data.",
};
inline constexpr std::string_view kAskVaxFilter = "Use VAX 2048 Filter (y or n)";
inline constexpr std::string_view kDatatypeTitle = "Datatype Selection:";
inline constexpr std::string_view kDatatypeLines[] = {
    "The CALMA may have different Datatypes. Only the Datatypes that you",
    "want may be specified.",
};
inline constexpr std::string_view kAskDatatypes = "Datatypes to Accept";
inline constexpr std::string_view kLayerTitle = "Layer Selection:";
inline constexpr std::string_view kLayerLines[] = {
    "Some layers in the CALMA drawing may be unnecessary. Only the CALMA",
    "layers that you want may be specified.",
};
inline constexpr std::string_view kAskLayers = "Layers to Accept";
// Standard error's words for a refused list answer: this, then the answer.
inline constexpr std::string_view kRefusedAnswerDetail = "answer ";
inline constexpr std::string_view kEquateLines[] = {
    "CALMA may have layers 0-63, but DRAV has layers 1-32. CALMA layers may",
    "be relocated to DRAV layers by equating them.",
};
inline constexpr std::string_view kEquateHeading = "Equate CALMA layers to DRAV layers (<enter> to end)";
inline constexpr std::string_view kAskEquate = "CALMA Layer=DRAV Layer";
inline constexpr std::string_view kStructureTitle = "Structure Selection:";
inline constexpr std::string_view kStructureLines[] = {
    "You may specify that only certain structures in the CALMA stream file",
    "be converted.",
};
inline constexpr std::string_view kStructureHeading = "Structures to Convert: (<enter> for All)";
inline constexpr std::string_view kAskStructure = "Structure Name";
inline constexpr std::string_view kReplaceLines[] = {
    "The PXF files that are already present in the destination directory",
    "will normally be used by default. If you want to replace the PXF files",
    "now present with ones generated from the CALMA stream file, providing",
    "the particular structure is present in the CSF file, you may do so.",
    "No file will be replaced without this permission, but any PXF files",
    "that are needed to make other PXF files and don't exist will be added.",
};
inline constexpr std::string_view kAskReplace = "Replace Any PXF Files Already Present (y or n)";
inline constexpr std::string_view kPrintingLines[] = {
    "You can print a report on your line printer if you want to keep a log",
    "of the conversion process.",
};
inline constexpr std::string_view kAskPrinting = "Print Report on Line Printer (y or n)";
// The start-up screen's limits: "Limits Set:" and " 4680 Boxes, 4095 Paths, ...".
inline constexpr std::string_view kLimitsSet = "Limits Set:";
std::string LimitsLine(int boxes, int paths, int vertices, int cells, int ranks, int structures);

// The working screens.
inline constexpr std::string_view kTitle = "CALMA Stream to DRAV PXF Format Converter";
inline constexpr std::string_view kTitleProcess = " Process ";
inline constexpr std::string_view kTitleCounter = " Counter ";
inline constexpr std::string_view kTitleCsfLocation = " CSF Location ";
inline constexpr std::string_view kTitleMessages = " Messages ";
inline constexpr std::string_view kGeneratingCollection = "Generating Cell Collection ...";
inline constexpr std::string_view kGeneratingPxfFiles = "Generating PXF Files ...";
inline constexpr std::string_view kPxfFilesLabel = "PXF Files:";
inline constexpr std::string_view kCounterHeads[] = {"Cell", "Rank", "Boxes", "Paths", "Vtx", "Cells"};
inline constexpr std::string_view kTotalsLabel = "  Totals:";
inline constexpr std::string_view kMaximumsLabel = "Maximums:";
console::Message CsfFileUnreadableMessage();
// The endings on the screen and the report.
std::string AbortedEndingText(std::string_view lastLookedUp, int filesMade);
std::string FinishedEndingText(int filesMade);

// The hierarchy passes and the listing of the collection.
std::string ConstructingHierarchyLine(int pass);
std::string LibraryNameLine(std::string_view libraryName);
std::string StructureLine(std::string_view structName);
std::string PresentRankLine(int rank);
inline constexpr std::string_view kSearchingPresentFiles = "Searching for PXF Files Already Present";
inline constexpr std::string_view kMakingDosNames = "Making DOS Names";
// Standard error's words beside a DOS name refused as a device name, and
// beside a destination folder that does not exist ("." for the current one).
inline constexpr std::string_view kReservedNameDetail = "reserved name";
std::string NoSuchDirectoryText(std::string_view dir);
std::string CollectionCountLine(int structures);
// The listing's heading, on the screen and (one blank narrower) in the report.
inline constexpr std::string_view kListingHeading = "Cell      Rank   CSF   PXF    Structure Name";
inline constexpr std::string_view kReportListingHeading = "Cell     Rank   CSF   PXF    Structure Name";
// A structure in the stream file, a PXF file already present: Y or N.
inline std::string_view YesNoColumn(bool yes) { return yes ? "Y" : "N"; }

// The report's header, the units read, and standard error's words for the
// units behind rounded values ("read with 4 DRAV units per physical unit").
std::string ReportTitleLine(std::string_view date, std::string_view time);
inline constexpr std::string_view kReportStreamFile = "DOS File Name: ";
inline constexpr std::string_view kReportLibraryName = "Calma Library Name: ";
inline constexpr std::string_view kReportDravUnits = "DRAV Units per Physical Unit: ";
console::Message UnitsUnusableMessage();
std::string PhysicalUnitLine(float micrometres);
std::string ReportPhysicalUnitLine(float micrometres);
std::string UnitsDetailText(float dravUnitsPerUnit);

// What the drawing could not hold, for the summary line: ", 2 placements at
// an angle not turned, 3 texts not kept" and the like; empty when nothing was
// counted.
std::string UnheldSummaryWords(const UnheldCounts& totals);

// The summary line on standard error.
inline constexpr std::string_view kSummaryHelpShown = "help shown: the tool takes no command line";
struct SummaryFigures {
  int filesMade = 0;
  bool streamNamed = false;  // before the stream file is named there is nothing to say where from
  std::string_view streamFile;
  std::string_view destPath;
  long long limited = 0, rounded = 0;
  std::string_view unheldWords;  // UnheldSummaryWords
  bool aborted = false;
  bool writeFailed = false, askedNotFound = false, cellsMissing = false, duplicateStructures = false;
};
// "3 PXF files made from IN.CSF in OUT\", what was limited, rounded or not
// held, and how the run ended.
std::string SummaryText(const SummaryFigures& f);

// A PXF file that could not be written, and why (15 on 4).
console::Message NotWrittenMessage(std::string_view fileName, int code);

// File errors of the trap (4 on 7 unless said).
std::string FileErrorText(int code);

}  // namespace strmin
