/*
 * Builds the hint that tells which installed templates to copy for a new drawing, and adds it to
 * the console's run hints only when there is something to say.
 */
#include "console/drawing_templates.h"

#include <vector>

#include "platform/dos_path.h"
#include "platform/install_paths.h"

namespace console {

namespace {

std::string Into(std::string_view dir) {
  return dir.empty() ? std::string("the current directory") : std::string(dir);
}

}  // namespace

std::string DrawingTemplatesHint(std::string_view dir) {
  if (!platform::DirectoryExists(dir)) return {};
  std::vector<std::string> missing;
  for (const std::string_view file : {"FORM.DBD", "CONSTS.DBD"}) {
    // Prefix and file name are joined with no separator, so a dir that names a folder must bring
    // its own trailing backslash.
    if (!platform::FileExists(std::string(dir) + std::string(file))) missing.push_back(platform::TemplatePath(file));
  }
  if (missing.empty()) return {};
  std::string line = "to start a new drawing, copy " + missing[0];
  if (missing.size() > 1) line += " and " + missing[1];
  return line + " into " + Into(dir);
}

void HintDrawingTemplates(Console& c, std::string_view dir) {
  std::string hint = DrawingTemplatesHint(dir);
  if (!hint.empty()) AddRunHint(c, std::move(hint));
}

}  // namespace console
