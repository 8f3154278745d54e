#pragma once
// Where the package keeps what a new drawing starts from: FORM.DBD,
// CONSTS.DBD and the plot configuration PLOT_1.PCF.
#include <string>
#include <string_view>

namespace platform {

// The host path of template `file`: beside the running program's own
// installation (PREFIX/bin/tool finds PREFIX/share/drav-utilities/, also
// under a staging root or in the build tree), else the folder the build was
// configured to install into.
std::string TemplatePath(std::string_view file);

}  // namespace platform
