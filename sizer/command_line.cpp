/*
 * Turns the command words into checked values in separate steps that share no state.
 * ParseCommandWords only sorts the words and leaves the numbers unjudged; LayerFromWord and
 * DistanceFromWord then convert one word each. DistanceInUnits comes last, because it needs the
 * scale of the drawing. The three conversions answer a refused value with an empty optional, and
 * the caller picks the message.
 */
#include "sizer/command_line.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/number_form.h"

namespace sizer {

SizerCommand ParseCommandWords(const std::vector<std::string>& words) {
  SizerCommand cmd;
  // With 14 words n is 12: words 3 to 12 become cell names and the last two go to
  // namesPastTheTenth. With 12 or fewer that second list stays empty.
  const std::size_t n = std::min<std::size_t>(words.size(), kMaxCommandWords);
  if (n < 3) {
    cmd.showHelp = true;
    return cmd;
  }
  cmd.layerWord = words[0];
  cmd.distanceWord = words[1];
  if (words[2] == ".") {
    cmd.allCells = true;
    cmd.wordsAfterDot = words.size() > 3;
    cmd.showHelp = cmd.wordsAfterDot;
    return cmd;
  }
  cmd.cellNames.assign(words.begin() + 2, words.begin() + static_cast<std::ptrdiff_t>(n));
  cmd.namesPastTheTenth.assign(words.begin() + static_cast<std::ptrdiff_t>(n), words.end());
  return cmd;
}

std::optional<std::int16_t> LayerFromWord(const std::string& word) {
  // Rounding comes before the range test, so 32.5 becomes 32 and passes, while 0.5 becomes 0 and
  // is refused.
  const double layer = platform::RoundHalfEven(platform::ValueOfText(word));
  // Compared as a real number, so that no value can wrap into the range.
  if (!(layer >= 1 && layer <= 32)) return std::nullopt;
  return static_cast<std::int16_t>(layer);
}

namespace {

// Sign, digits with at most one decimal point, an optional exponent (E or
// D, as the system has always read them), and nothing else.
bool IsWholeNumber(const std::string& word) {
  std::size_t i = 0;
  if (i < word.size() && (word[i] == '+' || word[i] == '-')) ++i;
  bool digits = false, point = false;
  for (; i < word.size(); ++i) {
    if (word[i] >= '0' && word[i] <= '9') {
      digits = true;
    } else if (word[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  // A lone "." or "-" gets this far without a digit.
  if (!digits) return false;
  if (i < word.size() && (word[i] == 'E' || word[i] == 'D' || word[i] == 'e' || word[i] == 'd')) {
    ++i;
    if (i < word.size() && (word[i] == '+' || word[i] == '-')) ++i;
    const std::size_t exponent = i;
    while (i < word.size() && word[i] >= '0' && word[i] <= '9') ++i;
    if (i == exponent) return false;
  }
  // Anything left over refuses the word: "1.2.3" stops at its second point, "0,5" at the comma.
  return i == word.size();
}

}  // namespace

std::optional<float> DistanceFromWord(const std::string& word) {
  if (!IsWholeNumber(word)) return std::nullopt;
  const double value = platform::ValueOfText(word);
  // Tested while still a double, since converting a value beyond the float range is undefined;
  // 1E39 is refused here.
  if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) return std::nullopt;
  return static_cast<float>(value);
}

std::optional<DrawingDistance> DistanceInUnits(float physicalDistance, float unitsPerPhysical) {
  DrawingDistance d;
  d.distanceF = physicalDistance * unitsPerPhysical;
  if (!std::isfinite(d.distanceF)) return std::nullopt;
  const double rounded = platform::RoundHalfEven(static_cast<double>(d.distanceF));
  // The 16-bit range is lopsided: at 4 units, -8192 gives -32768 and fits, but 8192 gives 32768
  // and does not.
  if (rounded < std::numeric_limits<std::int16_t>::min() || rounded > std::numeric_limits<std::int16_t>::max())
    return std::nullopt;
  if (rounded == 0) return std::nullopt;
  d.distanceI = static_cast<std::int16_t>(rounded);
  return d;
}

}  // namespace sizer
