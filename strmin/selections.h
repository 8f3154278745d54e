#pragma once
// The four selections of the dialogue: datatypes, layers, layer equates and
// structures, and the layer and datatype tests of every element.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace strmin {

inline constexpr int kListEntries = 65;     // entries 0 to 64; 0 to 63 are searched
inline constexpr int kSearchedEntries = 64;
inline constexpr int kMaxEquates = 64;
inline constexpr int kHighestValue = 63;

// One accepted-values list (datatypes or layers).
struct ValueList {
  bool acceptAll = false;
  std::array<std::int16_t, kListEntries> entries;
  int used = 0;
  ValueList() { entries.fill(-1); }
  bool Holds(int value) const;
};

struct Selections {
  ValueList datatypes;   // datatypeList, acceptAllDatatypes
  ValueList layers;      // layerList, acceptAllLayers
  std::vector<std::pair<std::int16_t, std::int16_t>> layerEquates;  // (CALMA layer, DRAV layer)
  std::vector<std::string> structureList;  // empty: every structure
  std::unordered_set<std::string> structureSet;  // the same names, for lookups
};

// What parsing an answer gave: how many values or lines were refused because
// the table was full (0 normally).
struct ParseOutcome {
  int refused = 0;
};

ParseOutcome ParseSelection(std::string_view answer, ValueList& list);
ParseOutcome ParseEquate(std::string_view answer, Selections& s);

// The element layer state of the conversion pass.
struct LayerState {
  bool layerRejected = false;
  bool datatypeRejected = false;
  std::int16_t dravLayer = 0;
  bool operator==(const LayerState&) const = default;
};

// Returns true when the layer had to be changed to 32 (the caller shows the
// message "Layer" + STR$(layer) + " Changed to Layer 32"); `changedFrom`
// gets the layer before the change.
bool AcceptLayer(int calmaLayer, const Selections& s, LayerState& state, int& changedFrom);
void AcceptDatatype(int datatype, const Selections& s, LayerState& state);

bool IsSelected(const Selections& s, std::string_view name);
// Appends a placed structure's name to a non-empty structure list.
void SelectPlaced(Selections& s, std::string_view name);
// Appends an operator's answer (already upper-cased).
void AddStructureToList(Selections& s, std::string_view name);

}  // namespace strmin
