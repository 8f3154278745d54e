#pragma once
// One small PXF cell header, its text, and small table limits, for the PXF
// reader and writer tests.
#include <cstdint>

#include "celldb/form_limits.h"
#include "pxfformat/pxf_records.h"

namespace testkit {

inline celldb::FormLimits SmallLimits(int box = 20, int path = 20, int vtx = 40, int cell = 20) {
  celldb::FormLimits f;
  f.rank = 5;
  f.box = static_cast<std::int16_t>(box);
  f.path = static_cast<std::int16_t>(path);
  f.vtx = static_cast<std::int16_t>(vtx);
  f.cell = static_cast<std::int16_t>(cell);
  return f;
}

inline pxfformat::PxfHeader SmallHeader() {
  pxfformat::PxfHeader h;
  h.name = "CELL";
  h.converterVersion = "3.5";
  h.unitsPerPhysical = 0.25f;
  h.unitName = "um";
  h.date = "03-14-1995";
  h.time = "12:30:45";
  h.rank = 2;
  h.outline[0] = -1;
  h.outline[1] = -1;
  h.outline[2] = 1;
  h.outline[3] = 1;
  return h;
}

inline const char* kSmallHeaderText =
    "=H\r\nCELL\r\n0.00\r\n3.5\r\n .25 \r\num\r\n03-14-1995\r\n12:30:45\r\n 2 -1 -1  1  1 \r\n";

}  // namespace testkit
