#pragma once
// The hierarchy passes: the three handlers on values already read, the pass
// control with the DOS names and the probe of present files, the listing.
#include <string>

#include "stream/stream_reader.h"
#include "strmin/strmin_run.h"

namespace strmin {

// STRNAME, SNAME and ENDSTR of a hierarchy pass.
void HierarchyStructureName(StrminRun& run, const std::string& name);
void HierarchyPlacedName(StrminRun& run, const std::string& name);
void HierarchyStructureEnd(StrminRun& run);

// After a pass: a rank past 15 means placements that form a cycle or nest
// too deep; shows the message naming the structures. True when it did.
bool ReportRunawayRanks(StrminRun& run);

// Probes the destination for every structure's PXF file; false when the run
// is to be aborted (the destination path is wrong).
bool SearchPresentFiles(StrminRun& run);

// Far more hierarchy passes than any file needs: ranks stop at 15, so a
// round of passes settles in about as many passes as the hierarchy has
// levels, and present files add one more round (the deepest hierarchy in
// its worst order, raised by a present file, takes 28).
inline constexpr int kMaxHierarchyPasses = 100;

// The passes until nothing changes, the DOS names and the probe. False when
// the run is to be aborted.
bool BuildHierarchy(StrminRun& run, stream::StreamReader& reader);

// Sorts the table by rank and lists it on the screen or the printer.
void ListCollection(StrminRun& run);

}  // namespace strmin
