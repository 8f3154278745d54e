#pragma once
// The text of one structure's PXF file, as the conversion writes it: the
// records in file order, then the header. The bytes are the PXF writer's
// (pxfformat::PxfTextWriter), record for record; the box and path records,
// which are nearly all of a stream file's text and most of the conversion's
// time, are written here with a number form made for 16-bit values: every
// coordinate is one look-up and one 8-byte store, without a branch on its
// length.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/text_items.h"
#include "pxfformat/pxf_records.h"
#include "pxfformat/pxf_writer.h"

namespace strmin {

class PxfFileText {
 public:
  void Header(const pxfformat::PxfHeader& h);
  void Reference(std::string_view placed, int orientationValue, std::int16_t dx, std::int16_t dy,
                 std::int16_t reserved);
  void Box(std::int16_t layer, std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
  void Path(std::int16_t layer, std::int16_t width, const std::vector<pxfformat::PxfPoint>& vertices);

  std::string_view View() const { return out_.View(); }
  // Empty again, the room kept: a text reused structure after structure
  // grows and faults in its memory only once.
  void Clear() { out_.Clear(); }

 private:
  platform::TextBuilder out_;
  pxfformat::PxfTextWriter rare_;  // the header and references, written by the PXF writer
};

}  // namespace strmin
