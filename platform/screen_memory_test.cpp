/*
 * Checks the text screen, the code page 437 mapping, the test device and the run-time errors. The
 * screen tests write through the cursor and read back cells, raw bytes or UTF-8, so they cover
 * clipping, clamping and conversion together. The device tests pass a screen in and look at what
 * the device echoed onto it or saved from it.
 */
#include "platform/screen_memory.h"

#include <gtest/gtest.h>

#include "platform/cp437.h"
#include "platform/run_time_error.h"
#include "tests/testkit/test_device.h"

namespace platform {
namespace {

TEST(ScreenMemory, WritesInTheCurrentColoursAndStopsAtColumn80) {
  ScreenMemory screen;
  screen.SetColours(14, 6);
  screen.Locate(3, 78);
  // "ABC" fills columns 78 to 80 and leaves the cursor at 81, so "D" and "E" are dropped.
  screen.Write("ABCDE");
  EXPECT_EQ(screen.RowBytes(3, 78, 80), "ABC");
  EXPECT_EQ(screen.At(3, 78).attribute, 6 * 16 + 14);
  EXPECT_EQ(screen.ForegroundAt(3, 80), 14);
  EXPECT_EQ(screen.BackgroundAt(3, 80), 6);
  EXPECT_EQ(screen.CharAt(4, 1), ' ');  // nothing wrapped onto the next row
  // The cursor is still at 81, so this too must be dropped and not overwrite column 80.
  screen.Write("Z");
  EXPECT_EQ(screen.CharAt(3, 80), 'C');
}

TEST(ScreenMemory, LocateClampsAndClearUsesTheCurrentColours) {
  ScreenMemory screen;
  // Both coordinates are out of range, on opposite sides; the next call swaps the sides, so the
  // four limits are all met.
  screen.Locate(0, 99);
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.CursorColumn(), 80);
  screen.Locate(26, -3);
  EXPECT_EQ(screen.CursorRow(), 25);
  EXPECT_EQ(screen.CursorColumn(), 1);
  screen.SetColours(7, 4);
  screen.Clear();
  EXPECT_EQ(screen.CursorRow(), 1);
  // The far corner shows that the clear reached the last cell with the new background.
  EXPECT_EQ(screen.BackgroundAt(25, 80), 4);
}

TEST(ScreenMemory, PaletteStartsAtTheEgaDefaults) {
  ScreenMemory screen;
  const int expected[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  for (int a = 0; a < 16; ++a) EXPECT_EQ(screen.Palette(a), expected[a]) << a;
  // 56 is the default of register 8, so reading it from register 6 shows that the value was
  // stored.
  screen.SetPalette(6, 56);
  EXPECT_EQ(screen.Palette(6), 56);
}

TEST(ScreenMemory, SnapshotIsUtf8WithTrailingBlanksRemoved) {
  ScreenMemory screen;
  screen.Locate(1, 1);
  screen.Write("\xDA\xC4\xBF");
  screen.Locate(2, 1);
  // Codes 1 and 2 must come out as the faces, not as control characters, and the three blanks
  // after the frame must go.
  screen.Write("\xB3\x01\x02\xB3   ");
  screen.Locate(3, 1);
  screen.Write("\xC0\xC4\xD9");
  screen.Locate(25, 79);
  screen.Write("\xB0\xB1");
  const std::string snapshot = screen.Snapshot();
  std::string expected = "┌─┐\n│☺☻│\n└─┘\n";
  // Rows 4 to 24 were never written, and each still gives its line end: 21 empty lines.
  for (int r = 4; r <= 24; ++r) expected += "\n";
  // Only trailing blanks are removed, so the 78 before the shades in columns 79 and 80 stay.
  expected += std::string(78, ' ') + "░▒\n";
  EXPECT_EQ(snapshot, expected);
}

TEST(Cp437, MapsTheWholeCodePage) {
  struct Case { int code; char32_t unicode; };
  const Case cases[] = {{0, U' '},       {1, U'☺'},      {2, U'☻'},     {32, U' '},
                        {65, U'A'},      {127, U'⌂'},    {128, U'Ç'},   {176, U'░'},
                        {177, U'▒'},     {179, U'│'},    {191, U'┐'},   {192, U'└'},
                        {196, U'─'},     {217, U'┘'},    {218, U'┌'},   {219, U'█'},
                        {225, U'ß'},     {254, U'■'},    {255, U'\u00A0'}};
  for (const Case& c : cases) {
    EXPECT_EQ(Cp437ToUnicode(static_cast<std::uint8_t>(c.code)), c.unicode) << c.code;
  }
  EXPECT_EQ(Cp437ToUtf8(65), "A");
  EXPECT_EQ(Cp437ToUtf8(225), "ß");
  EXPECT_EQ(Cp437ToUtf8(176), "░");
  // Every code maps to a distinct character but code 0, which shows as a blank.
  for (int a = 1; a < 256; ++a) {
    // Starting at a + 1 compares each pair once. Code 0 is left out because it shares the blank
    // with code 32.
    for (int b = a + 1; b < 256; ++b) {
      ASSERT_NE(Cp437ToUnicode(static_cast<std::uint8_t>(a)), Cp437ToUnicode(static_cast<std::uint8_t>(b)));
    }
  }
}

TEST(TestDevice, DeliversQueuedKeysAndEchoesQueuedLines) {
  testkit::TestDevice device;
  ScreenMemory screen;
  // One key is taken by polling and the next by waiting, so both calls must draw on the same queue
  // in order.
  device.keys = {'a', 27};
  EXPECT_EQ(device.PollKey(), 'a');
  EXPECT_EQ(device.WaitKey(screen), 27);
  EXPECT_EQ(device.PollKey(), std::nullopt);
  EXPECT_EQ(device.WaitKey(screen), ' ');  // never blocks
  // The wait that found no key counts as well as the one that got 27.
  EXPECT_EQ(device.waits, 2);
  device.lines = {"C:\\CHIP"};
  screen.Locate(5, 10);
  EXPECT_EQ(device.ReadLine(screen), "C:\\CHIP");
  // The seven characters of the line are echoed from the cursor, so they fill columns 10 to 16.
  EXPECT_EQ(screen.RowBytes(5, 10, 16), "C:\\CHIP");
  EXPECT_EQ(device.ReadLine(screen), std::nullopt);
}

TEST(TestDevice, BatchModeKeepsASnapshotAtEveryWait) {
  testkit::TestDevice device;
  device.batch = true;
  ScreenMemory screen;
  screen.Write("Paused");
  device.WaitKey(screen);
  ASSERT_EQ(device.snapshots.size(), 1u);
  // The row's trailing blanks are trimmed, so the line end follows the six letters directly.
  EXPECT_EQ(device.snapshots[0].substr(0, 7), "Paused\n");
}

TEST(RunTimeError, CarriesTheCodeAndTheSystemsWording) {
  struct Case { int code; const char* text; };
  const Case cases[] = {{6, "Overflow"},         {7, "Out of memory"},  {25, "Device fault"},
                        {53, "File not found"},  {61, "Disk full"},     {62, "Input past end of file"},
                        {64, "Bad file name"},   {70, "Permission denied"}, {76, "Path not found"},
                        {999, "Unprintable error"}};
  for (const Case& c : cases) EXPECT_EQ(RunTimeErrorText(c.code), c.text) << c.code;
  try {
    // The call must not return; if it did, FAIL would end the test.
    ThrowRunTimeError(61, "out.csf");
    FAIL();
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.code, 61);
    EXPECT_EQ(e.detail, "out.csf");
    EXPECT_FALSE(e.IsProgramError());
  }
  EXPECT_TRUE((RunTimeError{7, {}}.IsProgramError()));
  // The internal error lies among the file codes but is a program error.
  EXPECT_TRUE((RunTimeError{kInternalError, {}}.IsProgramError()));
  // 50 is the first file code, so this pins the boundary: 49 would be a program error.
  EXPECT_FALSE((RunTimeError{50, {}}.IsProgramError()));
}

}  // namespace
}  // namespace platform
