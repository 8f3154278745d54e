#pragma once
// A structure of the conversion pass in its turn: started on the counter
// panel and the report, converted here or taken over from the conversion
// ahead, its notices shown in order, its carry applied, its counts added to
// the run's and its file staged.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "stream/stream_reader.h"
#include "strmin/conversion.h"
#include "strmin/pxf_output.h"
#include "strmin/strmin_run.h"

namespace strmin {

class ConversionAhead;

// Whether the conversion pass converts the structure named `name` in a
// STRNAME record: selected, in the table, the first structure of its name
// (`seen` marks, by entry, the names met so far), and new to the destination
// or replacing the file there. Its entry, or 0.
int EntryToConvert(const StrminRun& run, std::string_view name, std::vector<char>& seen);

// At a STRNAME of the conversion pass: the entry of the structure when it is
// converted, which is then shown on the counter panel with its report line
// begun; else 0.
int StartStructure(StrminRun& run, const std::string& name);

// Converts the structure of entry k from its record after the STRNAME (at
// r.position), or takes it over from `ahead` (its STRNAME at `start`); shows
// its notices and, at its ENDSTR, finishes it. r is left after the last
// record read. `sincePoll` is the pass's count of records since it last
// polled the keys.
StructureEnding ConvertInTurn(StrminRun& run, stream::StreamReader& r, int k, std::size_t start,
                              ConversionAhead* ahead, unsigned& sincePoll);

}  // namespace strmin
