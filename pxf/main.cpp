// pxf: converts cells between a drawing's internal files and PXF text files.
#include "console/tool_main.h"
#include "pxf/driver.h"
#include "pxf/help_screen.h"

int main(int argc, char** argv) {
  const std::string help = pxf::PlainHelp();
  const console::ToolDescription tool{"pxf", help, pxf::WantsHelpScreen};
  return console::ToolMain(argc, argv, tool,
                           [](const std::vector<std::string>& words) { return pxf::RunPxf(words); });
}
