#include "platform/text_items.h"

#include <charconv>

#include "platform/number_form.h"
#include "platform/run_time_error.h"

namespace platform {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

}  // namespace

void ItemReader::SkipBlanksAndLineEnds() {
  while (pos_ < text_.size() && (IsBlank(text_[pos_]) || IsLineEnd(text_[pos_]))) ++pos_;
}

// After an item: blanks, then one comma or one line end (CR LF, LF or CR).
void ItemReader::SkipItemEnd() {
  while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
  if (pos_ >= text_.size()) return;
  if (text_[pos_] == ',') {
    ++pos_;
  } else if (text_[pos_] == '\r') {
    ++pos_;
    if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
  } else if (text_[pos_] == '\n') {
    ++pos_;
  }
}

bool ItemReader::AtEndOfItems() const {
  for (std::size_t i = pos_; i < text_.size(); ++i) {
    if (!IsBlank(text_[i]) && !IsLineEnd(text_[i])) return false;
  }
  return true;
}

double ItemReader::NextNumber() {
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
  std::size_t end = pos_;
  while (end > start && IsBlank(text_[end - 1])) --end;
  std::string item(text_.substr(start, end - start));
  SkipItemEnd();
  return item;
}

std::string ItemReader::NextLine() {
  if (pos_ >= text_.size()) ThrowRunTimeError(kInputPastEnd, "line expected");
  const std::size_t start = pos_;
  while (pos_ < text_.size() && !IsLineEnd(text_[pos_])) ++pos_;
  std::string line(text_.substr(start, pos_ - start));
  if (pos_ < text_.size() && text_[pos_] == '\r') {
    ++pos_;
    if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
  } else if (pos_ < text_.size() && text_[pos_] == '\n') {
    ++pos_;
  }
  return line;
}

}  // namespace platform

namespace platform {

void TextBuilder::WriteNumber(std::int64_t value) {
  // As PrintedNumber, without a string of its own for every number.
  char buffer[24];
  buffer[0] = ' ';
  char* const start = value < 0 ? buffer : buffer + 1;
  auto result = std::to_chars(start, buffer + sizeof buffer - 1, value);
  *result.ptr++ = ' ';
  out_.append(buffer, static_cast<std::size_t>(result.ptr - buffer));
}

}  // namespace platform
