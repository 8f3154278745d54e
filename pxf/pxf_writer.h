#pragma once
// One cell as PXF text: the header, then the "=C", "=B" and "=P" records.
#include <string>
#include <vector>

#include "celldb/catalogue.h"
#include "celldb/cell_tables.h"
#include "pxf/pxf_records.h"

namespace pxf {

// The vertex indices of a path from firstVertex along next. The walk stops at
// 0, at an index outside the loaded vertices, or after nVertices steps, so a
// damaged chain can neither run off the table nor loop.
std::vector<int> VertexChain(const celldb::CellTables& t, int path);

// The text of one PXF file. References come from list `level` of the tables,
// named through the catalogue.
std::string FormatPxfCell(const PxfHeader& header, const celldb::Catalogue& cat, const celldb::CellTables& t,
                          int level, int refCount);

}  // namespace pxf
