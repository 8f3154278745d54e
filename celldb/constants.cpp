/*
 * Reads the drawing constants as a sequence of items in file order, version, scale, unit name and,
 * in one mode, layer colours; the mode also decides where the version ends and whether the unit is
 * lower-cased.
 */
#include "celldb/constants.h"

#include "platform/files.h"
#include "platform/text_case.h"
#include "platform/text_items.h"

namespace celldb {

DrawingConstants ParseConstants(std::string_view text, ConstantsReading how) {
  platform::ItemReader items(text);
  DrawingConstants c;
  c.versionText = how == ConstantsReading::kWholeFirstLine ? items.NextLine() : items.NextText();
  c.unitsPerPhysical = static_cast<float>(items.NextNumber());
  c.unitName = items.NextText();
  if (how == ConstantsReading::kLowerCaseUnit || how == ConstantsReading::kWholeFirstLine) {
    c.unitName = platform::LowerCase(c.unitName);
  }
  // The colours only serve PLOTGL's layer table: a drawing whose constants
  // end before them still plots.
  if (how == ConstantsReading::kWithColours && !items.AtEndOfItems()) c.layerColours = items.NextText();
  return c;
}

// The file name is appended directly, so dir must end with a separator. An empty result means only
// that the file is absent; a text that ends too early throws from the parser.
std::optional<DrawingConstants> ReadConstants(std::string_view dir, ConstantsReading how) {
  std::string text;
  if (!platform::ReadSmallFileIfPresent(std::string(dir) + "CONSTS.DBD", text, platform::kMaxSettingsFileBytes)) {
    return std::nullopt;
  }
  return ParseConstants(text, how);
}

}  // namespace celldb
