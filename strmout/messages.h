#pragma once
// The stream export tool's texts: banner, dialogue, counters, checks, endings.
#include <cstdint>
#include <string>
#include <string_view>

#include "celldb/catalogue.h"
#include "celldb/cell_files.h"

namespace strmout {

inline constexpr std::string_view kBanner = "*** DRAV to CALMA Stream Format Converter  Version ";

// Start-up and the trap.
inline constexpr std::string_view kConfiguredFor = "Configured for:";
inline constexpr std::string_view kFormMissing = " FORM.DBD Missing!";
inline constexpr std::string_view kCatalogueMissing = "CELLS.DBD Missing!";
inline constexpr std::string_view kConstantsMissing = "CONSTS.DBD Missing!";
// A drawing file that is there but cannot be read whole (cut short, larger
// than any of its kind): standard error gets why.
inline constexpr std::string_view kFormIncorrect = " FORM.DBD Incorrect!";
inline constexpr std::string_view kCatalogueIncorrect = "CELLS.DBD Incorrect!";
inline constexpr std::string_view kConstantsIncorrect = "CONSTS.DBD Incorrect!";
inline constexpr std::string_view kStreamNotWritten = "CSF File Could not be Written!";
inline constexpr std::string_view kDiskFull = "Disk is Full!";
inline constexpr std::string_view kAbortedNoFile = "Aborted ... No CSF File Written!";
inline constexpr std::string_view kPathIncorrect = "Path is Incorrect!";
inline constexpr std::string_view kDrawingInUse = "Drawing is in Use by Another Program!";
inline constexpr std::string_view kStreamFileInUse = "Stream File is in Use by Another Program!";

// Dialogue.
inline constexpr std::string_view kAskDrawingName = "Name of CALMA Drawing to be Made";
inline constexpr std::string_view kAskDrawingPath = "\"Disk\\Path\" of DRAV Cell Collection ";
inline constexpr std::string_view kAskStreamName = "\"Disk\\Path\\NAME\" of CSF File (Omit \".CSF\")";
inline constexpr std::string_view kUnitsText[] = {
    "The scales of each drawing system are determined from the number of",
    "basic drawing units per some physical unit. You must specify just what",
    "this is in the two drawing systems.",
};
inline constexpr std::string_view kAskStandardUnits = "Use Standard CALMA Units of 1000/um for CADENCE (y or n)";
inline constexpr std::string_view kAskUnitName = "Physical Scale Unit Name (um or mil)";
inline constexpr std::string_view kAskCalmaUnits = "Calma Units per Scale Unit";
inline constexpr std::string_view kAskDravUnits = "DRAV Units per Scale Unit";
inline constexpr std::string_view kUnknownUnits = "Unknown Physical Units!";
inline constexpr std::string_view kUnitsNotPositive = "Units per Scale Unit Must be Above 0!";
inline constexpr std::string_view kLayerText[] = {
    "CALMA uses layer 0 as a legal layer, but DRAV does not use layer 0. ",
    "Any DRAV layer (1-32) may be relocated to CALMA layer 0.",
};
inline constexpr std::string_view kAskRelocatedLayer = "DRAV layer to be relocated to CALMA layer 0 (<enter> for None)";
inline constexpr std::string_view kDatatypeText[] = {
    "CALMA uses an attribute for boundaries and paths called Datatype.",
    "This may be specified when converting DRAV boxes and paths.",
};
inline constexpr std::string_view kAskDatatype = "Datatype to Use (<enter> for 0)";
inline constexpr std::string_view kOverflow = "Overflow";
inline constexpr std::string_view kCellsText[] = {
    "If only certain cells in the DRAV cell collection need be converted,",
    "individually naming the DRAV cells will cause only those cells to be",
    "converted.",
};
inline constexpr std::string_view kCellsToConvert = "Cells to Convert: (<enter> for All Cells)";
inline constexpr std::string_view kAskCell = "Cell ";
inline constexpr std::string_view kLesserText[] = {
    "The lesser cells that named cells may contain can also be converted and",
    "included in the CALMA stream file.",
};
inline constexpr std::string_view kAskLesserCells = "Convert Lesser Cells (y or n)";
inline constexpr std::string_view kPrintText[] = {
    "You can print a report on your line printer if you want to keep a log",
    "of the conversion process.",
};
inline constexpr std::string_view kAskPrint = "Print Report on Line Printer (y or n)";
inline constexpr std::string_view kPauseText[] = {
    "If are not printing a report, you can have the conversion pause so you",
    "can read any messages.",
};
inline constexpr std::string_view kAskPause = "Pause for Messages (y or n)";

// Lesser cells and the working screen.
inline constexpr std::string_view kLesserCellsAdded = "Lesser Cells Added:";
inline constexpr std::string_view kCounterTitle = " Counter ";
inline constexpr std::string_view kMessagesTitle = " Messages ";
inline constexpr std::string_view kStructure = "Structure";
inline constexpr std::string_view kBoundaries = "Boundaries";
inline constexpr std::string_view kBoundariesPrinted = "Boundries";
inline constexpr std::string_view kPaths = "Paths";
inline constexpr std::string_view kSrefs = "Srefs";
inline constexpr std::string_view kTotals = "Totals:";

// Geometry checks: the text before the first value.
inline constexpr std::string_view kDegenerateBox = "Degenerate Box at: X=";
inline constexpr std::string_view kTooManyVertices = "More than 200 Vertices at: X=";
inline constexpr std::string_view kOpenBoundary = "Open Boundary at: X=";
inline constexpr std::string_view kSinglePoint = "Single Point at: X=";
inline constexpr std::string_view kCoincidentVertex = "Coincident Vertex at: X=";

// The working text of the conversion: `streamName` is the path and name of
// the stream file without ".CSF".
std::string WorkingText(std::string_view streamName);
// "Rank 1 Cells:"
std::string RankLine(int rank);
// " 4680 Boxes, 4095 Paths, 32766 Vertices, 584 Cells, 15 Ranks"
std::string LimitsLine(int boxes, int paths, int vertices, int cells, int ranks);
// A check message: the text, X, Y in physical units, the layer.
std::string CheckMessage(std::string_view text, float x, float y, int layer);
// Standard error's words beside a check message: the cell it is in.
std::string CellDetail(std::string_view cellName);
// Elements that cannot be written at all; `element` is one of the four below.
std::string OutOfRangeMessage(std::string_view cellName, std::string_view element, int number);
inline constexpr std::string_view kElementBox = "Box";
inline constexpr std::string_view kElementPolygon = "Polygon";
inline constexpr std::string_view kElementPath = "Path";
inline constexpr std::string_view kElementReference = "Reference";
std::string UnknownCellMessage(std::string_view cellName, int reference, int index);
std::string RankNotBelowMessage(std::string_view cellName, int reference, std::string_view placed);
std::string EmptyChainMessage(int layer);
std::string TooLongMessage(std::string_view fileName, std::string_view limitName);
std::string TooLargeMessage(std::string_view fileName);
// A .BPV or .CEL file longer than the tables allow.
bool IsRefusedFile(const celldb::CellFileRead& read);
std::string RefusedFileMessage(const celldb::CellFileRead& read);
// A cell file that could not be read whole, by the run-time error code met.
std::string DamagedFileMessage(std::string_view fileName, int code);
// A named cell the catalogue does not hold.
std::string NamedCellNotFoundMessage(std::string_view name);
// Why CELLS.DBD was refused.
std::string CatalogueRefusedMessage(const celldb::CatalogueRead& read);
// The line the units screen and the report show when standard units are
// chosen for a drawing kept in mils.
std::string MilStandardUnitsLine(double calmaUnitsPerMil);

// Values the scaling to CALMA units rounded, and the CALMA units per
// physical unit that keep them all (0: none found).
std::string ValuesRoundedMessage(long long count, double exactUnits);
// A run with not one structure to write: no file is written.
inline constexpr std::string_view kNothingToWrite = "No Cell to Convert ... No CSF File Written!";

// Endings; `length` is the stream file's length in bytes.
std::string MissingFileEnding(std::string_view fileName);
std::string AbortedEnding(std::int64_t length);
std::string FinishedEnding(std::int64_t length);

// Standard error's words for the scale behind rounded values ("written with
// 250 CALMA units per DRAV unit").
std::string ScaleDetailText(float calmaUnitsPerDravUnit);

// The report's header.
std::string ReportTitleLine(std::string_view date, std::string_view time);
inline constexpr std::string_view kReportStreamFile = "DOS File Name: ";
inline constexpr std::string_view kReportLibraryName = "CALMA Stream Drawing Name: ";
inline constexpr std::string_view kReportUnitName = "Physical Units: ";
inline constexpr std::string_view kReportCalmaUnits = "CALMA Units per Physical Unit:";
inline constexpr std::string_view kReportDravUnits = "DRAV Units per Physical Unit:";

// The summary line on standard error.
inline constexpr std::string_view kSummaryHelpShown = "help shown: the tool takes no command line";
inline constexpr std::string_view kSummaryNoStreamFile = "no stream file written";
inline constexpr std::string_view kSummaryAbortedNoStreamFile = "aborted, no stream file written";
// Named cells the drawing does not hold follow this, each after a blank.
inline constexpr std::string_view kSummaryNotInDrawing = ", not in the drawing:";
struct SummaryFigures {
  bool nothingToWrite = false;
  bool aborted = false;
  bool missingFile = false;
  std::string_view missingFileName;
  int structures = 0;
  std::string_view streamName;  // without ".CSF"
  std::int64_t length = 0;
  std::string_view drawingPath;
  long long rounded = 0;
  bool elementRefused = false;
};
// "3 structures written to OUT.CSF (2048 bytes) from .", and how the run
// ended when it did not complete.
std::string SummaryText(const SummaryFigures& f);

// The printed form of a 64-bit real: a blank or the minus sign, at most 16
// significant digits, one trailing blank.
std::string PrintedDouble(double value);

}  // namespace strmout
