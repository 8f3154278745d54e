#pragma once
// The conversion pass on values already read: element state, boxes,
// polygons, paths and placements with their limits, and the structure's
// PXF file, header last.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "strmin/pxf_output.h"
#include "strmin/strmin_run.h"

namespace strmin {

// A stream coordinate in DRAV units: divided by calmaPerDrav, limited to the
// 16-bit range, rounded half to even.
std::int16_t ToDrav(double streamValue, double calmaPerDrav);

// The entry of the structure named `name` when the conversion pass converts
// a structure of that name (selected, in the table, and new to the
// destination or replacing it); 0 when it does not. Only the first structure
// of a name is converted: that is the caller's to know.
int EntryToConvert(const StrminRun& run, const std::string& name);

// The extent a structure's header gives: its elements', or 10 units about
// the origin for a structure without any.
std::array<std::int16_t, 4> HeaderExtent(const StructureOutput& s);

// The handlers; each but StartStructure does nothing while the structure
// is skipped (the caller then only skips the payload).
void StartStructure(StrminRun& run, const std::string& name);
void StartElement(StrminRun& run, int recordType);  // BOUNDARY, PATH, SREF, AREF
void SetLayer(StrminRun& run, int calmaLayer);
void SetDatatype(StrminRun& run, int datatype);
void SetWidth(StrminRun& run, std::int32_t width);
void SetPathType(StrminRun& run, int pathType);
void SetStrans(StrminRun& run, std::uint16_t bits);
void SetAngle(StrminRun& run, double angle);
void SetColRow(StrminRun& run, int columns, int rows);
void SetRefName(StrminRun& run, const std::string& name);
// An XY record: its first points (at most kMaxPoints are kept), then how
// many the record held and whether its payload ended inside a point.
void SetPoints(StrminRun& run, const std::int32_t* xs, const std::int32_t* ys, int count);
void EndPoints(StrminRun& run, long pointsInRecord, bool partPoint);
void EndElement(StrminRun& run);
// `ahead`: the PXF file of a structure converted ahead of its turn.
void FinishStructure(StrminRun& run, PreparedPxf* ahead = nullptr);

// The state of a structure about to be converted ahead of its turn (entry
// k, which is converted): nothing shown, the element and layer state
// unknown, speculation on.
void StartStructureAhead(StrminRun& run, int k);


}  // namespace strmin
