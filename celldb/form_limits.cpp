/*
 * Turns the text of FORM.DBD into limits that fit together. ReadFormLimits fetches the text and
 * ParseFormLimits hands it line by line to ApplyLine, so a key set twice keeps its last value.
 * Clamping waits until the last line is applied, because the room for CELL depends on the final
 * RANK.
 */
#include "celldb/form_limits.h"

#include <cmath>
#include <string>

#include "platform/files.h"
#include "platform/number_form.h"
#include "platform/text_case.h"

namespace celldb {
namespace {

// The value in the rest of a line: blanks anywhere are ignored, as the
// editor's own reader ignores them; then limited to 0..32767 and rounded.
std::int16_t KeyValue(std::string_view rest) {
  std::string digits;
  for (char c : rest) {
    if (c != ' ') digits += c;
  }
  double v = platform::ValueOfText(digits);
  // The range is checked before rounding so that the cast cannot overflow; text that yields no
  // number counts as 0.
  if (std::isnan(v) || v < 0) return 0;
  if (v > 32767) return 32767;
  return static_cast<std::int16_t>(platform::RoundHalfEven(v));
}

// A key must start at the line's first character; a line with no such key changes nothing.
void ApplyLine(std::string_view original, FormLimits& f) {
  const std::string line = platform::UpperCase(original);
  std::string_view l = line;
  if (l.starts_with("RANK=")) f.rank = KeyValue(l.substr(5));
  else if (l.starts_with("PATH=")) f.path = KeyValue(l.substr(5));
  else if (l.starts_with("CELL=")) f.cell = KeyValue(l.substr(5));
  else if (l.starts_with("BOX=")) f.box = KeyValue(l.substr(4));
  else if (l.starts_with("VTX=")) f.vtx = KeyValue(l.substr(4));
}

}  // namespace

std::string_view FormKey(FormLimit which) {
  switch (which) {
    case FormLimit::kBox: return "BOX";
    case FormLimit::kPath: return "PATH";
    case FormLimit::kVtx: return "VTX";
    case FormLimit::kCell: break;
  }
  return "CELL";
}

int LimitValue(const FormLimits& limits, FormLimit which) {
  switch (which) {
    case FormLimit::kBox: return limits.box;
    case FormLimit::kPath: return limits.path;
    case FormLimit::kVtx: return limits.vtx;
    case FormLimit::kCell: break;
  }
  return limits.cell;
}

FormLimits ParseFormLimits(std::string_view text, FormLimits initial) {
  FormLimits f = initial;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    ApplyLine(text.substr(pos, end - pos), f);
    pos = end;
    // CR LF is taken as one line end, and so is a lone CR or LF.
    if (pos < text.size() && text[pos] == '\r') ++pos;
    if (pos < text.size() && text[pos] == '\n') ++pos;
  }
  if (f.rank > 15) f.rank = 15;
  // With RANK at least 2, the divisor RANK-1 below is never 0.
  if (f.rank < 2) f.rank = 2;
  if (f.box > 4680) f.box = 4680;
  if (f.path > 4095) f.path = 4095;
  if (f.vtx > 32766) f.vtx = 32766;
  // Every reference level holds CELL entries; together they must fit 8189.
  if (static_cast<double>(f.cell) * (f.rank - 1) > 8189.0) {
    // RANK 4 with CELL 3000 would need 3 x 3000 = 9000, so CELL becomes 8189 / 3 = 2729.
    f.cell = static_cast<std::int16_t>(8189 / (f.rank - 1));
  }
  if (f.box < 0) f.box = 0;
  if (f.path < 0) f.path = 0;
  if (f.vtx < 0) f.vtx = 0;
  if (f.cell < 0) f.cell = 0;
  return f;
}

std::optional<FormLimits> ReadFormLimits(std::string_view dir, FormLimits initial) {
  // No separator is added, so a nonempty dir must end in one.
  std::string name = std::string(dir) + "FORM.DBD";
  std::string text;
  if (!platform::ReadSmallFileIfPresent(name, text, platform::kMaxSettingsFileBytes)) return std::nullopt;
  return ParseFormLimits(text, initial);
}

}  // namespace celldb
