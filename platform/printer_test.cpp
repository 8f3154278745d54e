/*
 * Drives the printer against real files, shell commands and a full device, then checks both the
 * bytes that arrived and the code that came back. A thrown RunTimeError becomes the child's
 * result, so one number tells success (0) from each kind of failure.
 */
#include "platform/printer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/testkit/child_process.h"
#include "platform/run_time_error.h"
#include "tests/testkit/temp_dir.h"

namespace platform {
namespace {

// The printer keeps its destination for the whole run, so each run is a child.
int PrintInChild(const std::string& destination, const std::function<int()>& body) {
  return testkit::RunInChild([&] {
    ::setenv("DRAV_PRINTER", destination.c_str(), 1);
    try {
      return body();
    } catch (const RunTimeError& e) {
      return e.code;
    }
  });
}

int PrintTwoLines() {
  PrinterWrite("LINE 1\r\n");
  PrinterWrite("LINE 2\r\n");
  PrinterClose();
  return 0;
}

TEST(Printer, AFileDestinationIsAppendedTo) {
  testkit::TempDir dir;
  // The temporary stream closes at the end of this statement, so its bytes are in the file before
  // the child appends.
  std::ofstream(dir / "lp.txt") << "before\r\n";
  EXPECT_EQ(PrintInChild(dir / "lp.txt", PrintTwoLines), 0);
  EXPECT_EQ(testkit::ReadBytes(dir / "lp.txt"), "before\r\nLINE 1\r\nLINE 2\r\n");
}

TEST(Printer, APipeDestinationFeedsTheCommand) {
  testkit::TempDir dir;
  // PrinterClose waits for the command to end, so the file is complete once the child returns.
  EXPECT_EQ(PrintInChild("|cat > " + (dir / "piped.txt"), PrintTwoLines), 0);
  EXPECT_EQ(testkit::ReadBytes(dir / "piped.txt"), "LINE 1\r\nLINE 2\r\n");
}

TEST(Printer, ADestinationThatCannotTakeTheOutputIsNotReady) {
  testkit::TempDir dir;
  struct Case { std::string destination; int code; };
  // The first case fails at open, the second opens but its write gives ENOSPC, hence 27. In the
  // last two the shell itself starts, so the failure shows at a write or as a bad exit status in
  // PrinterClose; both give 25.
  const Case cases[] = {
      {dir / "no/such/dir/lp.txt", kDeviceFault},
      {"/dev/full", kOutOfPaper},
      {"|exit 3", kDeviceFault},                      // the command failed
      {"|/no/such/printer-command", kDeviceFault},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PrintInChild(c.destination, PrintTwoLines), c.code) << c.destination;
  }
}

TEST(Printer, AfterAFailureTheNextWriteTriesTheDestinationAgain) {
  testkit::TempDir dir;
  const std::string target = dir / "later/lp.txt";
  // A failed open leaves no descriptor behind, so the second write opens the destination afresh.
  // "X" is lost, not kept for the retry.
  const int status = PrintInChild(target, [&] {
    int first = 0;
    try {
      PrinterWrite("X\r\n");
    } catch (const RunTimeError& e) {
      first = e.code;
    }
    std::filesystem::create_directory(dir / "later");  // the operator corrects it
    PrinterWrite("Y\r\n");
    PrinterClose();
    return first == kDeviceFault ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(testkit::ReadBytes(target), "Y\r\n");
}

}  // namespace
}  // namespace platform
