/*
 * Gives run-time error codes their wording and throws the exception that carries them. The two
 * halves are independent: a throw takes whatever code it is given, and the wording is looked up
 * only when asked for.
 */
#include "platform/run_time_error.h"

#include <utility>

namespace platform {

std::string RunTimeErrorText(int code) {
  // The run time's own wording; the report of a program error shows it.
  switch (code) {
    case 1: return "NEXT without FOR";
    case 2: return "Syntax error";
    case 3: return "RETURN without GOSUB";
    case 4: return "Out of DATA";
    case 5: return "Illegal function call";
    case 6: return "Overflow";
    case 7: return "Out of memory";
    case 8: return "Label not defined";
    case 9: return "Subscript out of range";
    case 10: return "Duplicate definition";
    case 11: return "Division by zero";
    case 12: return "Illegal in direct mode";
    case 13: return "Type mismatch";
    case 14: return "Out of string space";
    case 16: return "String formula too complex";
    case 17: return "Cannot continue";
    case 18: return "Function not defined";
    case 19: return "No RESUME";
    case 20: return "RESUME without error";
    case 24: return "Device timeout";
    case 25: return "Device fault";
    case 26: return "FOR without NEXT";
    // The printer raises this one when a write or open fails with ENOSPC; its other failures
    // become 25.
    case 27: return "Out of paper";
    case 29: return "WHILE without WEND";
    case 30: return "WEND without WHILE";
    case 33: return "Duplicate label";
    case 35: return "Subprogram not defined";
    case 37: return "Argument-count mismatch";
    case 38: return "Array not defined";
    case 40: return "Variable required";
    // File and device codes begin here, at kFirstFileErrorCode; the ones above are program errors.
    case 50: return "FIELD overflow";
    // The exception among the file codes: IsProgramError tests for it by name, so it counts as a
    // program error.
    case 51: return "Internal error";
    case 52: return "Bad file name or number";
    case 53: return "File not found";
    case 54: return "Bad file mode";
    case 55: return "File already open";
    case 56: return "FIELD statement active";
    case 57: return "Device I/O error";
    case 58: return "File already exists";
    case 59: return "Bad record length";
    case 60: return "File too large";
    case 61: return "Disk full";
    case 62: return "Input past end of file";
    case 63: return "Bad record number";
    case 64: return "Bad file name";
    case 67: return "Too many files";
    case 68: return "Device unavailable";
    case 69: return "Communication-buffer overflow";
    case 70: return "Permission denied";
    case 71: return "Disk not ready";
    case 72: return "Disk-media error";
    case 73: return "Advanced feature unavailable";
    case 74: return "Rename across disks";
    case 75: return "Path/File access error";
    case 76: return "Path not found";
    // Gaps in the numbering, such as 15 or 28, and codes out of range, such as 999, end here, so
    // an unknown code still gets a text.
    default: return "Unprintable error";
  }
}

// The detail is taken by value and moved into the exception, so a temporary string is not copied.
// Since the function is declared noreturn, callers need no return after it.
void ThrowRunTimeError(int code, std::string detail) {
  throw RunTimeError{code, std::move(detail)};
}

}  // namespace platform
