#pragma once
// What each tool chooses for its frame; data the tool hands in, so the
// console library holds no tool-specific code.
#include <cstdint>
#include <string>
#include <vector>

namespace console {

struct PanelTitle {
  int row;
  int column;
  std::string text;
};

enum class KeyConvention {
  kEscAborts,     // Esc sets abortRequested; other keys are ignored
  kPlotterPause,  // blank pauses; Esc asks "Aborting ... You Sure (y or n)"
};

enum class ListPaging {
  kRestart,            // repaint from the top row and go on
  kPauseThenRestart,   // pause first (when the tool's pause option is on)
};

struct FrameChoices {
  std::uint8_t shadeChar = 176;
  // Separator rows painted by DrawScreenFrame itself (SIZER, PXF).
  std::vector<int> separatorRows;
  // Titles written by DrawScreenFrame itself (SIZER); others write their own.
  std::vector<PanelTitle> titles;
  // DrawScreenFrame ends with ShowWorking (SIZER).
  bool frameShowsWorking = false;
  std::string workingText = "Working ... Hit <esc> to Abort ";
  int messageRow = 20;            // top row of framed messages
  bool clearMessagesOnWorking = false;  // SIZER: ShowWorking clears the message panel
  bool setsPalette9 = true;       // all but PLOTGL
  KeyConvention keys = KeyConvention::kEscAborts;
  // Plotter abort confirmation.
  int confirmRow = 20;
  int confirmColumn = 26;
  int confirmClearFromRow = 18;
  // List panels.
  int listFirstColumn = 6;        // first interior column of PrintCentredLine
  int listLastColumn = 75;        // blanks up to this column
  int listTopRow = 13;
  int listColumn = 6;             // cursor column after NextMessageRow
  ListPaging paging = ListPaging::kRestart;
  // The tool's pause option for kPauseThenRestart (STRMOUT); the pause is
  // also skipped while a printer report is being printed.
  bool listPauseOption = true;
  int listRepaintFromRow = 13;    // first row repainted when the list pages
};

}  // namespace console
