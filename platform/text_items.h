#pragma once
// The one item reader of every text format (the drawing's text files,
// CELLS.REF, PXF, .PCF). It works on the whole file held in memory.
// Lines end in CR LF or LF; a lone CR also ends a line.
//   number item: leading blanks and line ends skipped; ends at a blank, a
//                comma or a line end; its value is the leading numeric part.
//   text item:   leading blanks and line ends skipped; ends at a comma or a
//                line end (trailing blanks dropped).
//   line:        the rest of the current line, whole.
// After an item that ended at a comma the comma is consumed; after the last
// item of a line the reader continues at the start of the next line.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace platform {

class ItemReader {
 public:
  explicit ItemReader(std::string_view text) : text_(text) {}

  // True when nothing but blanks and line ends remains (no further item).
  bool AtEndOfItems() const;
  // True when the position is at the very end of the text (no further line).
  bool AtEnd() const { return pos_ >= text_.size(); }

  // Reading past the end throws RunTimeError 62 (input past end of file).
  double NextNumber();
  std::string NextText();
  std::string NextLine();

  std::size_t Position() const { return pos_; }
  void Rewind() { pos_ = 0; }

 private:
  void SkipBlanksAndLineEnds();
  void SkipItemEnd();
  std::string_view text_;
  std::size_t pos_ = 0;
};

// Builds a text file with CR LF line ends.
class TextBuilder {
 public:
  void Write(std::string_view text) {
    if (text.empty()) return;
    if (out_.size() < used_ + text.size()) Room(text.size());
    std::memcpy(out_.data() + used_, text.data(), text.size());
    used_ += text.size();
  }
  void WriteLine(std::string_view text = {}) {
    Write(text);
    EndLine();
  }
  // A number in the printed number form, straight into the text: the hot
  // path of every writer, so it is inline and builds the digits itself.
  void WriteNumber(std::int64_t value) {
    if (out_.size() < used_ + 24) Room(24);
    char* p = out_.data() + used_;
    std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    *p++ = value < 0 ? '-' : ' ';
    char digits[20];
    int n = 0;
    do {
      digits[n++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    while (n > 0) *p++ = digits[--n];
    *p++ = ' ';
    used_ = static_cast<std::size_t>(p - out_.data());
  }
  void EndLine() {
    if (out_.size() < used_ + 2) Room(2);
    out_[used_] = '\r';
    out_[used_ + 1] = '\n';
    used_ += 2;
  }
  // Room for this many more bytes, so the text grows no more for them.
  void Reserve(std::size_t bytes);
  const std::string& Text() const;
  std::string& Text();
  // The text, moved out; the builder is empty afterwards.
  std::string Take();
  // The text in place, valid until the next write.
  std::string_view View() const { return {out_.data(), used_ < out_.size() ? used_ : out_.size()}; }
  // Empty again, the room kept: a writer reused for text after text grows
  // and faults in its memory only once.
  void Clear() { used_ = 0; }

 private:
  void Room(std::size_t bytes);
  // The text is out_'s first used_ bytes; the rest is room to write in.
  mutable std::string out_;
  std::size_t used_ = 0;
};

}  // namespace platform
