// strmin: converts a Calma stream file into PXF text cells, one a structure.
#include "console/tool_main.h"
#include "strmin/driver.h"
#include "strmin/help_screen.h"

int main(int argc, char** argv) {
  const std::string help = strmin::PlainHelp();
  const console::ToolDescription tool{"strmin", help, strmin::WantsHelpScreen};
  return console::ToolMain(argc, argv, tool,
                           [](const std::vector<std::string>& words) { return strmin::RunStrmin(words); });
}
