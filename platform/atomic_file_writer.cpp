#include "platform/atomic_file_writer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#ifdef __linux__
#include <sys/vfs.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/directory_lock.h"
#include "platform/dos_path.h"
#include "platform/errno_codes.h"
#include "platform/files_internal.h"
#include "platform/ordered_work.h"
#include "platform/run_time_error.h"
#include "platform/threads.h"

namespace platform {
using namespace files_detail;
namespace {

// A file-size limit must show as a full disk (EFBIG), not end the process.
void IgnoreFileSizeSignal() {
  static const bool done = [] {
    std::signal(SIGXFSZ, SIG_IGN);
    return true;
  }();
  (void)done;
}

// Temporary files being written or waiting to be committed, for a signal
// handler that ends the run: fixed slots holding paths that stay put, since
// it may only unlink. Writers on several threads take slots at once, so a
// slot is claimed by exchange; lock-free atomics stay usable in the handler.
constexpr std::size_t kPendingSlots = 1024;
std::atomic<const char*> pendingTemporaries[kPendingSlots] = {};
static_assert(std::atomic<const char*>::is_always_lock_free);

void NotePending(const char* path) {
  for (std::atomic<const char*>& slot : pendingTemporaries) {
    const char* expected = nullptr;
    if (slot.compare_exchange_strong(expected, path)) return;
  }
}

}  // namespace

namespace files_detail {

void ForgetPending(const char* path) {
  for (std::atomic<const char*>& slot : pendingTemporaries) {
    const char* expected = path;
    if (slot.compare_exchange_strong(expected, nullptr)) return;
  }
}

}  // namespace files_detail

namespace {

// The mask is read once: the program never sets one of its own, and reading
// it means setting it twice.
mode_t NewFileMode() {
  static const mode_t mode = [] {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
  }();
  return mode;
}

}  // namespace

void DeleteFile(std::string_view dosPath) {
  const std::string host = ResolveExisting(dosPath);
  const OwnChange change = BeginOwnChange(host);
  const int rc = ::unlink(host.c_str());
  const int err = errno;
  EndOwnChange(change, false);
  if (rc != 0) ThrowErrno(err, host);
}

namespace files_detail {

std::optional<std::string> ResolveIfPresent(std::string_view dosPath) {
  try {
    return ResolveExisting(dosPath);
  } catch (const RunTimeError& e) {
    if (e.code == kFileNotFound || e.code == kPathNotFound) return std::nullopt;
    throw;
  }
}

}  // namespace files_detail

void DeleteFileIfPresent(std::string_view dosPath) {
  std::optional<std::string> found = ResolveIfPresent(dosPath);
  if (!found) return;
  std::string host = std::move(*found);
  const OwnChange change = BeginOwnChange(host);
  const int rc = ::unlink(host.c_str());
  const int err = errno;
  EndOwnChange(change, false);
  if (rc != 0 && err != ENOENT) ThrowErrno(err, host);
}

namespace {

// A file that is to be replaced must be a plain file we may write: replacing
// a symbolic link would write through it to wherever it points (or swap the
// link for a file), and a FIFO or device is no file of the drawing's. Without
// a write permission bit a file is read-only for root as well.
// Returns the mode the replacement takes: the old file's, or a new file's.
mode_t CheckReplaceable(const std::string& target) {
  struct stat st {};
  if (::lstat(target.c_str(), &st) != 0) return NewFileMode();  // a new file
  if (S_ISLNK(st.st_mode)) ThrowRunTimeError(kPathFileAccessError, target + ": a symbolic link is not replaced");
  if (!S_ISREG(st.st_mode)) ThrowRunTimeError(kPathFileAccessError, target + ": not a regular file");
  if ((st.st_mode & 0222) == 0) ThrowErrno(EACCES, target);
  if (::access(target.c_str(), W_OK) != 0) ThrowErrno(errno, target);
  return st.st_mode & 07777;
}

}  // namespace

void CheckReplaceable(std::string_view dosPath) { CheckReplaceable(ResolveForCreate(dosPath)); }

AtomicFileWriter::AtomicFileWriter(std::string_view dosPath) {
  IgnoreFileSizeSignal();
  target_ = ResolveForCreate(dosPath);
  const mode_t mode = CheckReplaceable(target_);
  // The temporary name starts with ".~" so it can never be a DOS name that a
  // tool looks for, and the same directory keeps the rename atomic.
  std::string pattern = DirectoryOf(target_) + "/" + std::string(kTemporaryPrefix) + BaseOf(target_) + ".XXXXXX";
  temporary_ = std::make_unique<char[]>(pattern.size() + 1);
  std::memcpy(temporary_.get(), pattern.c_str(), pattern.size() + 1);
  // Each change to the directory is taken into its name index at once, so
  // that a run holding many temporaries does not read the directory anew for
  // every file it creates.
  OwnChange created = BeginOwnChange(pattern);
  fd_ = ::mkostemp(temporary_.get(), O_CLOEXEC);
  if (fd_ < 0) {
    const int err = errno;
    temporary_.reset();
    EndOwnChange(created, false);
    ThrowErrno(err, target_, err == ENOENT);
  }
  created.name = BaseOf(temporary_.get());
  EndOwnChange(created, true);
  NotePending(temporary_.get());
  // Held while it is open, so that a run putting the directory in order
  // knows it for a live run's and leaves it.
  (void)::flock(fd_, LOCK_EX | LOCK_NB);
  if (::fchmod(fd_, mode) != 0) {
    // A mode the file system refuses is no reason to lose the data.
  }
}

AtomicFileWriter::~AtomicFileWriter() {
  if (!done_) Abandon();
}

void AtomicFileWriter::Write(std::string_view bytes) {
  if (done_) ThrowRunTimeError(kBadFileNumber, target_ + ": written after it was closed");
  written_ += static_cast<std::int64_t>(bytes.size());
  // The buffer is made on the first write: a writer given its whole content
  // at once (and every one a commit holds) never needs it.
  if (buffer_.capacity() < kBlock * 4) buffer_.reserve(kBlock * 4);
  // Large pieces go straight out rather than through a copy.
  if (buffer_.size() + bytes.size() >= kBlock * 4) {
    Flush();
    if (bytes.size() >= kBlock * 4) {
      WriteOut(bytes);
      return;
    }
  }
  buffer_.append(bytes);
}

void AtomicFileWriter::WriteOut(std::string_view bytes) {
  std::size_t offset = 0;
  while (offset < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + offset, bytes.size() - offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      Abandon();
      ThrowErrno(err, target_);
    }
    offset += static_cast<std::size_t>(n);
  }
  sent_ += static_cast<std::int64_t>(bytes.size());
#ifdef SYNC_FILE_RANGE_WRITE
  // A large file's write-back starts while it is still being written, as a
  // commit's files do once staged, so the wait at the end finds it done.
  constexpr std::int64_t kWriteBackPiece = 8 << 20;
  if (sent_ - writeBackFrom_ >= kWriteBackPiece) {
    (void)::sync_file_range(fd_, writeBackFrom_, sent_ - writeBackFrom_, SYNC_FILE_RANGE_WRITE);
    writeBackFrom_ = sent_;
  }
#endif
}

