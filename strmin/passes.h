#pragma once
// The record loop shared by every pass: dispatch by record type, the data
// type and length checks, the fatal endings, Esc.
#include "stream/stream_reader.h"
#include "strmin/strmin_run.h"

namespace strmin {

enum class PassKind { kHierarchy, kConversion };

// One pass from the start of the stream held by `reader`. True at ENDLIB;
// false when the run is to be aborted (Esc, a fatal record, too many
// structures), after the messages.
// `ahead`: structures of the conversion pass converted ahead of their turn.
class ConversionAhead;
bool RunPass(StrminRun& run, stream::StreamReader& reader, PassKind kind, ConversionAhead* ahead = nullptr);

// One element record of a structure being converted (BOUNDARY to ENDEL,
// LAYER, XY, ...), its data type and length already checked.
void HandleElementRecord(StrminRun& run, stream::StreamReader& r, const stream::RecordHeader& h);

// Converts, ahead of its turn, the records of a structure from the one after
// its STRNAME (at r.position) to its ENDSTR, which must end at `end`; the run
// was made ready by StartStructureAhead. False when anything in them is to be
// shown, or uses state the structure did not set.
bool ConvertStructureAhead(StrminRun& run, stream::StreamReader& r, std::size_t end);

// The scale from the UNITS values; false when they give no usable scale.
bool SetScale(StrminRun& run, double userUnitsPerCalma);

}  // namespace strmin
