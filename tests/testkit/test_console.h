#pragma once
// A console over an in-process device that also remembers what the screen
// showed at every wait and delay.
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/error_trap.h"
#include "tests/testkit/test_device.h"

namespace testkit {

class WatchingDevice : public TestDevice {
 public:
  int WaitKey(const platform::ScreenMemory& screen) override {
    seenAtWait.push_back(screen.Snapshot());
    screensAtWait.push_back(screen);
    return TestDevice::WaitKey(screen);
  }
  void Delay(double seconds) override {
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
  const platform::ScreenMemory* lastScreen = nullptr;
};

struct TestConsole {
  std::unique_ptr<console::Console> console;
  WatchingDevice* device = nullptr;

  console::Console& operator*() { return *console; }
  console::Console* operator->() { return console.get(); }
};

inline TestConsole MakeTestConsole(const console::FrameChoices& choices = {},
                                   console::TrapTable trap = console::AbandonFileErrors,
                                   bool batch = false) {
  auto device = std::make_unique<WatchingDevice>();
  device->batch = batch;
  TestConsole t;
  t.device = device.get();
  t.console = console::StartConsole(choices, std::move(trap), std::move(device));
  return t;
}

// Example frames for the console's own tests, each named for what it
// exercises; a tool's tests run the tool with its own choices.

// Shade 176, separators drawn by the frame at rows 9 and 18 with titles, the
// working line shown with the frame and clearing the message panel.
inline console::FrameChoices TitledFrame() {
  console::FrameChoices f;
  f.shadeChar = 176;
  f.separatorRows = {9, 18};
  f.titles = {{3, 35, " Operation "}, {9, 36, " Counter "}, {18, 36, " Messages "}};
  f.frameShowsWorking = true;
  f.clearMessagesOnWorking = true;
  f.messageRow = 20;
  return f;
}

// Shade 177, separators at rows 11 and 15, messages from row 18, list lines
// from column 5 to 76.
inline console::FrameChoices SeparatedFrame() {
  console::FrameChoices f;
  f.shadeChar = 177;
  f.separatorRows = {11, 15};
  f.messageRow = 18;
  f.listFirstColumn = 5;
  f.listLastColumn = 76;
  return f;
}

// Blank pauses and Esc asks before aborting; palette register 9 left alone.
inline console::FrameChoices PausingKeysFrame() {
  console::FrameChoices f;
  f.workingText = "Working ... Hit <space> to Pause, <esc> to Abort ";
  f.setsPalette9 = false;
  f.keys = console::KeyConvention::kPlotterPause;
  f.messageRow = 19;
  return f;
}

// A list from row 13 that pauses before it starts again at the top.
inline console::FrameChoices PausingListFrame() {
  console::FrameChoices f;
  f.listTopRow = 13;
  f.listColumn = 10;
  f.listRepaintFromRow = 12;
  f.paging = console::ListPaging::kPauseThenRestart;
  f.messageRow = 16;
  return f;
}

}  // namespace testkit
