#include "console/keys.h"

#include "console/frame.h"
#include "platform/key_codes.h"

namespace console {

namespace {

constexpr double kBlinkSeconds = 0.25;
// After a blink the working marker shows at least this long, so blinks of a
// run faster than the eye still come one by one.
constexpr double kBlinkRestSeconds = 0.1;
// Polls show what changed at most this often: drawing the whole screen for
// every record would cost more than the work.
constexpr double kPollPresentSeconds = 0.02;
constexpr int kStatusForeground = 15, kStatusBackground = 1;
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
  // A Ctrl-C at the question is no answer: the run ends as at "y".
  if (c.device->TakeLineInterrupt()) c.frame.abortRequested = true;
  ClearMessageArea(c, c.choices.confirmClearFromRow);
}

}  // namespace

int WaitAnyKey(Console& c) {
  EndBlink(c, true);
  Present(c);
  const int key = c.device->WaitKey(c.screen);
  CheckScreenLog(c);
  return key;
}

void PollKeysNow(Console& c) {
  if (!c.device->IsBatch()) {
    EndBlink(c, false);
    if (c.screen.Generation() != c.presentedGeneration && c.device->Clock() - c.presentedAt >= kPollPresentSeconds) {
      Present(c);
    }
  }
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
  c.screen.SetColours(kStatusForeground, kStatusBackground);
  c.screen.Locate(25, 1);
  if (c.device->IsBatch()) {
    // Nobody watches, and a batch device does not wait: the marker is back
    // before anything shows it.
    c.screen.WriteChar(' ');
    c.screen.WriteChar(2);
    Present(c);
    c.device->Delay(kBlinkSeconds);
    c.screen.Locate(25, 1);
    c.screen.WriteChar(' ');
    c.screen.WriteChar(c.frame.runMarker);
    return;
  }
  // The finished marker shows for its quarter second while the work goes
  // on; a poll or a screen update after that puts the marker back.
  EndBlink(c, false);
  const double now = c.device->Clock();
  if (c.blinkShowing || now < c.blinkRestsUntil) {
    c.screen.Locate(25, 3);  // where a blink leaves the cursor
    return;
  }
  c.screen.WriteChar(' ');
  c.screen.WriteChar(2);
  c.blinkShowing = true;
  c.blinkEndsAt = now + kBlinkSeconds;
  Present(c);
}

void EndBlink(Console& c, bool now) {
  if (!c.blinkShowing) return;
  const double time = c.device->Clock();
  if (!now && time < c.blinkEndsAt) return;
  c.blinkShowing = false;
  c.blinkRestsUntil = time + kBlinkRestSeconds;
  // Only what the blink put there goes back: a status bar drawn since shows
  // the marker it should.
  const platform::ScreenCell& cell = c.screen.At(25, 2);
  if (cell.character == 2 && cell.attribute == kStatusBackground * 16 + kStatusForeground) {
    c.screen.PutCell(25, 2, c.frame.runMarker, kStatusForeground, kStatusBackground);
  }
}

}  // namespace console
