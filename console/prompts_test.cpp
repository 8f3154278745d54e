/*
 * Puts typed lines into an in-process device, asks a question and checks the answer together with
 * the screen text and cursor it leaves. Table cases each build a new console, because the cursor
 * position and inputEnded would otherwise carry over. A script that runs out stands for the end of
 * input: a first question then takes its default, while a repeated one ends a batch run. That
 * ending leaves the process, so it is checked in a child process.
 */
#include "console/prompts.h"

#include <gtest/gtest.h>

#include "tests/testkit/test_console.h"

namespace console {
namespace {

using testkit::TestConsole;
using testkit::MakeTestConsole;

TEST(AskWithDefault, ShowsTheDefaultAndKeepsItOnAnEmptyAnswer) {
  struct Case { const char* typed; const char* answer; };
  // Blanks alone are trimmed to nothing and so count as Enter; the last case has the blanks and CR
  // of a CR LF answer file cut off.
  const Case cases[] = {
      {"", "C:\\CHIP"}, {"   ", "C:\\CHIP"}, {"  D:\\WORK", "D:\\WORK"}, {"D:\\WORK  \r", "D:\\WORK"},
  };
  for (const Case& k : cases) {
    TestConsole t = MakeTestConsole();
    t->screen.Locate(5, 10);
    t.device->lines = {k.typed};
    EXPECT_EQ(AskWithDefault(*t, "Drawing Directory", "C:\\CHIP"), k.answer) << k.typed;
    // The text has 29 characters, so from column 10 it fills up to column 38, the final blank
    // included.
    EXPECT_EQ(t->screen.RowBytes(5, 10, 38), "Drawing Directory (C:\\CHIP)? ");
    EXPECT_EQ(t->screen.CursorRow(), 6);
    EXPECT_EQ(t->screen.CursorColumn(), 1);
  }
}

TEST(AskPlainLine, WritesThePromptAndGivesTheAnswerWithoutItsBlanks) {
  struct Case { const char* typed; const char* answer; };
  const Case cases[] = {{"", ""}, {"   ", ""}, {"  TOP", "TOP"}, {"TOP  \r", "TOP"}, {" A B ", "A B"}};
  for (const Case& k : cases) {
    TestConsole t = MakeTestConsole();
    t->screen.Locate(5, 10);
    t.device->lines = {k.typed};
    EXPECT_EQ(AskPlainLine(*t, "Cellname"), k.answer) << k.typed;
    EXPECT_EQ(t->screen.RowBytes(5, 10, 19), "Cellname? ");
  }
}

// The question's column 4 is kept for rows 6 and 7; after the accepted answer the cursor goes to
// column 1 of row 8. The screen keeps the typed blank before 3, the answer does not.
TEST(AskWithDefault, AnAnswerWithACommaIsAskedAgain) {
  TestConsole t = MakeTestConsole();
  t->screen.Locate(5, 4);
  t.device->lines = {"1,2", " 3"};
  EXPECT_EQ(AskWithDefault(*t, "Layer", "1"), "3");
  EXPECT_EQ(t->screen.RowText(5), "   Layer (1)? 1,2");
  EXPECT_EQ(t->screen.RowText(6), "   Redo from start");
  EXPECT_EQ(t->screen.RowText(7), "   Layer (1)?  3");
  EXPECT_EQ(t->screen.CursorRow(), 8);
  EXPECT_EQ(t->screen.CursorColumn(), 1);
}

TEST(AskWithDefault, CanKeepTheCursorOnTheAnswersLine) {
  TestConsole t = MakeTestConsole();
  t->screen.Locate(7, 20);
  t.device->lines = {"12"};
  EXPECT_EQ(AskWithDefault(*t, "Pens", "8", /*keepCursorOnLine=*/true), "12");
  EXPECT_EQ(t->screen.CursorRow(), 7);
}

// No lines are given, so the first read already sets inputEnded. Nothing was refused before, so
// BeforeAskingAgain is not called and the defaults stand.
TEST(AskWithDefault, EndedInputGivesEveryDefaultWithoutWaiting) {
  TestConsole t = MakeTestConsole({}, AbandonFileErrors, /*batch=*/true);
  EXPECT_EQ(AskWithDefault(*t, "Stream File", "OUT"), "OUT");
  EXPECT_TRUE(t->inputEnded);
  EXPECT_EQ(AskNumberWithDefault(*t, "Scale", 4), 4);
  EXPECT_FALSE(AskYesNo(*t, "Print Report", "n"));
  EXPECT_TRUE(AskYesNo(*t, "Pause", "y"));
  EXPECT_EQ(t.device->waits, 0);
}

TEST(AskWithDefaultDeathTest, ACommaAnswerAfterWhichInputEndsEndsTheBatchRun) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        TestConsole t = MakeTestConsole({}, AbandonFileErrors, /*batch=*/true);
        t.device->lines = {"A,B"};
        AskWithDefault(*t, "Cell Name", "TOP");
        std::exit(0);
      },
      ::testing::ExitedWithCode(1), "Cell Name");
}

