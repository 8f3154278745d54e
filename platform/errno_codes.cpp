/*
 * Folds many errno values into a few run-time codes through one switch, working from the value
 * passed in and not from the global errno, which a later call may have changed.
 */
#include "platform/errno_codes.h"

#include <cerrno>

#include "platform/run_time_error.h"

namespace platform {

int RunTimeCodeFromErrno(int err, bool directoryMissing) {
  switch (err) {
    // Only ENOENT consults the flag: ENOTDIR already says that a component on the way is no
    // directory.
    case ENOENT: return directoryMissing ? kPathNotFound : kFileNotFound;
    case ENOTDIR: return kPathNotFound;
    case ENOSPC:
    case EFBIG:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return kDiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
      return kPermissionDenied;
    case EIO: return kDeviceIoError;
    case EMFILE:
    case ENFILE:
      return kTooManyFiles;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ:
    case ELOOP:
      return kBadFileName;
    case EEXIST: return 58;  // file already exists
    case EISDIR:
    case EBUSY:
      return kPathFileAccessError;
    case EXDEV: return 74;  // rename across disks
    case EBADF: return kBadFileNumber;
    case ENXIO:
    case ENODEV:
      return kDeviceUnavailable;
    case ENOMEM: return kOutOfMemory;
    // Unlisted values, 0 included, land here, so call this only after a failure.
    default: return kDeviceIoError;
  }
}

}  // namespace platform
