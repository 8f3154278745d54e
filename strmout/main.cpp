// strmout: writes a drawing, or chosen cells of it, as a Calma stream file.
#include "console/tool_main.h"
#include "strmout/driver.h"
#include "strmout/help_screen.h"

int main(int argc, char** argv) {
  const std::string help = strmout::PlainHelp();
  const console::ToolDescription tool{"strmout", help, strmout::WantsHelpScreen};
  return console::ToolMain(argc, argv, tool,
                           [](const std::vector<std::string>& words) { return strmout::RunStrmout(words); });
}
