// The program run in-process on a test console: keys at chosen moments and
// the colours of the screen.
#include "sizer/driver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/key_codes.h"
#include "tests/testkit/test_device.h"
#include "tests/testkit/drawing_fixture.h"
#include "tests/testkit/temp_dir.h"

namespace sizer {
namespace {

// Keeps a copy of the screen at every wait for a key.
class CapturingDevice : public testkit::TestDevice {
 public:
  explicit CapturingDevice(std::vector<platform::ScreenMemory>* screens) : screens_(screens) {}
  int WaitKey(const platform::ScreenMemory& screen) override {
    screens_->push_back(screen);
    return TestDevice::WaitKey(screen);
  }

 private:
  std::vector<platform::ScreenMemory>* screens_;
};

testkit::FixtureCell Cell(const std::string& name) {
  testkit::FixtureCell c;
  c.name = name;
  c.boxes = {{5, 0, 0, 10, 5}};
  return c;
}

TEST(SizerDriver, EscDuringTheThirdOfFiveCells) {
  testkit::InTempDir here;
  const testkit::TempDir& dir = here.dir;
  testkit::FixtureDrawing d;
  for (const char* n : {"P", "Q", "R", "S", "T"}) d.cells.push_back(Cell(n));
  d.WriteTo(dir.path());
  std::vector<platform::ScreenMemory> screens;
  auto device = std::make_unique<CapturingDevice>(&screens);
  // Each poll between cells reads one key: the Esc typed while the third
  // cell is worked on is the one the fourth poll finds.
  device->keys = {'a', 'b', 'c', platform::kKeyEscape};
  const int status = RunSizer({"5", ".5", "."}, std::move(device));
  EXPECT_EQ(status, 1);
  testkit::FixtureCell grown = Cell("");
  grown.boxes[0] = {5, -2, -2, 12, 7};
  for (const char* n : {"P", "Q", "R"}) EXPECT_EQ(testkit::ReadBytes(dir / (std::string(n) + ".BPV")), testkit::EncodeBpv(grown)) << n;
  for (const char* n : {"S", "T"}) EXPECT_EQ(testkit::ReadBytes(dir / (std::string(n) + ".BPV")), testkit::EncodeBpv(Cell(n))) << n;
  ASSERT_EQ(screens.size(), 1u);
  EXPECT_EQ(screens[0].RowBytes(21).find("*** Finished ***"), 32u);
  EXPECT_NE(screens[0].RowText(25).find("Paused ... Hit any Key to Exit"), std::string::npos);
}

struct Span {
  int row, column, length, foreground, background;
};

void ExpectColours(const platform::ScreenMemory& s, const std::vector<Span>& spans) {
  for (const Span& sp : spans)
    for (int col = sp.column; col < sp.column + sp.length; ++col) {
      SCOPED_TRACE("row " + std::to_string(sp.row) + " column " + std::to_string(col));
      EXPECT_EQ(s.ForegroundAt(sp.row, col), sp.foreground);
      EXPECT_EQ(s.BackgroundAt(sp.row, col), sp.background);
    }
}

TEST(SizerDriver, ScreenColours) {
  testkit::InTempDir here;
  const testkit::TempDir& dir = here.dir;
  testkit::FixtureDrawing d;
  d.cells = {Cell("P")};
  d.WriteTo(dir.path());
  {
    std::vector<platform::ScreenMemory> screens;
    // A second name missing from the catalogue gives a pause with its message.
    RunSizer({"5", "2.5", "P", "ZZ"}, std::make_unique<CapturingDevice>(&screens));
    ASSERT_EQ(screens.size(), 2u);
    // "Expanding Layer 5 by  2.5 UM in Cell P" from column 20.
    EXPECT_EQ(screens[0].RowBytes(6).substr(19, 38), "Expanding Layer 5 by  2.5 UM in Cell P");
    ExpectColours(screens[0], {{6, 20, 15, 15, 6}, {6, 35, 3, 14, 6}, {6, 38, 3, 15, 6}, {6, 41, 5, 14, 6},
                               {6, 46, 2, 14, 6}, {6, 48, 9, 15, 6}, {6, 57, 1, 14, 6},
                               {3, 35, 11, 11, 6}, {9, 36, 9, 11, 6}, {18, 36, 10, 11, 6},
                               {11, 40, 15, 14, 6}, {13, 20, 15, 10, 6}, {15, 20, 16, 10, 6},
                               {13, 40, 9, 15, 6}, {13, 50, 3, 15, 6}, {1, 1, 80, 7, 4}, {25, 1, 80, 15, 1}});
    // The missing cell's message: 26 characters centred on 38 start at 25.
    ExpectColours(screens[0], {{20, 25, 32, 15, 4}, {21, 25, 32, 15, 4}, {22, 25, 32, 15, 4}});
    ExpectColours(screens[1], {{21, 33, 16, 10, 6}});
  }
  {
    std::vector<platform::ScreenMemory> screens;
    RunSizer({"40", "2", "."}, std::make_unique<CapturingDevice>(&screens));
    ASSERT_EQ(screens.size(), 1u);
    // "Incorrect Layer!": 16 characters from column 30, a warning in 4 on 7.
    ExpectColours(screens[0], {{20, 30, 22, 4, 7}, {21, 30, 22, 4, 7}, {22, 30, 22, 4, 7}});
  }
  {
    std::vector<platform::ScreenMemory> screens;
    RunSizer({"5"}, std::make_unique<CapturingDevice>(&screens));
    ASSERT_EQ(screens.size(), 1u);
    ExpectColours(screens[0], {{4, 1, 60, 7, 0}, {25, 1, 30, 2, 0}});
  }
}

}  // namespace
}  // namespace sizer
