#pragma once
// The record loop shared by every pass: dispatch by record type, the data
// type and length checks, the fatal endings, Esc.
#include "stream/stream_reader.h"
#include "strmin/record_checks.h"
#include "strmin/strmin_run.h"

namespace strmin {

// One pass from the start of the stream held by `reader`. True at ENDLIB;
// false when the run is to be aborted (Esc, a fatal record, too many
// structures), after the messages.
// `ahead`: structures of the conversion pass converted ahead of their turn.
class ConversionAhead;
bool RunPass(StrminRun& run, stream::StreamReader& reader, PassKind kind, ConversionAhead* ahead = nullptr);

// The scale from the UNITS values; false when they give no usable scale.
bool SetScale(StrminRun& run, double userUnitsPerCalma);

}  // namespace strmin
