/*
 * Drives RunStep, RunRetrying and RunProgram with traps whose answers are fixed, and checks what
 * each failure leaves behind: the flag, the outcome, the step number and depth, and the exit
 * status. Under RunProgram an ending unwinds and comes back as a status, so those cases run in
 * this process. The death tests let a child process really exit and read the order of events from
 * standard error, where RestoreReportingDevice tells the state of the screen.
 */
#include "console/error_trap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <new>
#include <stdexcept>

#include "console/frame.h"
#include "tests/testkit/test_console.h"
#include "platform/files.h"
#include "tests/testkit/temp_dir.h"

namespace console {
namespace {

using testkit::TestConsole;
using testkit::MakeTestConsole;

struct SeenError { int code, step; };

// A trap that records what reached it and answers as told.
TrapTable RecordingTrap(std::vector<SeenError>& seen, TrapAction answer) {
  // The vector is captured by reference, so it must outlive the console that holds this trap; the
  // tests declare it before the console.
  return [&seen, answer](Console&, const platform::RunTimeError& e, int step) {
    seen.push_back({e.code, step});
    return answer;
  };
}

TEST(RunStep, AStepAbandonedOnAMissingFileKeepsItsFlagAndTheCallerGoesOn) {
  testkit::TempDir dir;
  std::vector<SeenError> seen;
  TestConsole t = MakeTestConsole({}, RecordingTrap(seen, TrapAction::kAbandon));
  // Starts false, so finding it true afterwards shows that RunStep set it on entry and the throw
  // skipped the clearing.
  bool formFailed = false;
  bool afterRead = false;
  const StepOutcome completed = RunStep(*t, formFailed, 1, [&] {
    platform::ReadWholeFile(dir / "FORM.DBD");
    afterRead = true;
  });
  EXPECT_FALSE(completed);
  EXPECT_TRUE(formFailed);
  EXPECT_FALSE(afterRead);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].code, 53);
  EXPECT_EQ(seen[0].step, 1);
  EXPECT_EQ(t->currentStep, 0);

  bool ok = true;
  EXPECT_TRUE(RunStep(*t, ok, 2, [] {}));
  EXPECT_FALSE(ok);
}

TEST(RunStep, ASubStepFailureAbandonsOnlyTheSubStep) {
  std::vector<SeenError> seen;
  TestConsole t = MakeTestConsole({}, RecordingTrap(seen, TrapAction::kAbandon));
  bool outerFailed = false, innerFailed = false;
  std::vector<std::string> trace;
  RunStep(*t, outerFailed, 3, [&] {
    trace.push_back("outer starts");
    // The trap is told the inner number 0; leaving the inner scope puts 3 back before the outer
    // body goes on.
    RunStep(*t, innerFailed, 0, [&] {
      trace.push_back("inner starts");
      platform::ThrowRunTimeError(platform::kDiskFull);
    });
    trace.push_back("outer goes on in step " + std::to_string(t->currentStep));
  });
  EXPECT_EQ(trace, (std::vector<std::string>{"outer starts", "inner starts", "outer goes on in step 3"}));
  EXPECT_TRUE(innerFailed);
  EXPECT_FALSE(outerFailed);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].step, 0);
  EXPECT_EQ(t->stepDepth, 0);
}

void ThirdLevel() { AbandonStep(); }
void SecondLevel() { ThirdLevel(); }
void FirstLevel() { SecondLevel(); }

TEST(RunStep, AbandonStepLeavesTheInnermostStepFromAnyDepth) {
  std::vector<SeenError> seen;
  // The trap itself may leave the step, after its message.
  TestConsole t = MakeTestConsole({}, [&](Console& c, const platform::RunTimeError& e, int step) -> TrapAction {
    seen.push_back({e.code, step});
    ShowMessageWithPause(c, "There is an Incorrect Filename!", 4, 7);
    // The trap leaves by exception here instead of returning an action. RunStep asks it through
    // AskTrapInStep, which catches that and counts it as kAbandon, so the exception stays with the
    // failed inner step and does not reach the outer one.
    AbandonStep();
  });
  bool failed = false;
  EXPECT_FALSE(RunStep(*t, failed, 0, [] { FirstLevel(); }));
  EXPECT_TRUE(failed);
  // AbandonStep raises no run-time error, so the trap is not asked.
  EXPECT_TRUE(seen.empty());

  bool outerFailed = false;
  bool outerWentOn = false;
  RunStep(*t, outerFailed, 0, [&] {
    RunStep(*t, failed, 4, [] { platform::ThrowRunTimeError(platform::kBadFileName); });
    outerWentOn = true;
  });
  EXPECT_TRUE(failed);
  EXPECT_TRUE(outerWentOn);
  EXPECT_FALSE(outerFailed);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].code, 64);
  EXPECT_EQ(t.device->waits, 1);
}

