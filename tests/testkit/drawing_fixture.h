#pragma once
// Builds drawing directories for tests from plain descriptions, encoding the
// files byte by byte from the file rules, independently of the cell database
// library under test.
#include <array>
#include <string>
#include <utility>
#include <vector>

namespace testkit {

struct FixtureBox {
  int layer = 1;
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct FixturePath {
  int layer = 1;
  int width = 0;  // 0 polygon (points repeat the first at the end), > 0 flush, < 0 extended
  std::vector<std::pair<int, int>> points;
};

struct FixtureRef {
  std::string cell;  // name of the placed cell (must be in the drawing)
  int orientation = 0;
  bool outlined = false;
  int dx = 0, dy = 0;
  int reserved = 0;
};

struct FixtureCell {
  std::string name;
  int rank = 1;
  std::array<int, 4> outline{-1, -1, 1, 1};
  std::vector<FixtureBox> boxes;
  std::vector<FixturePath> paths;
  std::vector<FixtureRef> refs;
  int extraVertexSlots = 0;  // unreached vertex slots appended (counted in vertexCount)
};

struct FixtureDrawing {
  std::string form = "RANK=5\r\nBOX=200\r\nPATH=200\r\nVTX=2000\r\nCELL=200\r\n";
  std::string consts = "3.10\r\n 4 \r\nUM\r\n";
  std::vector<FixtureCell> cells;  // catalogue order

  // Writes FORM.DBD, CONSTS.DBD, CELLS.DBD and every cell's .BPV (and .CEL
  // when it places cells) into dir.
  void WriteTo(const std::string& dir) const;
  int IndexOf(const std::string& name) const;  // 1-based, 0 when absent
};

// Files of one cell: vertices contiguous, in path order, next = own index + 1.
std::string EncodeBpv(const FixtureCell& cell);
std::string EncodeCel(const FixtureCell& cell, const FixtureDrawing& drawing);
// CELLS.DBD text: counts from the cell, the outline and rank as given.
std::string EncodeCatalogue(const FixtureDrawing& drawing);
// " 5 " / "-5 "
std::string Printed(long value);

}  // namespace testkit
