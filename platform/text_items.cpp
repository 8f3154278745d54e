#include "platform/text_items.h"

#include <algorithm>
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
  // Nearly every item is a short integer: read it in the one pass that finds
  // its end. Anything else takes the general way below.
  {
    std::size_t i = pos_;
    const bool negative = text_[i] == '-';
    if (negative) ++i;
    const std::size_t firstDigit = i;
    std::int64_t whole = 0;
    while (i < text_.size() && i - firstDigit < 15 && text_[i] >= '0' && text_[i] <= '9') {
      whole = whole * 10 + (text_[i++] - '0');
    }
    if (i > firstDigit && (i == text_.size() || IsBlank(text_[i]) || IsLineEnd(text_[i]) || text_[i] == ',')) {
      pos_ = i;
      SkipItemEnd();
      const auto magnitude = static_cast<double>(whole);
      return negative ? -magnitude : magnitude;
    }
  }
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

void TextBuilder::Room(std::size_t bytes) {
  // A text taken through Text() leaves used_ behind: start from what is there.
  if (out_.size() < used_) used_ = out_.size();
  if (out_.size() - used_ >= bytes) return;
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
  used_ = 0;
  return std::move(out_);
}

const std::string& TextBuilder::Text() const {
  out_.resize(used_);
  return out_;
}

}  // namespace platform