TEST(RunStep, ARetryAnswerOutsideAnOutputOperationAbandons) {
  std::vector<SeenError> seen;
  TestConsole t = MakeTestConsole({}, RecordingTrap(seen, TrapAction::kRetry));
  bool failed = false;
  int runs = 0;
  EXPECT_FALSE(RunStep(*t, failed, 0, [&] {
    ++runs;
    platform::ThrowRunTimeError(platform::kDeviceIoError);
  }));
  // RunStep treats kRetry like kAbandon, so the body is not run a second time.
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(failed);
}

[[noreturn]] void Raise(int code, std::string detail = {}) { platform::ThrowRunTimeError(code, std::move(detail)); }

// What a step hands back for each way it can end: the outcome its caller
// words the failure from, or, where the step does not return, the end of
// the program (status 3).
TEST(RunStep, HandsBackWhatItTrapped) {
  struct Case {
    const char* name;
    TrapAction answer;
    std::function<void(Console&)> body;
    bool returns;  // the step returns to its caller
    bool completed;
    int code;  // of the error handed back; 0: none
    std::string detail;
    // How often the trap is asked: once even for code 6, whose answer is then overruled, but not
    // at all for AbandonStep or a logic_error, which RunStep does not turn into a run-time error.
    std::size_t trapCalls;
  };
  const Case cases[] = {
      {"completed", TrapAction::kAbandon, [](Console&) {}, true, true, 0, "", 0},
      {"a file error abandoned", TrapAction::kAbandon, [](Console&) { Raise(53, "A.BPV: no such file"); }, true,
       false, 53, "A.BPV: no such file", 1},
      {"no words from the host", TrapAction::kAbandon, [](Console&) { Raise(61); }, true, false, 61, "error 61", 1},
      {"a retry answer outside an output operation", TrapAction::kRetry, [](Console&) { Raise(57); }, true, false,
       57, "error 57", 1},
      {"a retried output that the trap abandons", TrapAction::kAbandon,
       [](Console& c) { RunRetrying(c, [] { Raise(27, "LPT1"); }); }, true, false, 27, "LPT1", 1},
      {"left by AbandonStep alone", TrapAction::kAbandon, [](Console&) { AbandonStep(); }, true, false, 0, "", 0},
      {"a file error the trap ends the program for", TrapAction::kEndProgram, [](Console&) { Raise(61); }, false,
       false, 0, "", 1},
      {"a program error, whatever the trap says", TrapAction::kAbandon, [](Console&) { Raise(6); }, false, false, 0,
       "", 1},
      {"out of memory", TrapAction::kAbandon, [](Console&) { throw std::bad_alloc(); }, false, false, 0, "", 1},
      {"an unexpected exception", TrapAction::kAbandon, [](Console&) { throw std::logic_error("index past table"); },
       false, false, 0, "", 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<SeenError> seen;
    TestConsole t = MakeTestConsole({}, RecordingTrap(seen, k.answer), /*batch=*/true);
    // A value no case expects, so an outcome that was not assigned would show up.
    StepOutcome outcome = StepOutcome::Abandoned(platform::RunTimeError{platform::kInternalError, "not run"});
    bool returned = false;
    // RunProgram catches the ending, so a step that ends the program skips the line setting
    // returned and kExitProgramError arrives here as an ordinary return value.
    const int status = RunProgram(*t, [&] {
      outcome = RunStep(*t, 2, [&] { k.body(*t); });
      returned = true;
      return kExitCompleted;
    });
    EXPECT_EQ(returned, k.returns);
    // An abandoned step does not by itself fail the run, so the job's own status comes back.
    EXPECT_EQ(status, k.returns ? kExitCompleted : kExitProgramError);
    ASSERT_EQ(seen.size(), k.trapCalls);
    for (const SeenError& e : seen) EXPECT_EQ(e.step, 2);
    EXPECT_EQ(t->currentStep, 0);
    EXPECT_EQ(t->stepDepth, 0);
    if (!k.returns) continue;
    EXPECT_EQ(static_cast<bool>(outcome), k.completed);
    EXPECT_EQ(outcome.Trapped().has_value(), k.code != 0);
    EXPECT_EQ(outcome.Code(), k.code);
    EXPECT_EQ(outcome.Detail(), k.detail);
  }
}

// Shows in the report on standard error that the terminal was given back,
// and what the screen held by then.
class RestoreReportingDevice : public testkit::TestDevice {
 public:
  // Keeps only a pointer, so the presented screen must still exist when Restore reads it.
  void Present(const platform::ScreenMemory& screen) override { last = &screen; }
  void Restore() override {
    // ConsoleForDeath draws a banner in row 1, so blank text there in colours 7 on 0 means the
    // clearing came before the restore. If nothing was ever presented, the report says NOT
    // cleared.
    const bool cleared = last && last->RowText(1).empty() && last->ForegroundAt(1, 1) == 7 &&
                         last->BackgroundAt(1, 1) == 0;
    std::fprintf(stderr, "terminal restored, screen %s\n", cleared ? "cleared" : "NOT cleared");
  }
  const platform::ScreenMemory* last = nullptr;
};

// Banner and frame are drawn first so that a cleared screen can be told from one never written.
std::unique_ptr<Console> ConsoleForDeath(TrapTable trap) {
  auto c = StartConsole({}, std::move(trap), std::make_unique<RestoreReportingDevice>());
  DrawBanner(*c, "DRAV Test");
  DrawScreenFrame(*c);
  return c;
}

using ErrorTrapDeathTest = ::testing::Test;

TEST_F(ErrorTrapDeathTest, AProgramErrorEndsTheProgramWithTheScreenReset) {
  // The threadsafe style starts the test binary afresh for the child instead of only forking, so
  // this function runs again there up to the statement under test.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Even a table that would abandon cannot keep a program error alive.
  for (TrapAction answer : {TrapAction::kEndProgram, TrapAction::kAbandon}) {
    // There is no RunProgram here, so the ending exits the process itself. The closing $ allows
    // nothing after the report, which also rules out "went on".
    EXPECT_EXIT(
        {
          auto c = ConsoleForDeath([answer](Console&, const platform::RunTimeError&, int) { return answer; });
          RunStep(*c, 0, [] { platform::ThrowRunTimeError(platform::kOverflow); });
          std::fprintf(stderr, "went on\n");
          std::exit(0);
        },
        ::testing::ExitedWithCode(3),
        "terminal restored, screen cleared\ndrav: Overflow\ndrav: ended by a program error, 0 warnings\n$");
  }
}

TEST_F(ErrorTrapDeathTest, ErrorsEscapingTheJobEndTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The report text is spliced into a regular expression, so literal brackets round a detail must
  // be escaped.
  struct Case { const char* name; std::function<int()> job; const char* report; };
  const Case cases[] = {
      {"out of memory", [] () -> int { throw std::bad_alloc(); }, "Out of memory"},
      {"broken invariant", [] () -> int { throw std::logic_error("index past table"); },
       "Internal error \\(index past table\\)"},
      {"file error outside a step", [] () -> int { platform::ThrowRunTimeError(61, "CELLS.DBD"); },
       "Disk full \\(CELLS.DBD\\)"},
      {"abandon outside a step", [] () -> int { AbandonStep(); }, "Internal error"},
  };
  for (const Case& k : cases) {
    EXPECT_EXIT(
        {
          auto c = ConsoleForDeath(AbandonFileErrors);
          std::exit(RunProgram(*c, k.job));
        },
        ::testing::ExitedWithCode(3), std::string("terminal restored, screen cleared\ndrav: ") + k.report)
        << k.name;
  }
}

TEST_F(ErrorTrapDeathTest, OutOfMemoryInsideAStepGoesThroughTheTrap) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // RunStep turns bad_alloc into a run-time error with code 7 before asking, so the trap's line
  // comes ahead of the restore.
  EXPECT_EXIT(
      {
        auto c = ConsoleForDeath([](Console&, const platform::RunTimeError& e, int) {
          std::fprintf(stderr, "trap saw %d\n", e.code);
          return TrapAction::kEndProgram;
        });
        RunStep(*c, 0, [] { throw std::bad_alloc(); });
        std::exit(0);
      },
      ::testing::ExitedWithCode(3), "trap saw 7\nterminal restored, screen cleared\ndrav: Out of memory\ndrav: ended by a program error, 0 warnings\n$");
}

