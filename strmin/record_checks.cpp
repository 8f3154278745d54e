/*
 * Turns the fault a record check found into the message for it, adding the reader's condition or
 * the open structure's name where the text needs one.
 */
#include "strmin/record_checks.h"

namespace strmin {

console::Message RecordFaultMessage(RecordFault fault, const stream::StreamReader& r, std::string_view structName) {
  switch (fault) {
    case RecordFault::kNone: break;
    case RecordFault::kReaderFatal: return FatalConditionMessage(r.condition);
    case RecordFault::kOutsideStructure: return RecordOutsideStructureMessage();
    case RecordFault::kWithoutName: return StructureWithoutNameMessage();
    case RecordFault::kNotEnded: return StructureNotEndedMessage(structName);
    case RecordFault::kCutOff: return StructureCutOffMessage(structName);
    case RecordFault::kDataTypeWrong: return DataTypeWrongMessage();
    case RecordFault::kRecordLengthWrong: return RecordLengthWrongMessage();
  }
  // Only kNone breaks out to here and gets a default message.
  return {};
}

}  // namespace strmin
