#include "strmin/selections.h"

#include <cmath>

#include "platform/number_form.h"

namespace strmin {

bool ValueList::Holds(int value) const {
  if (acceptAll) return true;
  // Only the places filled count: an empty place (-1) accepts no layer -1.
  for (int i = 0; i < used && i < kSearchedEntries; ++i)
    if (entries[static_cast<std::size_t>(i)] == value) return true;
  return false;
}

namespace {

// Stores one emitted value; values outside 0 to 63 are dropped. A value the
// list holds already is not stored twice, so no answer can need more places
// than the 64 that are searched; anything past them is refused all the same.
void Store(ValueList& list, long long value, ParseOutcome& out) {
  if (value < 0 || value > kHighestValue) return;
  for (int i = 0; i < list.used; ++i)
    if (list.entries[static_cast<std::size_t>(i)] == value) return;
  if (list.used >= kSearchedEntries) {
    ++out.refused;
    return;
  }
  list.entries[static_cast<std::size_t>(list.used++)] = static_cast<std::int16_t>(value);
}

}  // namespace

ParseOutcome ParseSelection(std::string_view answer, ValueList& list) {
  ParseOutcome out;
  if (answer == "-") {
    list.acceptAll = true;
    return out;
  }
  // The accumulator is kept wide and capped: a long run of digits is simply
  // a value above 63.
  constexpr long long kCap = 1000000;
  long long n = 0, s = 0;
  bool digitSeen = false, range = false;
  auto emit = [&] {
    if (!digitSeen) return;
    if (!range) {
      Store(list, n, out);
    } else {
      // Only 0 to 63 can be stored, so the walk is bounded by that.
      const long long from = std::max(s, 0LL), to = std::min(n, static_cast<long long>(kHighestValue));
      for (long long v = from; v <= to; ++v) Store(list, v, out);
      range = false;
      s = 0;
    }
    digitSeen = false;
  };
  for (char ch : answer) {
    if (ch == ' ') {
      emit();
      n = 0;
    } else if (ch == '-') {
      range = true;
      if (digitSeen) {
        s = n;
        n = 0;
        digitSeen = false;
      }
    } else {
      const int digit = ch >= '0' && ch <= '9' ? ch - '0' : 0;
      n = std::min(n * 10 + digit, kCap);
      digitSeen = true;
    }
  }
  if (range && !digitSeen) {
    n = kHighestValue;
    digitSeen = true;
  }
  emit();
  return out;
}

namespace {

std::int16_t LayerNumber(std::string_view text) {
  const double v = platform::RoundHalfEven(platform::ValueOfText(text));
  if (!std::isfinite(v) || v < -32768 || v > 32767) return 0;
  return static_cast<std::int16_t>(v);
}

}  // namespace

ParseOutcome ParseEquate(std::string_view answer, Selections& s) {
  ParseOutcome out;
  std::int16_t calma = 0, drav = 0;
  const auto eq = answer.find('=');
  if (eq == std::string_view::npos) {
    calma = LayerNumber(answer.substr(0, answer.empty() ? 0 : answer.size() - 1));
  } else {
    calma = LayerNumber(answer.substr(0, eq));
    drav = LayerNumber(answer.substr(eq + 1));
  }
  if (static_cast<int>(s.layerEquates.size()) >= kMaxEquates) {
    out.refused = 1;
    return out;
  }
  s.layerEquates.emplace_back(calma, drav);
  return out;
}

bool AcceptLayer(int calmaLayer, const Selections& s, LayerState& state, int& changedFrom) {
  state.layerRejected = true;
  if (!s.layers.Holds(calmaLayer)) return false;
  state.layerRejected = false;
  int layer = calmaLayer;
  for (const auto& [from, to] : s.layerEquates) {
    if (from == calmaLayer) {
      layer = to;
      break;
    }
  }
  if (layer < 1 || layer > 32) {
    changedFrom = layer;
    state.dravLayer = 32;
    return true;
  }
  state.dravLayer = static_cast<std::int16_t>(layer);
  return false;
}

void AcceptDatatype(int datatype, const Selections& s, LayerState& state) {
  state.datatypeRejected = !s.datatypes.Holds(datatype);
}

bool IsSelected(const Selections& s, std::string_view name) {
  return s.structureList.empty() || s.structureSet.count(std::string(name)) > 0;
}

void SelectPlaced(Selections& s, std::string_view name) {
  if (s.structureList.empty()) return;
  AddStructureToList(s, name);
}

void AddStructureToList(Selections& s, std::string_view name) {
  std::string n(name);
  if (s.structureSet.insert(n).second) s.structureList.push_back(std::move(n));
}

}  // namespace strmin
