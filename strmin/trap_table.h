#pragma once
// The error trap of the stream import tool, as rows of data.
#include "console/console.h"

namespace strmin {

// Step numbers the trap tells apart.
enum StrminStep : int {
  kStepOther = 0,
  kStepProbing = 1,  // probing a PXF file already present: a missing file is no error
  kStepWriting = 2,  // writing a PXF file: the caller names the file and the error
};

inline constexpr int kPrinterMessageBackground = 5;

console::TrapTable StrminTrapTable();

}  // namespace strmin
