// A small program over the console library: it draws the frame, asks one
// question with a default, shows the answer, pauses for a key and ends. The
// terminal and batch tests drive it as an operator or a script would.
#include <memory>
#include <string>

#include "console/console.h"
#include "console/error_trap.h"
#include "console/frame.h"
#include "console/prompts.h"
#include "console/text_case.h"
#include "console/tool_main.h"

namespace {

constexpr std::string_view kHelp =
    "Usage: frame_probe\n"
    "Draws the frame, asks for a cell name (default TOP), shows it and ends.\n";

int RunProbe() {
  console::FrameChoices choices;
  choices.shadeChar = 177;
  choices.separatorRows = {11, 15};
  choices.titles = {{3, 36, " Process "}, {15, 36, " Messages "}};
  choices.messageRow = 18;
  choices.listFirstColumn = 5;
  choices.listLastColumn = 76;

  std::unique_ptr<console::Console> c = console::StartConsole(choices, console::AbandonFileErrors);
  if (!c) return console::kExitFailed;
  return console::RunProgram(*c, [&] {
    console::DrawBanner(*c, "DRAV Frame Probe");
    console::DrawScreenFrame(*c);
    console::ShowWorking(*c);
    c->screen.SetColours(10, 6);
    c->screen.Locate(6, 10);
    const std::string answer = console::AskWithDefault(*c, "Cell Name", "TOP");
    console::PrintCentredLine(*c, 8, 14, "Cell " + console::UpperCase(answer) + " Chosen");
    console::ShowFinished(*c, 19);
    console::ShowPausedExit(*c);
    return static_cast<int>(console::kExitCompleted);
  });
}

}  // namespace

int main(int argc, char** argv) {
  const console::ToolDescription tool{"frame_probe", kHelp, nullptr};
  return console::ToolMain(argc, argv, tool, [](const std::vector<std::string>&) { return RunProbe(); });
}
