#include "console/keys.h"

#include "console/frame.h"
#include "platform/keys.h"

namespace console {

namespace {

constexpr double kBlinkSeconds = 0.25;
constexpr std::string_view kConfirmAbort = "Aborting ... You Sure (y or n)";

void AskToConfirmAbort(Console& c) {
  // Without an operator an Esc can only come from a signal: nobody could
  // answer the question, and the signal is meant.
  if (c.device->IsBatch()) {
    c.frame.abortRequested = true;
    return;
  }
  WriteAt(c, c.choices.confirmRow, c.choices.confirmColumn, 14, c.frame.panelBackground, kConfirmAbort);
  const int answer = WaitAnyKey(c);
  if (answer == 'y' || answer == 'Y') c.frame.abortRequested = true;
  ClearMessageArea(c, c.choices.confirmClearFromRow);
}

}  // namespace

int WaitAnyKey(Console& c) {
  Present(c);
  const int key = c.device->WaitKey(c.screen);
  CheckScreenLog(c);
  return key;
}

void PollKeys(Console& c) {
  PresentIfChanged(c);
  const std::optional<int> key = c.device->PollKey();
  if (!key) return;
  switch (c.choices.keys) {
    case KeyConvention::kEscAborts:
      if (*key == platform::kKeyEscape) c.frame.abortRequested = true;
      break;
    case KeyConvention::kPlotterPause:
      if (*key == ' ') {
        ShowPausedContinue(c);
      } else if (*key == platform::kKeyEscape) {
        AskToConfirmAbort(c);
      }
      break;
  }
}

void BlinkMarker(Console& c) {
  c.screen.SetColours(15, 1);
  c.screen.Locate(25, 1);
  c.screen.WriteChar(' ');
  c.screen.WriteChar(2);
  Present(c);
  c.device->Delay(kBlinkSeconds);
  c.screen.Locate(25, 1);
  c.screen.WriteChar(' ');
  c.screen.WriteChar(c.frame.runMarker);
}

}  // namespace console
