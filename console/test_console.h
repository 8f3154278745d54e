/*
 * Builds a console whose device records the screen before passing calls on to TestDevice.
 * MakeTestConsole hands the device to StartConsole and keeps a plain pointer, through which tests
 * set input and read the records; the console itself is reached with * and ->. The functions at
 * the end give sample frame layouts.
 */
#pragma once
// For the console's own tests: a console over an in-process device that
// also remembers what the screen showed at every wait and delay.
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/error_trap.h"
#include "platform/test_device.h"

namespace console {

class WatchingDevice : public platform::TestDevice {
 public:
  int WaitKey(const platform::ScreenMemory& screen) override {
    seenAtWait.push_back(screen.Snapshot());
    // A full copy, so later writing to the screen does not change what was recorded.
    screensAtWait.push_back(screen);
    return TestDevice::WaitKey(screen);
  }
  void Delay(double seconds) override {
    // Delay gets no screen, so it looks at the one last presented; 0 is recorded when there was
    // none.
    markerDuringDelay.push_back(lastScreen ? lastScreen->CharAt(25, 2) : 0);
    TestDevice::Delay(seconds);
  }
  void Present(const platform::ScreenMemory& screen) override {
    lastScreen = &screen;
    TestDevice::Present(screen);
  }

  std::vector<std::string> seenAtWait;
  std::vector<platform::ScreenMemory> screensAtWait;
  std::vector<int> markerDuringDelay;
  // Not owned: valid just as long as the presented screen exists.
  const platform::ScreenMemory* lastScreen = nullptr;
};

struct TestConsole {
  std::unique_ptr<Console> console;
  WatchingDevice* device = nullptr;

  Console& operator*() { return *console; }
  Console* operator->() { return console.get(); }
};

inline TestConsole MakeTestConsole(const FrameChoices& choices = {}, TrapTable trap = AbandonFileErrors,
                                   bool batch = false) {
  auto device = std::make_unique<WatchingDevice>();
  device->batch = batch;
  TestConsole t;
  // The pointer must be taken before std::move empties `device`.
  t.device = device.get();
  t.console = StartConsole(choices, std::move(trap), std::move(device));
  return t;
}

// The frame choices of the tools the tests use as examples.
inline FrameChoices SizerChoices() {
  FrameChoices f;
  f.shadeChar = 176;
  f.separatorRows = {9, 18};
  // The second and third titles lie on separator rows 9 and 18, so move them together.
  f.titles = {{3, 35, " Operation "}, {9, 36, " Counter "}, {18, 36, " Messages "}};
  f.frameShowsWorking = true;
  f.clearMessagesOnWorking = true;
  f.messageRow = 20;
  return f;
}

inline FrameChoices PxfChoices() {
  FrameChoices f;
  f.shadeChar = 177;
  f.separatorRows = {11, 15};
  f.messageRow = 18;
  f.listFirstColumn = 5;
  f.listLastColumn = 76;
  return f;
}

inline FrameChoices PlotterChoices() {
  FrameChoices f;
  f.workingText = "Working ... Hit <space> to Pause, <esc> to Abort ";
  f.setsPalette9 = false;
  f.keys = KeyConvention::kPlotterPause;
  f.messageRow = 19;
  return f;
}

inline FrameChoices StreamOutChoices() {
  FrameChoices f;
  // The repaint row, 12, is one above the list's top row.
  f.listTopRow = 13;
  f.listColumn = 10;
  f.listRepaintFromRow = 12;
  f.paging = ListPaging::kPauseThenRestart;
  f.messageRow = 16;
  return f;
}

}  // namespace console
