#include "platform/file_commit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/directory_lock.h"
#include "platform/dos_path.h"
#include "platform/errno_codes.h"
#include "platform/files_internal.h"
#include "platform/run_time_error.h"
#include "platform/threads.h"

namespace platform {
using namespace files_detail;

struct FileCommit::Staged {
  std::unique_ptr<AtomicFileWriter> writer;  // empty for a deletion
  std::string deletion;                      // host path of a file to delete
  int tag = 0;
};

FileCommit::FileCommit() = default;
FileCommit::~FileCommit() { Discard(); }

void FileCommit::Stage(std::string_view dosPath, std::string_view bytes, int tag) {
  Stage(Prepare(dosPath, bytes), tag);
}

PreparedFile FileCommit::Prepare(std::string_view dosPath, std::string_view bytes) {
  PreparedFile file;
  file.writer_ = std::make_unique<AtomicFileWriter>(dosPath);
  file.writer_->written_ += static_cast<std::int64_t>(bytes.size());
  file.writer_->WriteOut(bytes);
  file.writer_->Finish(false);
  return file;
}

PreparedFile FileCommit::PrepareWritingBack(std::string_view dosPath, std::string_view bytes) {
  PreparedFile file;
  file.writer_ = std::make_unique<AtomicFileWriter>(dosPath);
  file.writer_->written_ += static_cast<std::int64_t>(bytes.size());
  file.writer_->WriteOut(bytes);
#ifdef SYNC_FILE_RANGE_WRITE
  // A failure shows in the commit's wait.
  (void)::sync_file_range(file.writer_->fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
  file.writer_->Finish(false);
  return file;
}

void FileCommit::Stage(PreparedFile file, int tag) {
  if (file) staged_.push_back({std::move(file.writer_), {}, tag});
}

void FileCommit::StageDelete(std::string_view dosPath, int tag) {
  std::optional<std::string> found = ResolveIfPresent(dosPath);
  if (!found) return;
  std::string host = std::move(*found);
  staged_.push_back({nullptr, std::move(host), tag});
}

namespace {

// The old versions the renames and deletions of a commit let go of: each is
// held from before its rename, so that the rename does not free it, and
// all are let go of once the renames and the directories' syncs are done,
// by a process of their own that frees them while the run ends. Freeing
// the cached pages and blocks of a replaced file is most of what replacing
// it costs, and much of it a wait for the disk (where the file system
// discards freed blocks at once), which the directories' syncs would share.
// A few are let go of here; so many that the descriptors would run short
// go to such a process a batch at a time.
class OldVersions {
 public:
  OldVersions() { held_.reserve(kMostHeld); }
  OldVersions(const OldVersions&) = delete;
  OldVersions& operator=(const OldVersions&) = delete;
  ~OldVersions() { Release(); }

  // Before the rename or deletion that lets go of hostPath: the descriptor
  // that keeps its old version, or -1.
  int Hold(const std::string& hostPath) { return ::open(hostPath.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC); }

  // After the rename or deletion (done or failed): the old version is let go of.
  void LetGo(int fd) {
    if (fd < 0) return;
    held_.push_back(fd);
    if (held_.size() >= kMostHeld) Release();
  }

  // Every old version held let go of.
  void Release() {
    if (held_.size() >= kHandedOverFrom) {
      ReleaseInOtherProcess(held_.data(), held_.size());
    } else {
      for (const int fd : held_) ::close(fd);
    }
    held_.clear();
  }

 private:
  static constexpr std::size_t kMostHeld = 256;  // well within the open-file limit
  // Fewer are let go of here: a process costs about as much.
  static constexpr std::size_t kHandedOverFrom = 8;
  std::vector<int> held_;
};

}  // namespace

namespace {

constexpr std::string_view kRecordStart{"DRAV commit 1\0", 14};
constexpr std::string_view kRecordEnd{"end\0", 4};

// The record's bytes: fields end in a NUL, which no file name holds.
void AddField(std::string& record, std::string_view field) {
  record.append(field);
  record.push_back('\0');
}

int WriteAll(int fd, std::string_view bytes) {
  std::size_t offset = 0;
  while (offset < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + offset, bytes.size() - offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    offset += static_cast<std::size_t>(n);
  }
  return 0;
}

// Starts the file's write-back without waiting for it; a failure shows in
// the wait that follows.
void StartWriteBack(int fd) {
#ifdef SYNC_FILE_RANGE_WRITE
  (void)::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#else
  (void)fd;
#endif
}

int SyncFile(int fd) { return ::fsync(fd) != 0 && errno != EINVAL && errno != EROFS ? errno : 0; }
int SyncFileSystem(int fd) { return ::syncfs(fd) != 0 && errno != EROFS ? errno : 0; }

void RemoveRecord(const std::string& path) {
  const OwnChange change = BeginOwnChange(path);
  ::unlink(path.c_str());
  EndOwnChange(change, false);
}

}  // namespace

// What one Commit learns on its way through its three steps.
struct FileCommit::Progress {
  std::optional<RunTimeError> first;  // thrown at the end
  // How every file of the commit is made durable: one way for all of them
  // where they lie on one file system that has one, else each file alone.
  Durability durability = Durability::kOneJournalCommit;
  int last = -1;  // the last staged file whose data is written
  struct Record {
    std::string dir;
    std::string path;
    std::string bytes;
    int changes = 0;
    bool written = false;
  };
  std::vector<Record> records;
};

void FileCommit::Fail(Progress& p, const RunTimeError& e, int tag) {
  failedTags_.push_back(tag);
  if (!p.first) p.first = e;
}

void FileCommit::FailErrno(Progress& p, int err, const std::string& path, int tag) {
  Fail(p, ErrnoError(err, path), tag);
}

void FileCommit::DropFailed() {
  for (Staged& s : staged_) {
    if (std::find(failedTags_.begin(), failedTags_.end(), s.tag) == failedTags_.end()) continue;
    if (s.writer) s.writer->Abandon();
    s.writer.reset();
    s.deletion.clear();
  }
}

std::string FileCommit::FolderOf(const Staged& s) {
  return s.writer ? DirectoryOf(s.writer->target_) : s.deletion.empty() ? std::string() : DirectoryOf(s.deletion);
}

void FileCommit::Commit() {
  failedTags_.clear();
  Progress p;
  WaitForData(p);
  if (!WriteRecords(p)) {
    if (p.first) throw *p.first;
    return;
  }
  PutStagedInPlace(p);
  if (p.first) throw *p.first;
}

void FileCommit::WaitForData(Progress& p) {
  // Every new file is durable before any is renamed into place. First the
  // wait for the write-back started when each was staged; then, where one
  // journal commit carries the metadata of every file (ext4, XFS), a single
  // fsync makes them all durable with one flush of the disk's cache; where
  // no journal keeps them but a sync of the whole file system does (ext4
  // without a journal), that one sync does; elsewhere each file gets its own
  // fsync.
  // One commit serves only files of one such file system.
  dev_t device = 0;
  bool firstFile = true;
  std::string lastDirectory;
  for (Staged& s : staged_) {
    if (!s.writer) continue;
    // Files of one directory lie on one file system: it is asked once.
    std::string dir = DirectoryOf(s.writer->target_);
    if (!firstFile && dir == lastDirectory) continue;
    lastDirectory = std::move(dir);
    struct stat st {};
    const Durability here = DurabilityOf(s.writer->temporary_.get());
    if (here == Durability::kEachFile || ::stat(s.writer->temporary_.get(), &st) != 0 ||
        (!firstFile && (st.st_dev != device || here != p.durability))) {
      p.durability = Durability::kEachFile;
      break;
    }
    device = st.st_dev;
    p.durability = here;
    firstFile = false;
  }
  // The write-back of every file not yet started (the small ones) is started
  // before any is waited for, so that the disk is given them as one batch.
  // They are taken a batch of descriptors at a time.
  constexpr std::size_t kOpenAtOnce = 256;
  struct Opened {
    std::size_t index;
    int fd;  // or -errno
  };
  std::vector<Opened> opened;
  for (std::size_t next = 0; next < staged_.size();) {
    opened.clear();
    for (; next < staged_.size() && opened.size() < kOpenAtOnce; ++next) {
      if (!staged_[next].writer) continue;
      const int fd = ::open(staged_[next].writer->temporary_.get(), O_RDONLY | O_CLOEXEC);
      opened.push_back({next, fd < 0 ? -errno : fd});
      if (fd >= 0) StartWriteBack(fd);
    }
    for (const Opened& o : opened) {
      Staged& s = staged_[o.index];
      int err = o.fd < 0 ? -o.fd : 0;
      if (o.fd >= 0) {
        err = WaitForWriteBack(o.fd, p.durability != Durability::kEachFile);
        ::close(o.fd);
      }
      if (err != 0) {
        FailErrno(p, err, s.writer->target_, s.tag);
      } else {
        p.last = static_cast<int>(o.index);
      }
    }
  }
  DropFailed();
}

bool FileCommit::WriteRecords(Progress& p) {
  // The record of each directory where more than one change is made; one
  // rename alone needs none. It is written after the files' data, so that
  // the one flush that makes it durable makes them durable too.
  std::vector<Progress::Record>& records = p.records;
  for (const Staged& s : staged_) {
    const std::string dir = FolderOf(s);
    if (dir.empty()) continue;
    auto r = std::find_if(records.begin(), records.end(), [&](const Progress::Record& x) { return x.dir == dir; });
    if (r == records.end()) {
      records.push_back({dir, dir + "/" + std::string(kCommitRecordName), std::string(kRecordStart), 0, false});
      r = records.end() - 1;
    }
    ++r->changes;
    if (s.writer) {
      AddField(r->bytes, "R");
      AddField(r->bytes, BaseOf(s.writer->temporary_.get()));
      AddField(r->bytes, BaseOf(s.writer->target_));
    } else {
      AddField(r->bytes, "D");
      AddField(r->bytes, BaseOf(s.deletion));
    }
  }
  int recordErr = 0;
  int lastRecordFd = -1;
  for (Progress::Record& r : records) {
    if (r.changes < 2 || recordErr != 0) continue;
    r.bytes.append(kRecordEnd);
    // A record no one finished is finished before this one takes its place.
    if (HasInterruptedCommit(r.dir)) CompleteInterruptedCommit(r.dir);
    // From here on a temporary named in the record is the record's: a signal
    // that ends the run leaves it for the next run to put in place.
    for (const Staged& s : staged_) {
      if (s.writer && FolderOf(s) == r.dir) ForgetPending(s.writer->temporary_.get());
    }
    const OwnChange created = BeginOwnChange(r.path);
    const int fd = ::open(r.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    EndOwnChange(created, fd >= 0);
    if (fd < 0) {
      recordErr = errno;
      break;
    }
    r.written = true;
    int err = WriteAll(fd, r.bytes);
    if (err == 0 && p.durability == Durability::kEachFile) {
      err = SyncFile(fd);
      if (err == 0) SyncDirectory(r.dir);
    }
    if (err != 0) {
      ::close(fd);
      recordErr = err;
      break;
    }
    if (lastRecordFd >= 0) ::close(lastRecordFd);
    lastRecordFd = fd;
  }
  // The one flush: of the last record where there is one, else of the last
  // file; without a journal, of the whole file system they lie on.
  if (p.durability != Durability::kEachFile && recordErr == 0) {
    int fd = lastRecordFd;
    if (fd < 0 && p.last >= 0 && staged_[static_cast<std::size_t>(p.last)].writer) {
      fd = ::open(staged_[static_cast<std::size_t>(p.last)].writer->temporary_.get(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) recordErr = errno;
    }
    if (fd >= 0) {
      recordErr = p.durability == Durability::kOneFileSystemSync ? SyncFileSystem(fd) : SyncFile(fd);
      if (fd != lastRecordFd) ::close(fd);
    }
  }
  if (lastRecordFd >= 0) ::close(lastRecordFd);
  if (recordErr == 0) return true;
  // Nothing is known to be durable: no staged file goes into place. The
  // records go first, so that none ever names a temporary removed.
  for (Progress::Record& r : records) {
    if (r.written) RemoveRecord(r.path);
  }
  for (Staged& s : staged_) {
    const std::string dir = FolderOf(s);
    if (!dir.empty()) FailErrno(p, recordErr, s.writer ? s.writer->target_ : s.deletion, s.tag);
  }
  DropFailed();
  staged_.clear();
  return false;
}

void FileCommit::PutStagedInPlace(Progress& p) {
  std::vector<std::string> directories;
  // The renames and deletions follow one another: each folder's name index
  // is dropped around them rather than kept through each (two looks at the
  // folder a file), and read anew by the next lookup there, if any.
  for (const Staged& s : staged_) {
    const std::string dir = FolderOf(s);
    if (!dir.empty() && std::find(directories.begin(), directories.end(), dir) == directories.end()) {
      directories.push_back(dir);
    }
  }
  for (const std::string& dir : directories) ForgetFolderIndex(dir);
  OldVersions old;
  for (Staged& s : staged_) {
    int oldVersion = -1;
    try {
      if (s.writer) {
        oldVersion = old.Hold(s.writer->target_);
        s.writer->PutInPlace(false);
      } else if (!s.deletion.empty()) {
        oldVersion = old.Hold(s.deletion);
        const int rc = ::unlink(s.deletion.c_str());
        const int err = errno;
        if (rc != 0 && err != ENOENT) ThrowErrno(err, s.deletion);
      }
    } catch (const RunTimeError& e) {
      Fail(p, e, s.tag);
    }
    old.LetGo(oldVersion);
  }
  for (const std::string& dir : directories) ForgetFolderIndex(dir);
  staged_.clear();
  for (const std::string& dir : directories) SyncDirectory(dir);
  // Where the journal keeps the order of changes, the record's removal is
  // durable before anything a later run does there; elsewhere it is synced.
  for (Progress::Record& r : p.records) {
    if (!r.written) continue;
    RemoveRecord(r.path);
    if (p.durability != Durability::kOneJournalCommit) SyncDirectory(r.dir);
  }
  old.Release();
}

namespace {

bool PresentEntry(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// A name of the record's names one entry of the directory itself.
bool PlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

}  // namespace

bool HasInterruptedCommit(const std::string& hostDir) {
  return PresentEntry(hostDir + "/" + std::string(kCommitRecordName));
}

bool CompleteInterruptedCommit(const std::string& hostDir) {
  const std::string path = hostDir + "/" + std::string(kCommitRecordName);
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return false;
  std::string bytes;
  if (S_ISREG(st.st_mode) && st.st_size < (1 << 24)) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd >= 0) {
      try {
        SizeFor(fd, path, bytes, static_cast<std::size_t>(st.st_size) + 1);
        const std::optional<std::size_t> used =
            ReadToEnd(fd, path, bytes, [](std::size_t size) { return size < (1 << 24) ? size * 2 : 0; });
        bytes.resize(used.value_or(0));
      } catch (const RunTimeError&) {
        bytes.clear();  // read as not whole
      }
    }
  }
  struct Change {
    bool rename;
    std::string temporary;
    std::string target;
  };
  std::vector<Change> changes;
  bool whole = bytes.starts_with(kRecordStart) && bytes.ends_with(kRecordEnd);
  if (whole) {
    std::string_view rest = std::string_view(bytes).substr(kRecordStart.size());
    rest.remove_suffix(kRecordEnd.size());
    const auto field = [&](std::string& out) {
      const std::size_t nul = rest.find('\0');
      if (nul == std::string_view::npos) return false;
      out.assign(rest.substr(0, nul));
      rest.remove_prefix(nul + 1);
      return true;
    };
    while (whole && !rest.empty()) {
      std::string kind;
      Change c;
      whole = field(kind);
      if (whole && kind == "R") {
        c.rename = true;
        whole = field(c.temporary) && field(c.target) && IsReplacementTemporaryName(c.temporary) &&
                PlainName(c.target);
      } else if (whole && kind == "D") {
        c.rename = false;
        whole = field(c.target) && PlainName(c.target);
      } else {
        whole = false;
      }
      if (whole) changes.push_back(std::move(c));
    }
  }
  if (whole) {
    // The changes were made in order, and a temporary goes only by its
    // rename: the last one missing marks how far the commit came.
    std::size_t from = 0;
    for (std::size_t i = changes.size(); i-- > 0;) {
      if (changes[i].rename && !PresentEntry(hostDir + "/" + changes[i].temporary)) {
        from = i + 1;
        break;
      }
    }
    for (std::size_t i = from; i < changes.size(); ++i) {
      const std::string target = hostDir + "/" + changes[i].target;
      if (changes[i].rename) {
        const std::string temporary = hostDir + "/" + changes[i].temporary;
        struct stat t {};
        if (::lstat(temporary.c_str(), &t) == 0 && S_ISREG(t.st_mode)) (void)::rename(temporary.c_str(), target.c_str());
      } else {
        (void)::unlink(target.c_str());
      }
    }
    SyncDirectory(hostDir);
  }
  ::unlink(path.c_str());
  SyncDirectory(hostDir);
  return true;
}

void FileCommit::DiscardSince(std::size_t mark) {
  while (staged_.size() > mark) {
    if (staged_.back().writer) staged_.back().writer->Abandon();
    staged_.pop_back();
  }
}

bool FileCommit::Empty() const { return staged_.empty(); }
std::size_t FileCommit::Mark() const { return staged_.size(); }

void FileCommit::Retag(std::size_t mark, int tag) {
  for (std::size_t k = mark; k < staged_.size(); ++k) staged_[k].tag = tag;
}

void FileCommit::Discard() {
  for (Staged& s : staged_) {
    if (s.writer) s.writer->Abandon();
  }
  staged_.clear();
}

}  // namespace platform
