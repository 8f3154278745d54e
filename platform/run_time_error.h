#pragma once
// The one exception of the system: a failed file or device operation, or a
// program error, carrying the run-time error code the error traps test.
#include <string>

namespace platform {

enum RunTimeCode : int {
  kOverflow = 6,
  kOutOfMemory = 7,
  kSubscriptOutOfRange = 9,
  kInternalError = 51,       // broken invariant of our own; ends the program like a program error
  kDeviceFault = 25,         // printer
  kOutOfPaper = 27,          // printer
  kBadFileNumber = 52,
  kFileNotFound = 53,
  kBadFileMode = 54,
  kFileAlreadyOpen = 55,
  kDeviceIoError = 57,
  // Not one of the run time's: a file longer than any file of its kind can
  // be, refused by its length before it is read.
  kFileTooLarge = 60,
  kDiskFull = 61,
  kInputPastEnd = 62,
  kBadFileName = 64,
  kTooManyFiles = 67,
  kDeviceUnavailable = 68,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kDiskMediaError = 72,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

// The file and device errors, as the run time numbers them; every code below
// them is a program error.
inline constexpr int kFirstFileErrorCode = 50;
inline constexpr int kLastFileErrorCode = 255;

struct RunTimeError {
  int code = 0;
  std::string detail;  // the host's own words (file name, strerror), for the report of a program error

  // Codes below 50, and the internal error among the file codes, are program
  // errors: they end the program.
  bool IsProgramError() const { return code < kFirstFileErrorCode || code == kInternalError; }
};

// The system's standard wording of a code, as the report of a program error shows it.
std::string RunTimeErrorText(int code);

[[noreturn]] void ThrowRunTimeError(int code, std::string detail = {});

}  // namespace platform