void AtomicFileWriter::Flush() {
  WriteOut(buffer_);
  buffer_.clear();
}

void AtomicFileWriter::Finish(bool durable) {
  if (done_ || finished_) ThrowRunTimeError(kBadFileNumber, target_ + ": committed after it was closed");
  Flush();
  if (durable) {
    if (::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) {
      const int err = errno;
      Abandon();
      ThrowErrno(err, target_);
    }
  } else if (sent_ >= kSmallFileBytes) {
#ifdef SYNC_FILE_RANGE_WRITE
    // Start the write-back now, so that the wait for it at the commit of the
    // whole group finds most of it done. A small file's is started by the
    // commit, with all the others', in one batch.
    (void)::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
  }
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) {
    const int err = errno;
    Abandon();
    ThrowErrno(err, target_);
  }
  finished_ = true;
}

void AtomicFileWriter::PutInPlace(bool keepIndex) {
  OwnChange renamed;
  if (keepIndex) renamed = BeginOwnChange(target_);
  if (::rename(temporary_.get(), target_.c_str()) != 0) {
    const int err = errno;
    if (keepIndex) EndOwnChange(renamed, false);
    Abandon();
    ThrowErrno(err, target_);
  }
  if (keepIndex) EndOwnChange(renamed, true);
  done_ = true;
  ForgetPending(temporary_.get());
}

namespace {

// An old version this large costs tens of milliseconds to free (its cached
// pages, its blocks); a child process lets go of it instead.
constexpr std::int64_t kReleasedElsewhereBytes = std::int64_t{16} << 20;

}  // namespace