TEST(RunProgram, ReturnsTheJobStatusAndFailsARunThatLostSomething) {
  struct Case { int jobStatus; bool lost; int exit; };
  // A lost output changes only a job status of 0: {0, true} exits with 1, while {2, true} keeps 2.
  for (const Case k : {Case{0, false, 0}, Case{0, true, 1}, Case{2, true, 2}, Case{1, false, 1}}) {
    TestConsole t = MakeTestConsole({}, AbandonFileErrors, /*batch=*/true);
    const int status = RunProgram(*t, [&] {
      t->exitFailure = k.lost;
      return k.jobStatus;
    });
    EXPECT_EQ(status, k.exit);
    EXPECT_EQ(t.device->restores, 1);
  }
}

TEST(AbandonFileErrors, AbandonsFileErrorsAndEndsOnProgramErrors) {
  TestConsole t = MakeTestConsole();
  struct Case { int code; TrapAction action; };
  // The limit of 50 is not the whole rule: 49 ends and 50 abandons, yet 51 ends as well. Codes 25
  // and 27 end too, since this table makes no exception for the printer.
  for (const Case k : {Case{53, TrapAction::kAbandon}, Case{61, TrapAction::kAbandon},
                       Case{76, TrapAction::kAbandon}, Case{6, TrapAction::kEndProgram},
                       Case{7, TrapAction::kEndProgram}, Case{51, TrapAction::kEndProgram},
                       Case{25, TrapAction::kEndProgram}, Case{27, TrapAction::kEndProgram},
                       Case{49, TrapAction::kEndProgram}, Case{50, TrapAction::kAbandon}}) {
    EXPECT_EQ(AbandonFileErrors(*t, platform::RunTimeError{k.code, {}}, 0), k.action) << k.code;
  }
  EXPECT_TRUE(IsPrinterNotReady(25));
  EXPECT_TRUE(IsPrinterNotReady(27));
  EXPECT_FALSE(IsPrinterNotReady(57));
}

}  // namespace
}  // namespace console
