#include "celldb/constants.h"

#include "platform/files.h"
#include "platform/run_time_error.h"
#include "platform/text_items.h"

namespace celldb {

DrawingConstants ParseConstants(std::string_view text, ConstantsReading how) {
  platform::ItemReader items(text);
  DrawingConstants c;
  c.versionText = how == ConstantsReading::kWholeFirstLine ? items.NextLine() : items.NextText();
  c.unitsPerPhysical = static_cast<float>(items.NextNumber());
  c.unitName = items.NextText();
  if (how == ConstantsReading::kLowerCaseUnit || how == ConstantsReading::kWholeFirstLine) {
    for (char& ch : c.unitName) {
      if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    }
  }
  if (how == ConstantsReading::kWithColours) c.layerColours = items.NextText();
  return c;
}

std::optional<DrawingConstants> ReadConstants(std::string_view dir, ConstantsReading how) {
  std::string text;
  try {
    text = platform::ReadWholeFile(std::string(dir) + "CONSTS.DBD");
  } catch (const platform::RunTimeError& e) {
    if (e.code == platform::kFileNotFound) return std::nullopt;
    throw;
  }
  return ParseConstants(text, how);
}

}  // namespace celldb
