#pragma once
// Stand-in for the PC text screen: 25 rows x 80 columns of (character,
// attribute), a cursor, the current colours and 16 palette registers.
// Rows and columns are numbered from 1 as on the PC.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;

// The EGA's power-on palette: attribute 6 is brown (20), 8 to 15 the bright set.
inline constexpr std::array<int, 16> kEgaPalette = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

struct ScreenCell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = 0x07;  // background in bits 4-6, foreground in bits 0-3
};

class ScreenMemory {
 public:
  ScreenMemory();

  void SetColours(int foreground, int background);
  int Foreground() const { return foreground_; }
  int Background() const { return background_; }

  // Cursor; out-of-range positions are clamped to the screen.
  void Locate(int row, int column);
  int CursorRow() const { return cursorRow_; }
  int CursorColumn() const { return cursorColumn_; }

  // Writes code page 437 bytes at the cursor in the current colours and moves
  // the cursor on; nothing is written past column 80 (after a write that
  // filled column 80 the cursor column is 81 until the next Locate).
  void Write(std::string_view cp437);
  void WriteChar(std::uint8_t character);
  void WriteRepeated(std::uint8_t character, int count);

  // One cell set as given, the cursor and the current colours untouched
  // (what the console changes behind a tool's back, the run marker).
  void PutCell(int row, int column, std::uint8_t character, int foreground, int background);

  // Clears the whole screen in the current colours, cursor to (1, 1).
  void Clear();

  void SetPalette(int attribute, int value);
  int Palette(int attribute) const { return palette_[attribute & 15]; }

  const ScreenCell& At(int row, int column) const;
  std::uint8_t CharAt(int row, int column) const { return At(row, column).character; }
  int ForegroundAt(int row, int column) const { return At(row, column).attribute & 15; }
  int BackgroundAt(int row, int column) const { return (At(row, column).attribute >> 4) & 7; }

  // Raw code page 437 text of columns [from, to] of a row.
  std::string RowBytes(int row, int from = 1, int to = kScreenColumns) const;
  // UTF-8 text of a row, trailing blanks removed.
  std::string RowText(int row) const;
  // The whole screen as 25 lines of UTF-8, trailing blanks removed, each ending in "\n".
  std::string Snapshot() const;

  // Count of changes, so a device can tell whether it needs to redraw.
  std::uint64_t Generation() const { return generation_; }

 private:
  std::array<std::array<ScreenCell, kScreenColumns>, kScreenRows> cells_{};
  std::array<int, 16> palette_{};
  int foreground_ = 7;
  int background_ = 0;
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  std::uint64_t generation_ = 0;
};

}  // namespace platform
