/*
 * Prints report lines to a file named by DRAV_PRINTER whose folder is missing at first, so that
 * writes fail until the trap creates it. The fixture's faults_ counts the trap's printer errors,
 * and the tests compare it with the waits, the bytes printed and the exit status.
 */
#include "console/report_printer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "console/error_trap.h"
#include "console/frame.h"
#include "tests/testkit/test_console.h"
#include "tests/testkit/temp_dir.h"

namespace console {
namespace {

using testkit::TestConsole;
using testkit::MakeTestConsole;

constexpr std::string_view kNotReady = "LP Not Ready ... Correct and Hit any Key!";

// The printer is a file in a folder that does not exist until the operator
// "puts it right".
class PrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    printerDir_ = dir_ / "lp";
    // setenv copies the text, so the temporary string may go at the end of the statement.
    setenv("DRAV_PRINTER", (printerDir_ + "/out.prn").c_str(), 1);
  }
  void TearDown() override { unsetenv("DRAV_PRINTER"); }

  // A trap like the stream tools': printer faults get the message with
  // pause and a retry; the operator fixes the printer after `fixAfter` tries.
  TrapTable PrinterTrap(int fixAfter) {
    // The trap holds `this` and changes faults_ and the folder, so it must not be called after the
    // fixture is gone.
    return [this, fixAfter](Console& c, const platform::RunTimeError& e, int) {
      if (!IsPrinterNotReady(e.code)) return AbandonFileErrors(c, e, 0);
      ++faults_;
      ShowMessageWithPause(c, kNotReady, 15, 5);
      ClearMessageArea(c, c.frame.messageRow);
      // The folder appears at exactly this fault, before kRetry is returned, so the next try can
      // succeed.
      if (faults_ == fixAfter) std::filesystem::create_directory(printerDir_);
      return TrapAction::kRetry;
    };
  }

  testkit::TempDir dir_;
  std::string printerDir_;
  int faults_ = 0;
};

// With fixAfter 3 the first line fails three times, with one key wait each, and is written on the
// fourth try; "Done" then goes through at once.
TEST_F(PrinterTest, ANotReadyPrinterIsRetriedUntilTheLineIsPrinted) {
  TestConsole t = MakeTestConsole({}, PrinterTrap(3));
  DrawScreenFrame(*t);
  t->printing = true;
  PrintReportLine(*t, "Structure TOP");
  PrintReportLine(*t, "Done");
  EXPECT_EQ(faults_, 3);
  EXPECT_EQ(t.device->waits, 3);
  for (const std::string& seen : t.device->seenAtWait) EXPECT_NE(seen.find(kNotReady), std::string::npos);
  EXPECT_TRUE(t->printing);
  EXPECT_EQ(EndConsole(*t, 0), 0);
  EXPECT_EQ(testkit::ReadBytes(printerDir_ + "/out.prn"), "Structure TOP\r\nDone\r\n");
}

// The first fault turns c.printing off, so the second line returns before it reaches the printer
// and faults_ stays 1. EndConsole is given 0 but returns 1, as part of the report was left out.
TEST_F(PrinterTest, WithoutAnOperatorTheMessageShowsOnceAndPrintingStops) {
  TestConsole t = MakeTestConsole({}, PrinterTrap(100), /*batch=*/true);
  DrawScreenFrame(*t);
  t->printing = true;
  PrintReportLine(*t, "Structure TOP");
  EXPECT_FALSE(t->printing);
  PrintReportLine(*t, "Structure SUB");
  EXPECT_EQ(faults_, 1);
  ASSERT_EQ(t.device->snapshots.size(), 1u);
  EXPECT_NE(t.device->snapshots[0].find(kNotReady), std::string::npos);
  EXPECT_EQ(EndConsole(*t, 0), 1);
}

TEST_F(PrinterTest, NothingIsPrintedWhenPrintingIsOff) {
  // With the folder in place a write would succeed, so the absent file shows that none was tried.
  std::filesystem::create_directory(printerDir_);
  TestConsole t = MakeTestConsole({}, PrinterTrap(1));
  PrintReportLine(*t, "Structure TOP");
  EXPECT_FALSE(testkit::Exists(printerDir_ + "/out.prn"));
  EXPECT_EQ(faults_, 0);
}

}  // namespace
}  // namespace console
