#pragma once
// The hints that name the installed templates when a drawing file is
// missing, so that a new user knows what to copy where.
#include <string>
#include <string_view>

#include "console/console.h"

namespace console {

// The hint for a drawing folder `dir` (a DOS prefix; empty for the current
// directory) that lacks FORM.DBD or CONSTS.DBD: the templates to copy there.
// Nothing when both are there or the folder itself is missing.
std::string DrawingTemplatesHint(std::string_view dir);
void HintDrawingTemplates(Console& c, std::string_view dir);

}  // namespace console
