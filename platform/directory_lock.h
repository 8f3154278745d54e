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

  // Takes the lock without waiting: false when another program holds one
  // that excludes it (nothing is touched then). An empty prefix is the
  // current directory. Throws 76 when the directory does not exist. An
  // exclusive lock also removes the temporaries of replacements that a run
  // killed part-way left there, since no other writer can own them.
  bool Acquire(std::string_view dosDir, LockKind kind);
  bool Held() const { return fd_ >= 0; }
  void Release();

 private:
  int fd_ = -1;
};

// True when `name` is a temporary of a replacement: the prefix, the name of
// the file replaced, a dot and six letters or digits.
bool IsReplacementTemporaryName(std::string_view name);

}  // namespace platform
