/*
 * Finds the rectangle that encloses a cell's boxes, widened path vertices and placed cells.
 * OutlinePartsOfLoadedCell reduces the loaded tables to bounds plus a list of placements, and
 * OutlineFromParts adds the outlines of the placed cells from the catalogue. ComputeOutlines does
 * this for the touched entries in index order, reusing one set of tables that each file read
 * refills. A placed cell counts with the outline it has at that moment, so a touched cell of lower
 * index has already had its turn.
 */
#include "celldb/outlines.h"

#include <algorithm>
#include <utility>

#include "platform/number_form.h"

namespace celldb {
namespace {

// Bounds are kept in int and limited to the 16-bit range when stored, so a
// coordinate near the limit plus a half width or an offset saturates.
struct Bounds {
  // Starts inside out, so the first point added replaces all four values.
  int xmin = 32767, ymin = 32767, xmax = -32767, ymax = -32767;
  void Lower(int x, int y) {
    xmin = std::min(xmin, x);
    ymin = std::min(ymin, y);
  }
  void Upper(int x, int y) {
    xmax = std::max(xmax, x);
    ymax = std::max(ymax, y);
  }
};

std::int16_t Saturated(int v) { return static_cast<std::int16_t>(std::clamp(v, -32768, 32767)); }

}  // namespace

OutlineParts OutlinePartsOfLoadedCell(const CellTables& t, bool withRefs) {
  Bounds b;
  for (int k = 1; k <= t.nBoxes; ++k) {
    const BoxRecord& box = t.boxes[k];
    // Corner 1 is taken as the lower left and corner 2 as the upper right, without sorting them.
    // Entry 0 of the tables is unused, so counting starts at 1.
    b.Lower(box.x1, box.y1);
    b.Upper(box.x2, box.y2);
  }
  for (int k = 1; k <= t.nVertices; ++k) {
    const VertexRecord& v = t.vertices[k];
    // Only the low 12 bits hold the path's number, so it is at most 4095.
    int path = v.pathNo & 4095;
    // A vertex whose path is not in the cell has no width to widen by.
    int h = 0;
    if (path >= 1 && path <= t.nPaths) {
      // Half the width, a half going to the even neighbour, in whole numbers.
      const int w = t.paths[path].width;
      const int below = w >> 1;
      // Width 5 gives 2.5, which goes to 2; width 7 gives 3.5, which goes to 4; width 6 gives
      // exactly 3.
      h = (w & 1) != 0 ? below + (below & 1) : below;
    }
    b.Lower(v.x - h, v.y - h);
    b.Upper(v.x + h, v.y + h);
  }
  OutlineParts parts;
  parts.bounds[0] = b.xmin;
  parts.bounds[1] = b.ymin;
  parts.bounds[2] = b.xmax;
  parts.bounds[3] = b.ymax;
  if (withRefs && !t.refLists.empty()) {
    const auto& list = t.refLists[0];
    // Skips the unused entry 0 and copies count entries, not the whole table.
    parts.refs.assign(list.refs.begin() + 1, list.refs.begin() + 1 + list.count);
  }
  return parts;
}

void OutlineFromParts(const Catalogue& cat, const OutlineParts& parts, std::int16_t outline[4]) {
  Bounds b{parts.bounds[0], parts.bounds[1], parts.bounds[2], parts.bounds[3]};
  for (const CellRefRecord& r : parts.refs) {
    const std::int16_t* o = cat.slots[CellIndexOf(r)].outline;
    int ax, ay, bx, by;
    // Turning or mirroring can swap which corner is lower, so both are oriented and then sorted
    // again. A quarter turn that takes (10,5) to (-5,10), for instance, makes the former right
    // edge the left one.
    Orient(OrientationOf(r), o[0], o[1], ax, ay);
    Orient(OrientationOf(r), o[2], o[3], bx, by);
    ax += r.dx; bx += r.dx;
    ay += r.dy; by += r.dy;
    b.Lower(std::min(ax, bx), std::min(ay, by));
    b.Upper(std::max(ax, bx), std::max(ay, by));
  }
  // If nothing was added, the bounds are still inside out, and the swap turns them into -32767 to
  // 32767.
  if (b.xmax < b.xmin) std::swap(b.xmin, b.xmax);
  if (b.ymax < b.ymin) std::swap(b.ymin, b.ymax);
  // The sums stay in int until here: 32760 + 20 is stored as 32767 and does not wrap to a negative
  // number.
  outline[0] = Saturated(b.xmin);
  outline[1] = Saturated(b.ymin);
  outline[2] = Saturated(b.xmax);
  outline[3] = Saturated(b.ymax);
}

void OutlineOfLoadedCell(const Catalogue& cat, const CellTables& t, bool withRefs,
                         std::int16_t outline[4]) {
  OutlineFromParts(cat, OutlinePartsOfLoadedCell(t, withRefs), outline);
}

void ComputeOutlines(std::string_view dir, Catalogue& cat, CellTables& t,
                     const std::function<void()>& afterEach,
                     const std::function<void(const std::string&)>& onMissing,
                     const std::function<void(const CellFileRead&)>& onTooLong,
                     const KnownOutlineParts* known) {
  int n = std::clamp(cat.count, 0, kMaxCatalogueCells);
  for (int i = 1; i <= n; ++i) {
    CatalogueEntry& e = cat.slots[i];
    if (!e.Touched() || e.Rank() == 0) continue;
    if (e.boxCount + e.pathCount + e.vertexCount + e.refCount == 0) {
      // An entry with no contents gets a small square around the origin, and no file is read for
      // it.
      std::int16_t empty[4] = {-1, -1, 1, 1};
      std::copy(empty, empty + 4, e.outline);
    } else if (const auto found = known != nullptr ? known->find(i) : KnownOutlineParts::const_iterator{};
               known != nullptr && found != known->end()) {
      OutlineFromParts(cat, found->second, e.outline);
    } else {
      bool unreadable = false;
      CellFileRead geometry = ReadCellGeometry(dir, cat, i, t);
      if (geometry.status == CellFileStatus::kMissing && onMissing) onMissing(geometry.fileName);
      if (geometry.status == CellFileStatus::kTooLong || geometry.status == CellFileStatus::kTooLarge) {
        unreadable = true;
        if (onTooLong) onTooLong(geometry);
      }
      bool withRefs = false;
      // List 0 is read only when the geometry was usable, and withRefs becomes true only if that
      // read succeeded, so placements left from an earlier cell are not counted.
      if (!unreadable && e.refCount > 0 && !t.refLists.empty()) {
        CellFileRead refs = ReadCellRefs(dir, cat, i, 0, t);
        if (refs.status == CellFileStatus::kMissing && onMissing) onMissing(refs.fileName);
        if (refs.status == CellFileStatus::kTooLong || refs.status == CellFileStatus::kTooLarge) {
          unreadable = true;
          if (onTooLong) onTooLong(refs);
        }
        withRefs = refs.status == CellFileStatus::kLoaded;
      }
      if (!unreadable) OutlineOfLoadedCell(cat, t, withRefs, e.outline);
    }
    // Also runs for entries that were empty, known or unreadable, but not for those skipped at the
    // top of the loop.
    if (afterEach) afterEach();
  }
}

}  // namespace celldb
