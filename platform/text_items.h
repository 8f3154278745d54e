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
  [[gnu::always_inline]] double NextNumber() {
    // Nearly every item is a short integer: read inline, in the one pass that
    // finds its end. Anything else takes the general way.
    std::int64_t whole = 0;
    bool negative = false;
    if (NextPlainWhole(whole, negative)) {
      const auto magnitude = static_cast<double>(whole);
      return negative ? -magnitude : magnitude;
    }
    return NextNumberInGeneral();
  }
  // The next item when it is a plain whole number of up to 15 digits (what
  // NextNumber would read as that value): true and the reader past it.
  // Otherwise false, and the reader has not moved.
  [[gnu::always_inline]] bool NextWhole(std::int64_t& value) {
    std::int64_t whole = 0;
    bool negative = false;
    if (!NextPlainWhole(whole, negative)) return false;
    value = negative ? -whole : whole;
    return true;
  }
  std::string NextText();
  std::string NextLine() { return std::string(NextLineView()); }
  // The same line, as a view into the text.
  std::string_view NextLineView();

  std::size_t Position() const { return pos_; }
  void Rewind() { pos_ = 0; }

 private:
  static bool IsBlank(char c) { return c == ' ' || c == '\t'; }
  static bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
  [[gnu::always_inline]] bool NextPlainWhole(std::int64_t& whole, bool& negative) {
    if (NextShortWhole(whole, negative)) return true;
    return NextPlainWholeChecked(whole, negative);
  }
  // The item nearly every number of a file is: a few blanks or line ends, an
  // optional '-', one to six digits, then blanks and one comma or line end.
  // Far enough from the end of the text, it is read without a bound check per
  // byte, each loop held to a few bytes; anything else is left to the checked
  // way, with the reader not moved.
  static constexpr std::ptrdiff_t kShortWindow = 32;
  [[gnu::always_inline]] static bool ShortWhole(const char*& at, const char* end, std::int32_t& value) {
    const char* p = at;
    if (end - p < kShortWindow) return false;
    const char* const skipEnd = p + 8;
    while (CharClass(*p) & kSeparatorClass) {
      if (++p == skipEnd) return false;
    }
    const bool negative = *p == '-';
    p += negative ? 1 : 0;
    auto digit = static_cast<unsigned>(static_cast<unsigned char>(*p)) - '0';
    if (digit > 9) return false;
    std::int32_t v = static_cast<std::int32_t>(digit);
    const char* const digitsEnd = p + 6;
    for (++p; p < digitsEnd; ++p) {
      digit = static_cast<unsigned>(static_cast<unsigned char>(*p)) - '0';
      if (digit > 9) break;
      v = v * 10 + static_cast<std::int32_t>(digit);
    }
    // "12a", "1.5", a seventh digit: not for this way.
    if (!(CharClass(*p) & kItemEndClass)) return false;
    const char* const blanksEnd = p + 8;
    while (CharClass(*p) & kBlankClass) {
      if (++p == blanksEnd) return false;
    }
    if (*p == ',') {
      ++p;
    } else if (*p == '\r') {
      p += p[1] == '\n' ? 2 : 1;
    } else if (*p == '\n') {
      ++p;
    }
    value = negative ? -v : v;
    at = p;
    return true;
  }
  [[gnu::always_inline]] bool NextShortWhole(std::int64_t& whole, bool& negative) {
    const char* p = text_.data() + pos_;
    std::int32_t v = 0;
    if (!ShortWhole(p, text_.data() + text_.size(), v)) return false;
    negative = v < 0;
    whole = negative ? -static_cast<std::int64_t>(v) : v;
    pos_ = static_cast<std::size_t>(p - text_.data());
    return true;
  }

 public:
  // Up to `n` items that are short whole numbers (as NextWhole reads them)
  // into `values`, in one loop; stops before the first item that is not
  // one, or near the end of the text. Returns how many were read.
  int NextShortWholes(std::int32_t* values, int n) {
    const char* p = text_.data() + pos_;
    const char* const end = text_.data() + text_.size();
    int k = 0;
    while (k < n && ShortWhole(p, end, values[k])) ++k;
    pos_ = static_cast<std::size_t>(p - text_.data());
    return k;
  }

 private:
  // One load a byte: blank (1), line end (2), comma (4).
  static constexpr unsigned char kBlankClass = 1, kSeparatorClass = 3, kItemEndClass = 7;
  static constexpr unsigned char kClasses[256] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 0, 0, 2, 0, 0,
                                                  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                  1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4};
  static unsigned CharClass(char c) { return kClasses[static_cast<unsigned char>(c)]; }
  bool NextPlainWholeChecked(std::int64_t& whole, bool& negative) {
    const char* const s = text_.data();
    const std::size_t n = text_.size();
    std::size_t i = pos_;
    while (i < n && (IsBlank(s[i]) || IsLineEnd(s[i]))) ++i;
    if (i >= n) return false;
    negative = s[i] == '-';
    const std::size_t firstDigit = negative ? i + 1 : i;
    std::size_t j = firstDigit;
    whole = 0;
    while (j < n && j - firstDigit < 15 && s[j] >= '0' && s[j] <= '9') whole = whole * 10 + (s[j++] - '0');
    if (j == firstDigit || (j < n && !IsBlank(s[j]) && !IsLineEnd(s[j]) && s[j] != ',')) return false;
    pos_ = j;
    SkipItemEnd();
    return true;
  }
  double NextNumberInGeneral();
  void SkipBlanksAndLineEnds();
  // After an item: blanks, then one comma or one line end (CR LF, LF or CR).
  void SkipItemEnd() {
    const char* const s = text_.data();
    const std::size_t n = text_.size();
    while (pos_ < n && IsBlank(s[pos_])) ++pos_;
    if (pos_ >= n) return;
    if (s[pos_] == ',') {
      ++pos_;
    } else if (s[pos_] == '\r') {
      ++pos_;
      if (pos_ < n && s[pos_] == '\n') ++pos_;
    } else if (s[pos_] == '\n') {
      ++pos_;
    }
  }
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
  // A number in the printed number form, straight into the text.
  void WriteNumber(std::int64_t value) {
    char* p = Claim(kLongestNumber);
    Done(PutNumber(p, value));
  }
  // A record whose length is known to be at most `bytes` is written through
  // the pointer Claim gives, with no check per piece, and ended with Done.
  char* Claim(std::size_t bytes) {
    if (out_.size() < used_ + bytes) Room(bytes);
    return out_.data() + used_;
  }
  void Done(char* end) { used_ = static_cast<std::size_t>(end - out_.data()); }
  // The longest printed number: sign, 20 digits, blank.
  static constexpr std::size_t kLongestNumber = 22;
  // The printed form of `value` at p (" 5 ", "-5 "); returns its end. The hot
  // path of every writer: digits two at a time, from a table.
  static char* PutNumber(char* p, std::int64_t value) {
    std::uint64_t m = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    *p++ = value < 0 ? '-' : ' ';
    int n = 1;
    for (std::uint64_t rest = m; rest >= 10; rest /= 10) ++n;
    char* const end = p + n;
    char* q = end;
    while (m >= 100) {
      q -= 2;
      const auto pair = static_cast<std::size_t>(m % 100) * 2;
      q[0] = kDigitPairs[pair];
      q[1] = kDigitPairs[pair + 1];
      m /= 100;
    }
    if (m >= 10) {
      q[-2] = kDigitPairs[m * 2];
      q[-1] = kDigitPairs[m * 2 + 1];
    } else {
      q[-1] = static_cast<char>('0' + m);
    }
    *end = ' ';
    return end + 1;
  }
  // PutNumber for a 16-bit value, as every coordinate is: no loop, no
  // 64-bit arithmetic.
  static char* PutSmallNumber(char* p, std::int16_t value) {
    const int v = value;
    auto m = static_cast<unsigned>(v < 0 ? -v : v);
    *p++ = v < 0 ? '-' : ' ';
    const auto pair = [](char* at, unsigned twoDigits) {
      at[0] = kDigitPairs[twoDigits * 2];
      at[1] = kDigitPairs[twoDigits * 2 + 1];
    };
    if (m >= 10000) {
      *p++ = static_cast<char>('0' + m / 10000);
      m %= 10000;
      pair(p, m / 100);
      pair(p + 2, m % 100);
      p += 4;
    } else if (m >= 1000) {
      pair(p, m / 100);
      pair(p + 2, m % 100);
      p += 4;
    } else if (m >= 100) {
      *p++ = static_cast<char>('0' + m / 100);
      pair(p, m % 100);
      p += 2;
    } else if (m >= 10) {
      pair(p, m);
      p += 2;
    } else {
      *p++ = static_cast<char>('0' + m);
    }
    *p = ' ';
    return p + 1;
  }
  static char* PutText(char* p, std::string_view text) {
    for (char c : text) *p++ = c;
    return p;
  }
  static char* PutLineEnd(char* p) {
    p[0] = '\r';
    p[1] = '\n';
    return p + 2;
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
  static constexpr char kDigitPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  void Room(std::size_t bytes);
  // The text is out_'s first used_ bytes; the rest is room to write in.
  mutable std::string out_;
  std::size_t used_ = 0;
};

}  // namespace platform
