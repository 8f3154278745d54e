#pragma once
// CONSTS.DBD: the drawing constants.
#include <optional>
#include <string>
#include <string_view>

namespace celldb {

struct DrawingConstants {
  std::string versionText;
  float unitsPerPhysical = 0;
  std::string unitName;
  std::string layerColours;  // PLOTGL only
};

enum class ConstantsReading {
  kFirstTextItem,     // PXF and SIZER: version as the first text item
  kLowerCaseUnit,     // PXF: ... and the unit name lower-cased
  kWholeFirstLine,    // STRMOUT: version as the whole first line, unit lower-cased
  kWithColours,       // PLOTGL: first text item, then the layer colours when the file holds them
};

DrawingConstants ParseConstants(std::string_view text, ConstantsReading how);
// Reads dir + "CONSTS.DBD"; nothing when missing; a file longer than
// platform::kMaxSettingsFileBytes throws 60 unread, other failures throw too.
std::optional<DrawingConstants> ReadConstants(std::string_view dir, ConstantsReading how);

}  // namespace celldb
