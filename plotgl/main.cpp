// plotgl: draws a cell of a drawing on an HP-GL pen plotter or into a .PGL file.
#include "console/tool_main.h"
#include "plotgl/driver.h"
#include "plotgl/help_screen.h"

int main(int argc, char** argv) {
  const std::string help = plotgl::PlainHelp();
  const console::ToolDescription tool{"plotgl", help, plotgl::WantsHelpScreen};
  return console::ToolMain(argc, argv, tool,
                           [](const std::vector<std::string>& words) { return plotgl::RunPlotgl(words); });
}
