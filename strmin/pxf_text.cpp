#include "strmin/pxf_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace strmin {

using platform::TextBuilder;

namespace {

// The printed number form of every magnitude a 16-bit value has, 0 to
// 32768, as 8 bytes: a place for the sign, the digits, the blank, and in the
// last byte the length of it all (3 to 7 bytes).
constexpr std::size_t kMagnitudes = 32769;
struct NumberWords {
  std::uint64_t word[kMagnitudes];
};
constexpr NumberWords MakeNumberWords() {
  NumberWords w{};
  for (std::uint32_t m = 0; m < kMagnitudes; ++m) {
    unsigned digits = 1;
    for (std::uint32_t rest = m; rest >= 10; rest /= 10) ++digits;
    std::uint64_t word = std::uint64_t{' '} << (8 * (digits + 1));
    std::uint32_t rest = m;
    for (unsigned k = digits; k >= 1; --k, rest /= 10) word |= std::uint64_t{'0' + rest % 10} << (8 * k);
    w.word[m] = word | (std::uint64_t{digits + 2} << 56);
  }
  return w;
}
constexpr NumberWords kNumberWords = MakeNumberWords();

// `value` in the printed number form (" 5 ", "-32768 ") at p, which must
// have 8 bytes of room; the bytes past the number are left as they fall.
// Returns the number's end.
inline char* PutCoordinate(char* p, std::int16_t value) {
  const int v = value;
  const std::uint64_t word = kNumberWords.word[v < 0 ? -v : v] | (v < 0 ? '-' : ' ');
  std::memcpy(p, &word, 8);
  return p + (word >> 56);
}

}  // namespace

void PxfFileText::Header(const pxfformat::PxfHeader& h) {
  rare_.Clear();
  rare_.Header(h);
  out_.Write(rare_.View());
}

void PxfFileText::Reference(std::string_view placed, int orientationValue, std::int16_t dx, std::int16_t dy,
                            std::int16_t reserved) {
  rare_.Clear();
  rare_.Reference(placed, orientationValue, dx, dy, reserved);
  out_.Write(rare_.View());
}

void PxfFileText::Box(std::int16_t layer, std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
  // Five numbers of at most 7 bytes, the last store 8 bytes wide.
  char* p = out_.Claim(pxfformat::kBoxMarker.size() + 2 + 5 * 7 + 2 + 8);
  p = TextBuilder::PutLineEnd(TextBuilder::PutText(p, pxfformat::kBoxMarker));
  p = PutCoordinate(p, layer);
  p = PutCoordinate(p, x1);
  p = PutCoordinate(p, y1);
  p = PutCoordinate(p, x2);
  p = PutCoordinate(p, y2);
  out_.Done(TextBuilder::PutLineEnd(p));
}

void PxfFileText::Path(std::int16_t layer, std::int16_t width, const std::vector<pxfformat::PxfPoint>& vertices) {
  const std::size_t n = vertices.size();
  // A vertex prints in at most 14 bytes, a line end follows every fifth.
  char* p = out_.Claim(pxfformat::kPathMarker.size() + 2 + 2 * 7 + TextBuilder::kLongestNumber + 2 + n * 15 + 8);
  p = TextBuilder::PutLineEnd(TextBuilder::PutText(p, pxfformat::kPathMarker));
  p = PutCoordinate(p, layer);
  p = PutCoordinate(p, width);
  p = TextBuilder::PutLineEnd(TextBuilder::PutNumber(p, static_cast<std::int64_t>(n)));
  for (std::size_t k = 0; k < n;) {
    const std::size_t lineEnd = std::min(n, k + pxfformat::kPairsPerLine);
    for (; k < lineEnd; ++k) {
      p = PutCoordinate(p, vertices[k].x);
      p = PutCoordinate(p, vertices[k].y);
    }
    p = TextBuilder::PutLineEnd(p);
  }
  out_.Done(p);
}

}  // namespace strmin
