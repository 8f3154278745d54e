#pragma once
// The texts of the stream import tool and the colours they are shown in.
#include <string>
#include <string_view>
#include <vector>

#include "console/messages.h"
#include "stream/stream_reader.h"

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

// File errors of the trap (4 on 7 unless said).
std::string FileErrorText(int code);

}  // namespace strmin
