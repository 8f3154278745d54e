/*
 * Keeps the text screen as a grid of character and attribute cells that can be drawn into and read
 * back. Text goes through WriteChar at the cursor in the current colours, while PutCell sets a
 * cell directly; readers go through At, which clamps positions. Changes to cells, cursor or
 * palette raise generation_, which a device can compare with the value it last drew.
 */
#include "platform/screen_memory.h"

#include <algorithm>

#include "platform/cp437.h"

namespace platform {

ScreenMemory::ScreenMemory() : palette_(kEgaPalette) {}

// The masks make the pair fit the attribute byte: 14 on 6 gives 6 * 16 + 14 = 110. The generation
// stays as it is, because new colours show only with a later write.
void ScreenMemory::SetColours(int foreground, int background) {
  foreground_ = foreground & 15;
  background_ = background & 7;
}

void ScreenMemory::Locate(int row, int column) {
  cursorRow_ = std::clamp(row, 1, kScreenRows);
  cursorColumn_ = std::clamp(column, 1, kScreenColumns);
  ++generation_;  // the cursor shows on a terminal
}

void ScreenMemory::WriteChar(std::uint8_t character) {
  // Past column 80 the cursor stays beyond the row and nothing is written.
  if (cursorColumn_ > kScreenColumns) return;
  // Locate and Clear keep the row within 1 to 25 and the check above bounds the column, so the
  // index needs no clamp.
  ScreenCell& cell = cells_[cursorRow_ - 1][cursorColumn_ - 1];
  cell.character = character;
  cell.attribute = static_cast<std::uint8_t>(background_ * 16 + foreground_);
  ++cursorColumn_;
  ++generation_;
}

void ScreenMemory::PutCell(int row, int column, std::uint8_t character, int foreground, int background) {
  ScreenCell& cell = cells_[std::clamp(row, 1, kScreenRows) - 1][std::clamp(column, 1, kScreenColumns) - 1];
  const ScreenCell wanted{character, static_cast<std::uint8_t>((background & 7) * 16 + (foreground & 15))};
  // An unchanged cell must not raise the generation, or putting the same marker again would ask
  // for a redraw each time.
  if (cell.character == wanted.character && cell.attribute == wanted.attribute) return;
  cell = wanted;
  ++generation_;
}

void ScreenMemory::Write(std::string_view cp437) {
  for (char c : cp437) WriteChar(static_cast<std::uint8_t>(c));
}

void ScreenMemory::WriteRepeated(std::uint8_t character, int count) {
  for (int i = 0; i < count; ++i) WriteChar(character);
}

void ScreenMemory::Clear() {
  const auto attribute = static_cast<std::uint8_t>(background_ * 16 + foreground_);
  for (auto& row : cells_) {
    for (auto& cell : row) cell = ScreenCell{' ', attribute};
  }
  cursorRow_ = 1;
  cursorColumn_ = 1;
  ++generation_;
}

void ScreenMemory::SetPalette(int attribute, int value) {
  // The index wraps, so 16 means register 0, and the value keeps its low six bits.
  palette_[attribute & 15] = value & 63;
  ++generation_;
}

const ScreenCell& ScreenMemory::At(int row, int column) const {
  const int r = std::clamp(row, 1, kScreenRows);
  const int c = std::clamp(column, 1, kScreenColumns);
  return cells_[r - 1][c - 1];
}

std::string ScreenMemory::RowBytes(int row, int from, int to) const {
  std::string out;
  // The range is cut to the screen here because At would clamp and repeat the edge column: 79 to
  // 85 gives two bytes, and from beyond to gives none.
  for (int c = std::max(from, 1); c <= std::min(to, kScreenColumns); ++c) {
    out += static_cast<char>(At(row, c).character);
  }
  return out;
}

std::string ScreenMemory::RowText(int row) const {
  // The test is on the Unicode form, so code 0, which maps to a blank, is trimmed like a space. A
  // blank row ends with last at 0 and gives an empty string.
  int last = kScreenColumns;
  while (last >= 1 && Cp437ToUnicode(At(row, last).character) == U' ') --last;
  std::string out;
  for (int c = 1; c <= last; ++c) out += Cp437ToUtf8(At(row, c).character);
  return out;
}

std::string ScreenMemory::Snapshot() const {
  std::string out;
  for (int r = 1; r <= kScreenRows; ++r) {
    out += RowText(r);
    out += '\n';
  }
  return out;
}

}  // namespace platform
