#pragma once
// The texts of the stream import tool and the colours they are shown in.
#include <string>
#include <string_view>
#include <vector>

#include "stream/stream_reader.h"

namespace strmin {

struct StrminMessage {
  std::string text;
  int foreground = 15;
  int background = 4;
};

// Fatal conditions and endings (15 on 4).
StrminMessage CsfFileMissingMessage();
// What the stream reader found: "Fatal Error ... Too Many Nulls in CSF!" and
// the other two; empty text for kNone.
StrminMessage FatalConditionMessage(stream::FatalCondition condition);
StrminMessage DataTypeWrongMessage();
StrminMessage RecordLengthWrongMessage();
StrminMessage RecordHeaderMessage(int length, int type, int dataType);
StrminMessage TooManyStructuresMessage();
StrminMessage RenamingFailureMessage(std::string_view structName, std::string_view dosName);
StrminMessage IllegalDosCharacterMessage(std::string_view structName, std::string_view dosName);
StrminMessage PathIncorrectMessage();
// Another run writes or reads the PXF folder: this one touches nothing.
StrminMessage PxfFolderInUseMessage();
// Placements that never end: a cycle (names along it, the first repeated at
// the end) or nesting deeper than the 15 ranks.
StrminMessage PlacementCycleMessage(const std::vector<std::string>& names);
StrminMessage NestingTooDeepMessage(std::string_view structName);
// Records out of their place in the library: an element, a placed name or an
// ENDSTR outside any structure, a structure's records before its name, a
// structure begun or named again before its ENDSTR, a structure cut off by
// ENDLIB; and hierarchy passes that would not settle.
StrminMessage RecordOutsideStructureMessage();
StrminMessage StructureWithoutNameMessage();
StrminMessage StructureNotEndedMessage(std::string_view structName);
StrminMessage StructureCutOffMessage(std::string_view structName);
StrminMessage HierarchyNotSettledMessage(int passes);

// Warnings (4 on 7, or 0 on 7 for the layer change); the run goes on.
StrminMessage LayerChangedMessage(int layer);
StrminMessage BoxLimitMessage();
StrminMessage PathLimitMessage();
StrminMessage VertexLimitMessage();
StrminMessage CellLimitMessage();
// The printed forms of the limit warnings, from column 12.
std::string_view LimitReportText(int kind);
StrminMessage CellMissingMessage(std::string_view refName);
StrminMessage StructureNotInStreamMessage(std::string_view name);
StrminMessage DuplicateStructureMessage(std::string_view name);
StrminMessage ArrayOutsideMessage(std::string_view structName);
StrminMessage TooManyPointsMessage(std::string_view structName, int kept);
StrminMessage PartPointMessage(std::string_view structName);
StrminMessage EquateTableFullMessage();
StrminMessage SelectionFullMessage(int refused);
StrminMessage UnitsNotPositiveMessage();
// Values the conversion to DRAV units changed: limited in one structure, and
// rounded in the run (`exactUnits` 0 when no number of units keeps them).
StrminMessage ValuesLimitedMessage(std::string_view structName, long long count);
StrminMessage ValuesRoundedMessage(long long count, double exactUnits);
// A layer or datatype answer that accepts nothing; asked again.
StrminMessage NoLayerAcceptedMessage();
StrminMessage NoDatatypeAcceptedMessage();

// What a drawing cannot hold, one warning per kind (UnheldKind 0 to 3) and
// structure, with the count.
StrminMessage UnheldMessage(int kind, std::string_view structName, long count);

// File errors of the trap (4 on 7 unless said).
std::string FileErrorText(int code);

}  // namespace strmin
