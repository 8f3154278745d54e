/*
 * Advises the kernel to let go of a regular file's cached pages; the advice is a hint, and its
 * result is ignored.
 */
#include "platform/cached_pages.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

void DropCachedPages(const std::string& hostPath) noexcept {
  // O_NONBLOCK keeps a FIFO from blocking the open before fstat can rule it out.
  const int fd = ::open(hostPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
#ifdef POSIX_FADV_DONTNEED
    (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
#endif
  }
  ::close(fd);
}

}  // namespace platform