namespace files_detail {

// Closes `fds`, the last references to replaced files, by handing them to a
// process of its own that lets go of them and ends (a few processes side by
// side, for many files), so that the run does not wait for the files'
// freeing; the new versions are in place already, and nothing of the old
// ones is seen again. Returns once that process
// holds no other file of the run's (a lock must not outlive the run), and
// once this one's references are gone, so that the other's are the last.
// Where no process can be made the files are closed here. The child of a
// threaded process makes only calls that are safe there; it is a
// grandchild, so that nothing has to wait for it.
void ReleaseInOtherProcess(const int* fds, std::size_t count) {
  constexpr std::size_t kReleasingProcesses = 8, kFilesAProcess = 16;
  const auto closeHere = [&] {
    for (std::size_t k = 0; k < count; ++k) ::close(fds[k]);
  };
  if (count == 0) return;
  rlimit files{};
  const unsigned most = ::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY
                            ? static_cast<unsigned>(std::min<rlim_t>(files.rlim_cur, 1 << 20))
                            : 1u << 16;
  int held[2], go[2];
  if (::pipe2(held, O_CLOEXEC) != 0) {
    closeHere();
    return;
  }
  if (::pipe2(go, O_CLOEXEC) != 0) {
    ::close(held[0]);
    ::close(held[1]);
    closeHere();
    return;
  }
  // What the child keeps, in order, made before the fork: no memory is
  // taken there.
  std::vector<int> keep;
  try {
    keep.assign(fds, fds + count);
    keep.push_back(held[1]);
    keep.push_back(go[0]);
    keep.push_back(go[1]);
  } catch (const std::bad_alloc&) {
    for (const int f : held) ::close(f);
    for (const int f : go) ::close(f);
    closeHere();
    return;
  }
  std::sort(keep.begin(), keep.end());
  const pid_t child = ::fork();
  if (child == 0) {
    sigset_t all;
    sigfillset(&all);
    ::sigprocmask(SIG_BLOCK, &all, nullptr);  // no handler of the run's runs here
    const auto closeFrom = [&](unsigned from, unsigned to) {
      if (from > to) return;
      if (::close_range(from, to, 0) != 0) {
        for (unsigned f = from; f <= to && f < most; ++f) ::close(static_cast<int>(f));
      }
    };
    unsigned from = 0;
    for (const int k : keep) {
      if (static_cast<unsigned>(k) > from) closeFrom(from, static_cast<unsigned>(k) - 1);
      from = static_cast<unsigned>(k) + 1;
    }
    closeFrom(from, ~0u);
    // Several grandchildren free a share each at once: freeing is mostly a
    // wait for the disk. Each keeps only its share, and frees it once this
    // process and the run have let go of theirs (its copy of go[1] gone,
    // this one's goes as it ends); a share whose grandchild could not be
    // made goes with this process.
    const std::size_t shares = std::min<std::size_t>(kReleasingProcesses, (count + kFilesAProcess - 1) / kFilesAProcess);
    for (std::size_t share = 0; share < shares; ++share) {
      if (::_Fork() != 0) continue;
      ::close(held[1]);
      for (std::size_t k = 0; k < count; ++k)
        if (k % shares != share) ::close(fds[k]);
      ::close(go[1]);  // after the others: each grandchild's share is its own once `go` ends
      char byte = 0;
      while (::read(go[0], &byte, 1) < 0 && errno == EINTR) {
      }
      for (std::size_t k = share; k < count; k += shares) ::close(fds[k]);  // the last references: freed here
      ::_exit(0);
    }
    // This one lets go of its references before it ends, and its end closes
    // its writing end of `go`, so that a grandchild's is the last, never
    // the one of the process waited for.
    for (std::size_t k = 0; k < count; ++k) ::close(fds[k]);
    ::_exit(0);
  }
  closeHere();
  ::close(go[1]);  // the other may let go of them now
  ::close(go[0]);
  ::close(held[1]);
  if (child > 0) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    char byte = 0;
    while (::read(held[0], &byte, 1) < 0 && errno == EINTR) {
    }
  }
  ::close(held[0]);
}

}  // namespace files_detail

