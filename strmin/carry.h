#pragma once
// What a structure of the conversion pass leaves for the structures after
// it: the element state and the layer state. Each field is set by the record
// named for it and otherwise keeps its value from earlier elements, of this
// structure or of any before it, as the element state of one pass is one.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pxfformat/pxf_writer.h"
#include "strmin/selections.h"

namespace strmin {

// A point in DRAV units, as the PXF writer takes it.
using Point = pxfformat::PxfPoint;

// What the element being read holds that the drawing cannot; every field is
// set when an element begins.
struct UnheldElement {
  bool angle = false;          // an ANGLE the placement cannot be turned to
  bool magnification = false;  // a MAG other than 1
  int pathType = 0;
  std::int32_t beginExtension = 0, endExtension = 0;
  bool operator==(const UnheldElement&) const = default;
};

struct ElementState {
  int elementKind = 0;  // 0 none, 1 boundary or path, 2 reference, 3 array
  bool isPath = false;
  int pathSign = 1;
  std::int16_t pathWidth = 0;
  int placement = 0;
  std::vector<Point> points;
  std::string refName;
  std::int16_t columns = 0, rows = 0;
  UnheldElement unheld;
  bool operator==(const ElementState&) const = default;
};

struct Carry {
  ElementState element;
  LayerState layer;
  bool operator==(const Carry&) const = default;
};

// The fields a structure set, each with the value it left; the others are
// as the structures before it left them. A structure converted on a carry
// guessed ahead of its turn gets those others wrong, so this is all of its
// carry that holds.
struct CarryUpdate {
  std::optional<int> elementKind;
  std::optional<bool> isPath;
  std::optional<int> pathSign;
  std::optional<std::int16_t> pathWidth;
  std::optional<int> placement;
  std::optional<std::vector<Point>> points;
  std::optional<std::string> refName;
  std::optional<std::int16_t> columns, rows;
  std::optional<bool> angle, magnification;
  std::optional<int> pathType;
  std::optional<std::int32_t> beginExtension, endExtension;
  std::optional<bool> layerRejected, datatypeRejected;
  std::optional<std::int16_t> dravLayer;
};

// The carry after a structure: `carry` with the fields it set replaced.
void ApplyCarry(CarryUpdate&& update, Carry& carry);

}  // namespace strmin
