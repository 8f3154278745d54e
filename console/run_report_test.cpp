// What a run tells standard error, and how a signal at a question or a lost
// screen log ends it, over the in-process device.
#include <gtest/gtest.h>

#include "console/frame.h"
#include "console/prompts.h"
#include "tests/testkit/test_console.h"

namespace console {
namespace {

using testkit::MakeTestConsole;
using testkit::SeparatedFrame;
using testkit::TestConsole;
using testkit::TitledFrame;

TEST(RunReport, MessagesReachStandardErrorInBatchOnlyAndAllCountInTheSummary) {
  for (bool batch : {true, false}) {
    SCOPED_TRACE(batch ? "batch" : "terminal");
    TestConsole t = MakeTestConsole(TitledFrame(), AbandonFileErrors, batch);
    const int status = RunProgram(*t, [&] {
      DrawScreenFrame(*t);
      ShowBoxedMessage(*t, "Incorrect Layer!", 4, 7, 20);
      ShowBoxedMessage(*t, "Path is Incorrect!", 15, 4, 20, "CHIP\\: no such directory");
      ReportNotice(*t, "B Full (T= 10,I= 9)");
      SetRunSummary(*t, "2 cells done in CHIP");
      return 0;
    });
    EXPECT_EQ(status, 0);
    std::vector<std::string> expected;
    if (batch) {
      expected = {"Incorrect Layer!", "Path is Incorrect! (CHIP\\: no such directory)", "B Full (T= 10,I= 9)"};
    }
    // The summary comes after the screen is given back, on a terminal too.
    expected.push_back("2 cells done in CHIP, 3 warnings");
    EXPECT_EQ(t.device->reports, expected);
    EXPECT_EQ(t.device->restores, 1);
  }
}

// A name from a hostile file cannot send control sequences to the reader's
// terminal: the text comes out as the log shows it.
TEST(RunReport, ScreenTextReachesStandardErrorAsTheLogShowsIt) {
  TestConsole t = MakeTestConsole({}, AbandonFileErrors, true);
  ShowBoxedMessage(*t, "\x1b[2J\x82T\x07 is Missing!", 4, 7, 18, "dir/\x1b]0;x\x07.PXF");
  ASSERT_EQ(t.device->reports.size(), 1u);
  EXPECT_EQ(t.device->reports[0], "\u2190[2J\u00e9T\u2022 is Missing! (dir/?]0;x?.PXF)");
}

// A message shown once per record of a big file must not flood standard
// error: a run of the same line is written once, then once with its count.
// Every one still counts as a warning.
TEST(RunReport, TheSameNoticeLineAfterLineIsWrittenOnceThenWithItsCount) {
  TestConsole t = MakeTestConsole({}, AbandonFileErrors, true);
  const int status = RunProgram(*t, [&] {
    for (int i = 0; i < 50; ++i) ShowBoxedMessage(*t, "Layer 40 Changed to Layer 32", 0, 7, 20);
    ReportNotice(*t, "Layer 41 Changed to Layer 32");
    ReportNotice(*t, "Layer 41 Changed to Layer 32");
    ReportNotice(*t, "Layer 40 Changed to Layer 32");
    ReportNotice(*t, "Layer 40 Changed to Layer 32");
    ReportNotice(*t, "Layer 40 Changed to Layer 32");
    SetRunSummary(*t, "1 PXF file made");
    return 0;
  });
  EXPECT_EQ(status, 0);
  const std::vector<std::string> expected = {
      "Layer 40 Changed to Layer 32",
      "Layer 40 Changed to Layer 32 (49 more times)",
      "Layer 41 Changed to Layer 32",
      "Layer 41 Changed to Layer 32 (1 more time)",
      "Layer 40 Changed to Layer 32",
      "Layer 40 Changed to Layer 32 (2 more times)",
      "1 PXF file made, 55 warnings",
  };
  EXPECT_EQ(t.device->reports, expected);
}

TEST(RunReport, ASummaryWithoutTheToolsWordsSaysHowTheRunEnded) {
  struct Case { int status; bool lost; const char* line; };
  const Case cases[] = {
      {0, false, "job completed, 1 warning"},
      {1, false, "job ended with an error or an abort, 1 warning"},
      {2, false, "help shown for an incomplete command line, 1 warning"},
      {0, true, "job ended with an error or an abort, 1 warning"},
  };
  for (const Case& k : cases) {
    TestConsole t = MakeTestConsole({}, AbandonFileErrors, true);
    ReportNotice(*t, "Disk is Full!");
    if (k.lost) t.device->logFailure = "Broken pipe";
    EXPECT_EQ(EndConsole(*t, k.status), k.lost ? 1 : k.status);
    EXPECT_EQ(EndConsole(*t, k.status), k.lost ? 1 : k.status);  // said once only
    EXPECT_EQ(t.device->reports.back(), k.line);
    EXPECT_EQ(t.device->reports.size(), k.lost ? 3u : 2u);
  }
}

TEST(RunReport, ASignalAtAQuestionEndsTheRunThroughTheToolsEscEnding) {
  TestConsole t = MakeTestConsole(SeparatedFrame(), AbandonFileErrors, true);
  t.device->lineInterrupted = true;
  bool answered = false;
  int endings = 0;
  t->escEnding = [&](Console& c) {
    ++endings;
    EXPECT_TRUE(c.frame.abortRequested);
    WriteAt(c, 19, 20, 14, 6, "Aborted ... Conversion may be Incomplete!");
    SetRunSummary(c, "aborted");
  };
  const int status = RunProgram(*t, [&] {
    answered = AskYesNo(*t, "Continue", "n");
    return 0;
  });
  EXPECT_EQ(status, 1);
  EXPECT_FALSE(answered);
  EXPECT_EQ(endings, 1);
  EXPECT_EQ(t.device->reports, std::vector<std::string>{"aborted, 0 warnings"});
  ASSERT_FALSE(t.device->snapshots.empty());
  EXPECT_NE(t.device->snapshots.back().find("Aborted ... Conversion may be Incomplete!"), std::string::npos);
}

TEST(RunReport, ALostScreenLogAbortsAsEscWould) {
  TestConsole t = MakeTestConsole(TitledFrame(), AbandonFileErrors, true);
  int units = 0;
  const int status = RunProgram(*t, [&] {
    for (int k = 0; k < 5 && !t->frame.abortRequested; ++k) {
      ++units;
      if (k == 1) t.device->logFailure = "No space left on device";
      WaitAnyKey(*t);
    }
    return 0;
  });
  EXPECT_EQ(units, 2);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(t.device->reports,
            (std::vector<std::string>{
                "the screen log on standard output could not be written (No space left on device)",
                "job ended with an error or an abort, 0 warnings"}));
}

}  // namespace
}  // namespace console
