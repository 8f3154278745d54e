#pragma once
// Replacing a file of the user's whole, through a temporary renamed over it,
// and deleting one. Every failure throws RunTimeError with the code of the
// one errno table.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

// Temporary files of replacements start with this; they are never DOS names.
inline constexpr std::string_view kTemporaryPrefix = ".~";

// Deletes the file; throws 53 when it does not exist.
void DeleteFile(std::string_view dosPath);
// Deletes the file when it exists; absence is not an error.
void DeleteFileIfPresent(std::string_view dosPath);

// Throws as AtomicFileWriter's constructor does when dosPath could not be
// replaced, writing nothing: for a file that must be replaceable before
// the files that depend on it are put in place.
void CheckReplaceable(std::string_view dosPath);

// Writes a replacement for a file of the user's: the bytes go to a temporary
// file in the same directory, which is renamed over the old file only when it
// is complete. A failed write leaves the old file whole and no temporary file.
class AtomicFileWriter {
 public:
  // Throws 76 when the directory is missing, 70 when it cannot be written or
  // the file has no write permission bit (whoever runs the program), 75 when
  // the file is a symbolic link or not a regular file: such a file is never
  // replaced, and nothing is written through a link.
  explicit AtomicFileWriter(std::string_view dosPath);
  ~AtomicFileWriter();  // discards the temporary file unless committed
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  // Buffered; flushed in blocks of 64 KiB or more.
  void Write(std::string_view bytes);
  std::int64_t BytesWritten() const { return written_; }
  // Flushes, syncs and renames over the target, then syncs the directory.
  // Throws on failure (the old file stays whole).
  void Commit();
  // Discards the temporary file; the old file stays.
  void Abandon();

  const std::string& HostPath() const { return target_; }

 private:
  friend void ReplaceFile(std::string_view dosPath, std::string_view bytes);
  friend class FileCommit;
  void Flush();
  void WriteOut(std::string_view bytes);
  // Writes out and closes the temporary; `durable` waits for the data to
  // reach the disk, otherwise its write-back is only started.
  void Finish(bool durable);
  // `keepIndex` false: the caller has the folder's index dropped instead
  // (ForgetFolderIndex), around a run of renames.
  void PutInPlace(bool keepIndex = true);
  std::string target_;
  std::unique_ptr<char[]> temporary_;  // stays put: the signal handler holds it
  std::string buffer_;
  int fd_ = -1;
  std::int64_t written_ = 0;
  // Bytes handed to the file whose write-back has been started, and all.
  std::int64_t writeBackFrom_ = 0, sent_ = 0;
  bool finished_ = false;
  bool done_ = false;
};

// Syncs a directory, so the renames in it survive a crash.
void SyncDirectory(const std::string& hostDir);

// Removes the temporary files of writers still open; async-signal-safe, for
// a handler that ends the program.
void RemovePendingTemporaries();

// Replaces a file with the given bytes in one atomic step.
void ReplaceFile(std::string_view dosPath, std::string_view bytes);

}  // namespace platform
