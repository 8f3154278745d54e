#include "celldb/cell_tables.h"

namespace celldb {

CellTables::CellTables(const FormLimits& formLimits) : limits(formLimits) {
  // Entry 0 is never used, so every table holds limit + 1 entries.
  auto size = [](std::int16_t limit) { return static_cast<std::size_t>(limit < 0 ? 0 : limit) + 1; };
  boxes.resize(size(limits.box));
  paths.resize(size(limits.path));
  vertices.resize(size(limits.vtx));
  std::size_t levels = static_cast<std::size_t>(limits.rank < 0 ? 0 : limits.rank);
  refLists.resize(levels);
  for (auto& list : refLists) list.refs.resize(size(limits.cell));
  nameLists.assign(levels, std::vector<std::string>(size(limits.cell)));
}

}  // namespace celldb
