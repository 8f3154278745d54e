/*
 * Pins the exact text and colours of the message FatalConditionMessage builds for four reader
 * conditions, so rewording one means changing this table too.
 */
#include "strmin/messages.h"

#include <gtest/gtest.h>

namespace strmin {
namespace {

TEST(StrminMessages, TheReadersFatalConditionsAreWordedHere) {
  struct Case { stream::FatalCondition condition; const char* text; };
  const Case cases[] = {
      {stream::FatalCondition::kTooManyNulls, "Fatal Error ... Too Many Nulls in CSF!"},
      {stream::FatalCondition::kUnrecognizedRecordType, "Fatal Error ... Unrecognized Record Type!"},
      {stream::FatalCondition::kDataTypeError, "Fatal Error ... Data Type Error!"},
      {stream::FatalCondition::kNone, ""},
  };
  for (const Case& k : cases) {
    const console::Message m = FatalConditionMessage(k.condition);
    EXPECT_EQ(m.text, k.text);
    // Checked for kNone as well: its text is empty, yet its colours must still be 15 on 4.
    EXPECT_EQ(m.foreground, 15);
    EXPECT_EQ(m.background, 4);
  }
}

}  // namespace
}  // namespace strmin