// Ending needs both batch mode and ended input; the first two calls each lack one of them and must
// return.
TEST(AskWithDefaultDeathTest, AskingAgainWithoutAnOperatorEndsTheRun) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TestConsole terminal = MakeTestConsole();
  terminal->inputEnded = true;
  BeforeAskingAgain(*terminal, "Plot File");  // an operator is there to answer
  TestConsole batch = MakeTestConsole({}, AbandonFileErrors, /*batch=*/true);
  BeforeAskingAgain(*batch, "Plot File");     // input has not ended yet
  EXPECT_EXIT(
      {
        batch->inputEnded = true;
        BeforeAskingAgain(*batch, "Plot File");
        std::exit(0);
      },
      ::testing::ExitedWithCode(1), "Plot File");
}

TEST(AskNumberWithDefault, ShowsTheNumberTextAndReadsTheLeadingNumber) {
  struct Case { const char* typed; double value; };
  // Just an empty answer gives the default 4; "X" is an answer without a number and reads as 0.
  const Case cases[] = {{"", 4}, {"2.5", 2.5}, {"X", 0}, {"  -3", -3}, {"7mm", 7}};
  for (const Case& k : cases) {
    TestConsole t = MakeTestConsole();
    t.device->lines = {k.typed};
    EXPECT_DOUBLE_EQ(AskNumberWithDefault(*t, "Distance", 4), k.value) << k.typed;
    EXPECT_EQ(t->screen.RowBytes(1, 1, 15), "Distance ( 4)? ") << k.typed;
  }
  TestConsole t = MakeTestConsole();
  t.device->lines = {""};
  // A negative default shows its sign where 4 shows a blank.
  EXPECT_DOUBLE_EQ(AskNumberWithDefault(*t, "Offset", -1.5), -1.5);
  EXPECT_EQ(t->screen.RowText(1), "Offset (-1.5)?");
}

TEST(AskYesNo, OnlyASingleYIsYes) {
  struct Case { const char* typed; const char* defaultText; bool yes; };
  // "yes" with default "y" is still no, since a typed answer replaces the default and is compared
  // whole.
  const Case cases[] = {
      {"", "n", false}, {"y", "n", true}, {"Y", "n", true}, {"Yes", "n", false},
      {"yes", "y", false}, {"", "y", true}, {"n", "y", false}, {"  y", "n", true},
  };
  for (const Case& k : cases) {
    TestConsole t = MakeTestConsole();
    t.device->lines = {k.typed};
    EXPECT_EQ(AskYesNo(*t, "Continue (y or n)", k.defaultText), k.yes) << k.typed << "/" << k.defaultText;
  }
}

TEST(ReadAnswerLine, ReadsWithoutAQuestion) {
  TestConsole t = MakeTestConsole();
  t.device->lines = {"ABC"};
  EXPECT_EQ(ReadAnswerLine(*t), "ABC");
  // The flag tells a line that was read from the empty text returned at the end of input.
  EXPECT_FALSE(t->inputEnded);
  EXPECT_EQ(ReadAnswerLine(*t), "");
  EXPECT_TRUE(t->inputEnded);
}

}  // namespace
}  // namespace console
