/*
 * Holds the slower paths of reading items and of growing a text. The reader moves one position
 * forward through a view, and each item takes its separator with it, so the next call starts on
 * fresh input. The builder keeps its string longer than the text written and trims it when the
 * text is handed out.
 */
#include "platform/text_items.h"

#include <algorithm>
#include <charconv>

#include "platform/number_form.h"
#include "platform/run_time_error.h"

namespace platform {
void ItemReader::SkipBlanksAndLineEnds() {
  while (pos_ < text_.size() && (IsBlank(text_[pos_]) || IsLineEnd(text_[pos_]))) ++pos_;
}

// Looks ahead without moving, so blank lines that remain can still be read as lines.
bool ItemReader::AtEndOfItems() const {
  for (std::size_t i = pos_; i < text_.size(); ++i) {
    if (!IsBlank(text_[i]) && !IsLineEnd(text_[i])) return false;
  }
  return true;
}

double ItemReader::NextNumberInGeneral() {
  SkipBlanksAndLineEnds();
  if (pos_ >= text_.size()) ThrowRunTimeError(kInputPastEnd, "number expected");
  const std::size_t start = pos_;
  while (pos_ < text_.size() && !IsBlank(text_[pos_]) && !IsLineEnd(text_[pos_]) && text_[pos_] != ',') ++pos_;
  const double value = ValueOfText(text_.substr(start, pos_ - start));
  SkipItemEnd();
  return value;
}

std::string ItemReader::NextText() {
  SkipBlanksAndLineEnds();
  if (pos_ >= text_.size()) ThrowRunTimeError(kInputPastEnd, "text expected");
  const std::size_t start = pos_;
  while (pos_ < text_.size() && !IsLineEnd(text_[pos_]) && text_[pos_] != ',') ++pos_;
  // An item that starts at its comma stays empty, since end never passes start.
  std::size_t end = pos_;
  while (end > start && IsBlank(text_[end - 1])) --end;
  std::string item(text_.substr(start, end - start));
  SkipItemEnd();
  return item;
}

std::string_view ItemReader::NextLineView() {
  if (pos_ >= text_.size()) ThrowRunTimeError(kInputPastEnd, "line expected");
  const std::size_t start = pos_;
  while (pos_ < text_.size() && !IsLineEnd(text_[pos_])) ++pos_;
  const std::string_view line = text_.substr(start, pos_ - start);
  if (pos_ < text_.size() && text_[pos_] == '\r') {
    ++pos_;
    // CR LF counts as one end; otherwise the LF would read as an extra empty line.
    if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
  } else if (pos_ < text_.size() && text_[pos_] == '\n') {
    ++pos_;
  }
  return line;
}

}  // namespace platform

namespace platform {

void TextBuilder::Room(std::size_t bytes) {
  // A text taken through Text() leaves used_ behind: start from what is there.
  if (out_.size() < used_) used_ = out_.size();
  if (out_.size() - used_ >= bytes) return;
  // Doubling keeps copying rare: with 278 bytes held, 270 used and 22 wanted, the size becomes
  // 556.
  out_.resize(std::max(out_.size() * 2, used_ + bytes + 256));
}

void TextBuilder::Reserve(std::size_t bytes) {
  if (out_.size() < used_ + bytes) out_.resize(used_ + bytes);
}

std::string& TextBuilder::Text() {
  out_.resize(used_);
  return out_;
}

std::string TextBuilder::Take() {
  out_.resize(used_);
  // A moved-from string has unspecified content, so this zero is what empties the builder.
  used_ = 0;
  return std::move(out_);
}

const std::string& TextBuilder::Text() const {
  out_.resize(used_);
  return out_;
}

}  // namespace platform
