#pragma once
// The expander's command words: a layer, a distance, then "." for the whole
// drawing or up to ten cell names.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sizer {

inline constexpr int kMaxCommandWords = 12;
inline constexpr int kMaxNamedCells = 10;

struct SizerCommand {
  bool showHelp = false;  // fewer than three words, or words after "."
  bool wordsAfterDot = false;  // "." was followed by words it does not take
  std::string layerWord;
  std::string distanceWord;
  bool allCells = false;  // word 3 is "."
  std::vector<std::string> cellNames;  // words 3 to 12 otherwise
  std::vector<std::string> namesPastTheTenth;  // words 13 on: named in a message, not processed
};

// Words as split from the upper-cased command tail; words after a "." in
// word 3 are refused with the help (`sizer 5 2 . INV` would otherwise
// change every cell where one was meant), and names past the tenth are kept
// apart.
SizerCommand ParseCommandWords(const std::vector<std::string>& words);

// Word 1 as a layer: its leading numeric part to the nearest integer (halves
// to even); nothing unless 1 to 32, also for values far outside any integer.
std::optional<std::int16_t> LayerFromWord(const std::string& word);

// Word 2 as a distance in single precision; nothing when the word is not a
// number as a whole ("ABC", "0,5": read as 0 they would change nothing yet
// claim every box and path expanded) or does not fit a single-precision
// number.
std::optional<float> DistanceFromWord(const std::string& word);

// The distance in DRAV units and its nearest integer (halves to even);
// nothing when the integer does not fit 16 bits, or is 0 (no box or path
// would change).
struct DrawingDistance {
  float distanceF = 0;
  std::int16_t distanceI = 0;
};
std::optional<DrawingDistance> DistanceInUnits(float physicalDistance, float unitsPerPhysical);

}  // namespace sizer
