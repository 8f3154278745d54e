#pragma once
// FORM.DBD: the drawing's allocation limits.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace celldb {

struct FormLimits {
  std::int16_t rank = 0;
  std::int16_t box = 0;
  std::int16_t path = 0;
  std::int16_t vtx = 0;
  std::int16_t cell = 0;
};

// The four table limits, by their FORM.DBD keys.
enum class FormLimit { kBox, kPath, kVtx, kCell };
// "BOX", "PATH", "VTX" or "CELL".
std::string_view FormKey(FormLimit which);
int LimitValue(const FormLimits& limits, FormLimit which);

// Initial values of keys no line sets: 0 in most tools.
inline constexpr FormLimits kZeroLimits{};
// PLOTGL's initial values.
inline constexpr FormLimits kPlotterInitialLimits{5, 2000, 2000, 4000, 2000};

// Parses the text of FORM.DBD and clamps (RANK 2-15, BOX 4680, PATH 4095,
// VTX 32766, CELL x (RANK-1) <= 8189).
FormLimits ParseFormLimits(std::string_view text, FormLimits initial = kZeroLimits);

// Reads dir + "FORM.DBD"; nothing when it is missing. A file longer than
// platform::kMaxSettingsFileBytes throws 60 unread; other failures throw
// RunTimeError too (to the trap of the calling step).
std::optional<FormLimits> ReadFormLimits(std::string_view dir, FormLimits initial = kZeroLimits);

}  // namespace celldb
