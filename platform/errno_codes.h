#pragma once
// The one table from host errno values to run-time error codes.
namespace platform {

// Maps errno after a failed file operation. `directoryMissing` is true when
// ENOENT came from a directory on the way rather than the file itself.
int RunTimeCodeFromErrno(int err, bool directoryMissing = false);

}  // namespace platform
