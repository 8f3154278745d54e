/*
 * Builds the wording the stream converter shows: coloured messages for the screen, lines for the
 * report and listing, and the summary line for standard error. The functions only turn their
 * arguments into text. They print nothing and keep no state between calls, so the caller decides
 * where a text goes and whether the run ends. Most coloured messages go through two small helpers
 * that fix the colour pair, while plain lines are returned as strings. The one chain between calls
 * is the summary: the words made from the unheld counts are handed on inside the summary figures.
 * Blanks around numbers come from the number helpers, so the literals beside them are spaced to
 * suit.
 */
#include "strmin/messages.h"

#include "platform/number_form.h"
#include "platform/run_time_error.h"

namespace strmin {

namespace {

// White on red, 15 on 4. The colours are all that marks a message as fatal here; ending the run is
// left to the caller.
console::Message Fatal(std::string text) { return {std::move(text), 15, 4}; }
// Red on light grey, 4 on 7, for conditions after which the run goes on.
console::Message Warning(std::string text) { return {std::move(text), 4, 7}; }

// STR$ of a number: a leading blank unless negative.
std::string Str(long long v) { return platform::NumberText(v); }

}  // namespace

console::Message CsfFileMissingMessage() { return Fatal("Fatal Error ... CSF File Missing!"); }
// The switch has no default, so a compiler that checks enum switches can point out a condition
// added later without a text. kNone, or a value outside the enum, leaves the switch and gets an
// empty text in the fatal colours.
console::Message FatalConditionMessage(stream::FatalCondition condition) {
  switch (condition) {
    case stream::FatalCondition::kTooManyNulls:
      return Fatal("Fatal Error ... Too Many Nulls in CSF!");
    case stream::FatalCondition::kUnrecognizedRecordType:
      return Fatal("Fatal Error ... Unrecognized Record Type!");
    case stream::FatalCondition::kDataTypeError:
      return Fatal("Fatal Error ... Data Type Error!");
    case stream::FatalCondition::kNone:
      break;
  }
  return Fatal("");
}
console::Message DataTypeWrongMessage() { return Fatal(" Data Type Wrong!"); }
console::Message RecordLengthWrongMessage() { return Fatal(" Record Length Wrong!"); }
// The blanks after the equals signs come from Str: 4, 10 and 0 give "RL= 4 RT= 10 DT= 0". The
// hostile stream tests compare this spacing exactly.
console::Message RecordHeaderMessage(int length, int type, int dataType) {
  return Fatal("RL=" + Str(length) + " RT=" + Str(type) + " DT=" + Str(dataType));
}
console::Message TooManyStructuresMessage() { return Fatal("More than" + Str(1000) + "Structures in Stream File!"); }
console::Message RenamingFailureMessage(std::string_view structName, std::string_view dosName) {
  return Fatal("Fatal Error ... Renaming Failure!  " + std::string(structName) + " -> " + std::string(dosName));
}
console::Message IllegalDosCharacterMessage(std::string_view structName, std::string_view dosName) {
  return Fatal("Fatal Error ... Illegal DOS Character in Rename!  " + std::string(structName) + " -> " +
               std::string(dosName));
}
console::Message PathIncorrectMessage() { return Fatal("Path is Incorrect!"); }
console::Message PxfFolderInUseMessage() { return Fatal("Fatal Error ... PXF Folder is in Use by Another Program!"); }

// The names are joined in the order given and the cycle is not closed here, so the caller must
// repeat the first name at the end: A, B, A gives "A -> B -> A". An empty list leaves the chain
// empty.
console::Message PlacementCycleMessage(const std::vector<std::string>& names) {
  std::string chain;
  for (std::size_t i = 0; i < names.size(); ++i) chain += (i ? " -> " : "") + names[i];
  return Fatal("Fatal Error ... Placements Form a Cycle!  " + chain);
}
// The 15 is part of the wording, not taken from a constant, so a change of the rank limit has to
// be made here too.
console::Message NestingTooDeepMessage(std::string_view structName) {
  return Fatal("Fatal Error ... More than 15 Ranks!  " + std::string(structName));
}

console::Message RecordOutsideStructureMessage() { return Fatal("Fatal Error ... Record Outside a Structure!"); }
console::Message StructureWithoutNameMessage() { return Fatal("Fatal Error ... Structure Without a Name!"); }
console::Message StructureNotEndedMessage(std::string_view structName) {
  return Fatal("Fatal Error ... Structure " + std::string(structName) + " Not Ended!");
}
console::Message StructureCutOffMessage(std::string_view structName) {
  return Fatal("Fatal Error ... Structure " + std::string(structName) + " Cut Off by ENDLIB!");
}
// Str gives a blank before the number but none after it, hence the blank that opens " Passes!".
console::Message HierarchyNotSettledMessage(int passes) {
  return Fatal("Fatal Error ... Hierarchy Not Settled after" + Str(passes) + " Passes!");
}

// Black on light grey, 0 on 7, so neither helper fits. Layer 40 gives "Layer 40 Changed to Layer
// 32"; the target layer is fixed in the text.
console::Message LayerChangedMessage(int layer) { return {"Layer" + Str(layer) + " Changed to Layer 32", 0, 7}; }
console::Message BoxLimitMessage() { return Warning("Warning ... Box Limit Reached!"); }
console::Message PathLimitMessage() { return Warning("Warning ... Poly/Path Limit Reached!"); }
console::Message VertexLimitMessage() { return Warning("Warning ... Vertex Limit Reached!"); }
console::Message CellLimitMessage() { return Warning("Warning ... Cell Limit Reached!"); }
// The same limits as the four warnings above, without their "Warning ... " opening. The order of
// the table is the meaning of kind: 0 box, 1 path, 2 vertex, 3 cell. The table is static, so the
// returned view stays valid after the call.
std::string_view LimitReportText(int kind) {
  static constexpr std::string_view kTexts[] = {"Box Limit Reached!", "Poly/Path Limit Reached!",
                                                "Vertex Limit Reached!", "Cell Limit Reached!"};
  // The mask keeps the index within the four entries whatever is passed; a kind of 4 would
  // silently read as 0, the box limit.
  return kTexts[kind & 3];
}
console::Message CellMissingMessage(std::string_view refName) {
  return Warning("Cell " + std::string(refName) + " Missing ...  Cells using it may be Faulty!");
}

console::Message StructureNotInStreamMessage(std::string_view name) {
  return Warning("Structure " + std::string(name) + " Not in CSF File ... No PXF File Made!");
}
console::Message DuplicateStructureMessage(std::string_view name) {
  return Warning("Structure " + std::string(name) + " Defined Twice ... First Kept!");
}
console::Message ArrayOutsideMessage(std::string_view structName) {
  return Warning("Array Members Beyond 16-Bit Range in " + std::string(structName) + " ... Not Placed!");
}
console::Message TooManyPointsMessage(std::string_view structName, int kept) {
  return Warning("Too Many Points in " + std::string(structName) + " ... First" + Str(kept) + " Kept!");
}
console::Message PartPointMessage(std::string_view structName) {
  return Warning("Part of a Point in " + std::string(structName) + " ... Ignored!");
}
console::Message EquateTableFullMessage() { return Warning("64 Equates Already ... Equate Ignored!"); }
console::Message SelectionFullMessage(int refused) {
  return Warning("64 Values Already ..." + Str(refused) + " Ignored!");
}
console::Message UnitsNotPositiveMessage() { return Warning("DRAV Units per Physical Unit Must be Above 0!"); }
console::Message ValuesLimitedMessage(std::string_view structName, long long count) {
  return Warning("Values Beyond 16-Bit Range in " + std::string(structName) + " ..." + Str(count) + " Limited!");
}
// The count opens the line, so it is made with std::to_string, which puts no blank in front as Str
// would. One value gives "1 Value Rounded", three give "3 Values Rounded".
console::Message ValuesRoundedMessage(long long count, double exactUnits) {
  // Short enough for the panel with any count: the colours say it warns.
  std::string text = std::to_string(count) + (count == 1 ? " Value Rounded" : " Values Rounded");
  // Zero or less means there is no number of units to suggest, so the text ends without one.
  // Otherwise the number is narrowed to single precision for display: 4 gives "... Exact at 4 DRAV
  // Units per Unit!".
  if (exactUnits <= 0) return Warning(text + " to DRAV Units!");
  return Warning(text + " ... Exact at" + platform::NumberTextSingle(static_cast<float>(exactUnits)) +
                 " DRAV Units per Unit!");
}
console::Message NoLayerAcceptedMessage() { return Warning("No Layer Accepted ... Layers are 0 to 63!"); }
console::Message NoDatatypeAcceptedMessage() { return Warning("No Datatype Accepted ... Datatypes are 0 to 63!"); }

// Kind picks the opening and the ending of one sentence. Kind 2 with 3 elements in TOP gives
// "Elements of one point in TOP ... 3 Dropped!".
console::Message UnheldMessage(int kind, std::string_view structName, long count) {
  // The lower-case words are the kinds, for scripts to tell them apart.
  static constexpr std::string_view kWhat[] = {"Placements at an angle not a Multiple of 90",
                                               "Placements with a magnification not 1", "Elements of one point",
                                               "Paths with round or custom path ends"};
  // Runs parallel to kWhat: entry k of both tables describes the same kind, so they must be
  // reordered together.
  static constexpr std::string_view kDone[] = {" Not Turned!", " Not Magnified!", " Dropped!", " Made Flush!"};
  // Only kinds 0 to 3 have a text. The mask keeps a larger kind inside the tables but gives it the
  // words of another kind, so callers must not pass one.
  const int k = kind & 3;
  return Warning(std::string(kWhat[k]) + " in " + std::string(structName) + " ..." + Str(count) +
                 std::string(kDone[k]));
}

std::string ConstructingHierarchyLine(int pass) { return "Constructing Hierarchy ... Pass" + platform::NumberText(pass); }

std::string LibraryNameLine(std::string_view libraryName) {
  return "Calma Library Name is " + std::string(libraryName);
}

std::string StructureLine(std::string_view structName) { return "Structure: " + std::string(structName); }

std::string PresentRankLine(int rank) { return "Present Rank: " + platform::NumberText(rank); }

std::string NoSuchDirectoryText(std::string_view dir) {
  return (dir.empty() ? std::string(".") : std::string(dir)) + ": no such directory";
}

// PrintedNumber puts a blank on both sides of the number, so "Cells" follows it without one of its
// own.
std::string CollectionCountLine(int structures) {
  return platform::PrintedNumber(structures) + "Cells in New Cell Collection";
}

std::string ReportTitleLine(std::string_view date, std::string_view time) {
  return "*** CSF to PXF Conversion Report  " + std::string(date) + "  " + std::string(time) + " ***";
}

console::Message UnitsUnusableMessage() { return {"Fatal Error ... UNITS Record Unusable!", 15, 4}; }

std::string PhysicalUnitLine(float micrometres) {
  return "Physical Unit is" + platform::NumberTextSingle(micrometres) + "um";
}

std::string ReportPhysicalUnitLine(float micrometres) {
  return "Physical Unit: " + platform::PrintedSingle(micrometres) + "um";
}

std::string UnitsDetailText(float dravUnitsPerUnit) {
  return "read with" + platform::NumberTextSingle(dravUnitsPerUnit) + " DRAV units per physical unit";
}

console::Message CsfFileUnreadableMessage() { return {"Fatal Error ... CSF File Could not be Read!", 15, 4}; }

// The name may be empty when the run stops before any structure is looked up. Two blanks then
// stand before the dots, and the tests expect exactly that.
std::string AbortedEndingText(std::string_view lastLookedUp, int filesMade) {
  return "Aborted While Working on " + std::string(lastLookedUp) + " ..." + platform::NumberText(filesMade) +
         " PXF Files Made";
}

std::string FinishedEndingText(int filesMade) {
  return "*** Finished with" + platform::NumberText(filesMade) + " PXF Files Made ***";
}

// Each part opens with ", " so that the result can be appended straight after other words. A count
// of zero adds nothing, and with no counts the result is empty.
std::string UnheldSummaryWords(const UnheldCounts& t) {
  auto counted = [](long n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  std::string words;
  if (t[kUnheldAngle] != 0)
    words += ", " + counted(t[kUnheldAngle], "placement", "placements") + " at an angle not turned";
  if (t[kUnheldMagnification] != 0)
    words += ", " + counted(t[kUnheldMagnification], "magnification", "magnifications") + " not applied";
  if (t[kUnheldOnePoint] != 0)
    words += ", " + counted(t[kUnheldOnePoint], "element", "elements") + " of one point dropped";
  if (t[kUnheldPathEnds] != 0)
    words += ", path ends of " + counted(t[kUnheldPathEnds], "path", "paths") + " made flush";
  // Texts and nodes share one closing phrase, so they are joined before it is added: 3 texts and 1
  // node give ", 3 texts and 1 node not kept", and 3 texts alone give ", 3 texts not kept".
  const long texts = t[kUnheldTexts], nodes = t[kUnheldNodes];
  if (texts != 0 || nodes != 0) {
    words += ", ";
    if (texts != 0) words += counted(texts, "text", "texts");
    if (texts != 0 && nodes != 0) words += " and ";
    if (nodes != 0) words += counted(nodes, "node", "nodes");
    words += " not kept";
  }
  return words;
}

// The figures hold views, not copies, so the strings behind streamFile, destPath and unheldWords
// must live until this returns. Two files and the duplicate flag give "2 PXF files made from
// IN.CSF in OUT\, structures defined twice". The program name and the count of warnings seen on
// standard error are not added here.
std::string SummaryText(const SummaryFigures& f) {
  const int n = f.filesMade;
  std::string words = std::to_string(n) + (n == 1 ? " PXF file" : " PXF files") + " made";
  if (f.streamNamed)
    words += " from " + std::string(f.streamFile) + " in " +
             (f.destPath.empty() ? std::string(".") : std::string(f.destPath));
  // Unlike its namesake in UnheldSummaryWords, this one adds the comma itself and expects words
  // that begin with a blank.
  const auto counted = [](long long count, const char* one, const char* many) {
    return ", " + std::to_string(count) + (count == 1 ? one : many);
  };
  if (f.limited > 0) words += counted(f.limited, " value limited to 16 bits", " values limited to 16 bits");
  if (f.rounded > 0) words += counted(f.rounded, " value rounded", " values rounded");
  // Appended as it stands, because these words already begin with their own comma or are empty.
  words += f.unheldWords;
  // An aborted run returns here, so the remaining flags are not mentioned even when set. What was
  // limited, rounded or not held is still told.
  if (f.aborted) return "aborted, " + words;
  if (f.writeFailed) words += ", some files could not be written";
  if (f.askedNotFound) words += ", structures asked for not found";
  if (f.cellsMissing) words += ", placed cells missing";
  if (f.duplicateStructures) words += ", structures defined twice";
  return words;
}

// The unit words have no blank of their own because PrintedNumber ends with one: 15 ranks give "
// 15 Ranks,".
std::string LimitsLine(int boxes, int paths, int vertices, int cells, int ranks, int structures) {
  using platform::PrintedNumber;
  return PrintedNumber(boxes) + "Boxes," + PrintedNumber(paths) + "Paths," + PrintedNumber(vertices) + "Vtx," +
         PrintedNumber(cells) + "Cells," + PrintedNumber(ranks) + "Ranks," + PrintedNumber(structures) + "Struct.";
}

// An access error gets its own words here, since FileErrorText would call it an incorrect path.
// Other codes take the general text, as in "LEAF.PXF Not Written ... Disk is Full!".
console::Message NotWrittenMessage(std::string_view fileName, int code) {
  const std::string reason =
      code == platform::kPathFileAccessError ? std::string("Not a Regular File, Left Alone!") : FileErrorText(code);
  return {std::string(fileName) + " Not Written ... " + reason, 15, 4};
}

// Returns the bare text without colours, so the caller can set it in a message of either kind. A
// code without a case of its own is shown by its number.
std::string FileErrorText(int code) {
  switch (code) {
    case platform::kDiskFull: return "Disk is Full!";
    case platform::kPathFileAccessError:
    case platform::kPathNotFound: return "Path is Incorrect!";
    case platform::kPermissionDenied: return "Access Denied!";
    case platform::kTooManyFiles: return "Directory Full!";
    case platform::kBadFileName: return "Incorrect Filename!";
    case platform::kDeviceIoError: return "Disk Error while Reading or Writing!";
    case platform::kInputPastEnd: return "Input Past End of File!";
    default: return "Unexpected Error" + Str(code) + "!";
  }
}

}  // namespace strmin
