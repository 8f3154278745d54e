#include "pxf/trap_table.h"

#include <gtest/gtest.h>

namespace pxf {
namespace {

TEST(TrapTable, CodesToMessagesAndEffects) {
  struct Case {
    int code;
    int step;
    TrapMessageKind kind;
    const char* message;
    bool abort;
    bool pathError;
  } cases[] = {
      {52, 0, TrapMessageKind::kWarning, "An Attempt has been made to Access a File that is Not Open!", true, false},
      {53, kStepOpenForReading, TrapMessageKind::kWarning, "SRC\\A.PXF is Missing!", false, false},
      {53, kStepDeleting, TrapMessageKind::kNone, "", false, false},
      {54, 0, TrapMessageKind::kWarning, "An Attempt has been made to Operate on a File in the Wrong Mode!", true, false},
      {55, 0, TrapMessageKind::kWarning, "An Attempt has been made to Open an Already Open File!", true, false},
      {57, 0, TrapMessageKind::kWarning, "There is a Disk Reading Problem!", true, false},
      {61, 0, TrapMessageKind::kWarning, "Disk is Full!", true, false},
      {62, 0, TrapMessageKind::kWarning, "A File has been read Past the End!", true, false},
      {64, 0, TrapMessageKind::kWarning, "There is an Incorrect Filename!", false, false},
      {67, 0, TrapMessageKind::kWarning, "Directory is Full!", true, false},
      {68, 0, TrapMessageKind::kWarning, "There is a Disk Hardware Problem!", true, false},
      {70, 0, TrapMessageKind::kWarning, "There is a Disk Hardware Problem!", true, false},
      {71, 0, TrapMessageKind::kWarning, "There is a Disk Hardware Problem!", true, false},
      {72, 0, TrapMessageKind::kWarning, "There is a Disk Hardware Problem!", true, false},
      {75, 0, TrapMessageKind::kFatalBox, "Path is Incorrect ... Conversion Aborted!", true, true},
      {76, 1, TrapMessageKind::kFatalBox, "Path is Incorrect ... Conversion Aborted!", true, true},
      {58, 0, TrapMessageKind::kWarning, "Unknown Error 58 Detected!!!", false, false},
  };
  for (const Case& c : cases) {
    const TrapDecision d = DecideTrap(c.code, c.step, "SRC\\A.PXF");
    EXPECT_EQ(d.kind, c.kind) << c.code;
    EXPECT_EQ(d.message, c.message) << c.code;
    EXPECT_EQ(d.abort, c.abort) << c.code;
    EXPECT_EQ(d.pathError, c.pathError) << c.code;
    EXPECT_FALSE(d.endProgram) << c.code;
  }
  for (int code : {6, 7, 9, 49, 51}) EXPECT_TRUE(DecideTrap(code, 0, "").endProgram) << code;
}

}  // namespace
}  // namespace pxf