void AtomicFileWriter::Commit() {
  // Where one journal commit carries every change (ext4, XFS), the file's
  // data is only waited for here, and the directory's fsync after the rename
  // makes the data, the file and its new name durable with one flush;
  // elsewhere the file gets its own fsync first.
  if (!done_ && !finished_ && DurabilityOf(temporary_.get()) == Durability::kOneJournalCommit) {
    Flush();
    if (const int err = WaitForWriteBack(fd_, true); err != 0) {
      Abandon();
      ThrowErrno(err, target_);
    }
    Finish(false);
  } else {
    Finish(true);
  }
  // The old version is let go of beside the directory's sync rather than in
  // the rename: freeing a large file's cached pages and blocks is most of
  // what replacing it costs.
  const int oldVersion = ::open(target_.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  try {
    PutInPlace();
  } catch (...) {
    if (oldVersion >= 0) ::close(oldVersion);
    throw;
  }
  // The old version is let go of beside the directory's sync; if no thread
  // began that, it is let go of here. A large one is held until the sync is
  // done (its freeing would join the journal commit the sync waits for), and
  // then goes to a process of its own, which lets go of it while this one
  // ends.
  struct stat old {};
  if (oldVersion >= 0 && ::fstat(oldVersion, &old) == 0 && old.st_nlink == 0 &&
      old.st_size >= kReleasedElsewhereBytes) {
    SyncDirectory(DirectoryOf(target_));
    ReleaseInOtherProcess(&oldVersion, 1);
    return;
  }
  std::optional<OrderedWork<bool>> release;
  if (oldVersion >= 0) {
    release.emplace(1, 2, 1, [oldVersion](std::size_t, std::size_t) { return ::close(oldVersion) == 0; });
  }
  const auto letGo = [&] {
    if (release && !release->Take(0)) ::close(oldVersion);
  };
  try {
    SyncDirectory(DirectoryOf(target_));
  } catch (...) {
    letGo();
    throw;
  }
  letGo();
}

void AtomicFileWriter::Abandon() {
  if (done_) return;
  done_ = true;
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (temporary_) {
    const OwnChange removed = BeginOwnChange(temporary_.get());
    ::unlink(temporary_.get());
    EndOwnChange(removed, false);
    ForgetPending(temporary_.get());
  }
  buffer_.clear();
}

void SyncDirectory(const std::string& hostDir) {
  // A rename survives a crash only once its directory is synced.
  const int dir = ::open(hostDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    (void)::fsync(dir);
    ::close(dir);
  }
}

void RemovePendingTemporaries() {
  for (std::atomic<const char*>& slot : pendingTemporaries) {
    if (const char* path = slot.exchange(nullptr)) ::unlink(path);
  }
}

void ReplaceFile(std::string_view dosPath, std::string_view bytes) {
  AtomicFileWriter writer(dosPath);
  // The whole content is at hand: one write, without a copy through the buffer.
  writer.written_ += static_cast<std::int64_t>(bytes.size());
  writer.WriteOut(bytes);
  writer.Commit();
}

namespace files_detail {

namespace {

#ifdef __linux__
constexpr long kExt4 = 0xEF53;

// Whether the ext4 file system holding `path` runs without a journal: its
// own word in /sys/fs/ext4/DEVICE/journal_task. Where that cannot be read,
// a journal is taken, as ext4 keeps one unless made without.
bool Ext4WithoutJournal(const char* path) {
  struct stat st {};
  if (::stat(path, &st) != 0) return false;
  const std::string device =
      "/sys/dev/block/" + std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev));
  char link[512];
  const ssize_t n = ::readlink(device.c_str(), link, sizeof link - 1);
  if (n <= 0) return false;
  const std::string_view target(link, static_cast<std::size_t>(n));
  const std::string_view name = target.substr(target.rfind('/') + 1);
  const std::string task = "/sys/fs/ext4/" + std::string(name) + "/journal_task";
  const int fd = ::open(task.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char word[32];
  const ssize_t got = ::read(fd, word, sizeof word);
  ::close(fd);
  return got > 0 && std::string_view(word, static_cast<std::size_t>(got)).starts_with("<none>");
}
#endif

}  // namespace

Durability DurabilityOf(const char* path) {
#ifdef __linux__
  struct statfs fs {};
  if (::statfs(path, &fs) != 0) return Durability::kEachFile;
  constexpr long kXfs = 0x58465342;
  constexpr long kTmpfs = 0x01021994;  // nothing to make durable
  if (fs.f_type == kExt4) {
    return Ext4WithoutJournal(path) ? Durability::kOneFileSystemSync : Durability::kOneJournalCommit;
  }
  return fs.f_type == kXfs || fs.f_type == kTmpfs ? Durability::kOneJournalCommit : Durability::kEachFile;
#else
  (void)path;
  return Durability::kEachFile;
#endif
}

// Waits until the file's data has been written; with `dataOnly` false (or
// where that wait cannot be had) its own fsync makes it durable.
int WaitForWriteBack(int fd, bool dataOnly) {
#ifdef SYNC_FILE_RANGE_WRITE
  if (dataOnly) {
    if (::sync_file_range(fd, 0, 0,
                          SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER) == 0) {
      return 0;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ESPIPE) return errno;
  }
#else
  (void)dataOnly;
#endif
  if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) return errno;
  return 0;
}

}  // namespace files_detail

}  // namespace platform
