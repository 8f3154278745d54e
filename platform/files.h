#pragma once
// Whole-file reads, deletion, length, and atomic replacement. Every failure
// throws RunTimeError with the code of the one errno table.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos_path.h"

namespace platform {

// The whole file as bytes; throws 53 (or 76) when it does not exist. One read
// call per 64 KiB or more, never one per record.
std::string ReadWholeFile(std::string_view dosPath);

// Length in bytes; throws 53 when missing.
std::int64_t FileLength(std::string_view dosPath);

// Deletes the file; throws 53 when it does not exist.
void DeleteFile(std::string_view dosPath);
// Deletes the file when it exists; absence is not an error.
void DeleteFileIfPresent(std::string_view dosPath);

// Writes a replacement for a file of the user's: the bytes go to a temporary
// file in the same directory, which is renamed over the old file only when it
// is complete. A failed write leaves the old file whole and no temporary file.
class AtomicFileWriter {
 public:
  // Throws 76 when the directory is missing, 70 when it cannot be written.
  explicit AtomicFileWriter(std::string_view dosPath);
  ~AtomicFileWriter();  // discards the temporary file unless committed
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  // Buffered; flushed in blocks of 64 KiB or more.
  void Write(std::string_view bytes);
  std::int64_t BytesWritten() const { return written_; }
  // Flushes, syncs and renames over the target. Throws on failure (the old
  // file stays whole).
  void Commit();
  // Discards the temporary file; the old file stays.
  void Abandon();

  const std::string& HostPath() const { return target_; }

 private:
  friend void ReplaceFile(std::string_view dosPath, std::string_view bytes);
  void Flush();
  void WriteOut(std::string_view bytes);
  std::string target_;
  std::string temporary_;
  std::string buffer_;
  int fd_ = -1;
  std::int64_t written_ = 0;
  bool done_ = false;
  OwnChange change_;
};

// Removes the temporary files of writers still open; async-signal-safe, for
// a handler that ends the program.
void RemovePendingTemporaries();

// Replaces a file with the given bytes in one atomic step.
void ReplaceFile(std::string_view dosPath, std::string_view bytes);

}  // namespace platform
