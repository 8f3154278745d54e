#pragma once
// Advisory locks on a directory, held for a whole run, so that two programs
// never change one drawing at the same time nor one reads it while another
// changes it. The lock is taken on the directory itself (flock), so it needs
// no file of its own and goes with the process however the process ends.
#include <string>
#include <string_view>

namespace platform {

enum class LockKind { kShared, kExclusive };

class DirectoryLock {
 public:
  DirectoryLock() = default;
  ~DirectoryLock() { Release(); }
  DirectoryLock(DirectoryLock&& other) noexcept;
  DirectoryLock& operator=(DirectoryLock&& other) noexcept;
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

  // Takes the lock without waiting on another run: false when another
  // program holds one that excludes it (nothing is touched then). An empty
  // prefix is the current directory. Throws 76 when the directory does not
  // exist. An exclusive lock first finishes the commit a run killed part-way
  // left there, then removes the temporaries that no live run holds. A
  // shared lock that finds such a commit finishes it too, by taking the
  // lock exclusive for that while, and is refused when it cannot.
  bool Acquire(std::string_view dosDir, LockKind kind);
  bool Held() const { return fd_ >= 0; }
  void Release();

 private:
  int fd_ = -1;
};

// True when `name` is a temporary of a replacement: the prefix, the name of
// the file replaced, a dot and six letters or digits.
bool IsReplacementTemporaryName(std::string_view name);

// A lock on the name of one file that a run writes whole (a stream file, a
// plot file), held for the run, so that two runs never write one file at
// once; runs writing other files of the folder are not kept out. It is a
// small file beside it, of a temporary's name, that the run holds and
// removes at its end; one a killed run left is removed as its temporaries are.
class FileNameLock {
 public:
  FileNameLock() = default;
  ~FileNameLock() { Release(); }
  FileNameLock(const FileNameLock&) = delete;
  FileNameLock& operator=(const FileNameLock&) = delete;

  // False when another run holds the name; nothing is touched then. Where
  // the folder cannot take the lock's file (read-only, missing), true: the
  // write itself then fails with its own error.
  bool Acquire(std::string_view dosPath);
  void Release();

 private:
  int fd_ = -1;
  std::string path_;
};

// True when two directory prefixes name one directory (empty is the current
// one); false when either is missing.
bool SameDirectory(std::string_view dosDirA, std::string_view dosDirB);

// For a run that writes one file into a folder it does not lock for the
// run: when no other run holds the file's folder, finishes the commit a
// killed run left there and removes the temporaries no live run holds.
// A path without a folder names the current directory's. Never throws,
// never waits.
void TidyDirectoryOf(std::string_view dosFilePath);

}  // namespace platform
