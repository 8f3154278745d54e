// sizer: grows or shrinks one layer's boxes, polygons and path widths.
#include "console/tool_main.h"
#include "sizer/driver.h"
#include "sizer/help_screen.h"

int main(int argc, char** argv) {
  const std::string help = sizer::PlainHelp();
  const console::ToolDescription tool{"sizer", help, sizer::WantsHelpScreen};
  return console::ToolMain(argc, argv, tool,
                           [](const std::vector<std::string>& words) { return sizer::RunSizer(words); });
}
