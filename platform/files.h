#pragma once
// Whole-file reads, deletion, length, and atomic replacement. Every failure
// throws RunTimeError with the code of the one errno table.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_path.h"

namespace platform {

// The whole file as bytes; throws 53 (or 76) when it does not exist. One read
// call per 64 KiB or more, never one per record. Only a regular file is
// read: a FIFO, a device or a directory throws 75 at once, without waiting.
std::string ReadWholeFile(std::string_view dosPath);
// As ReadWholeFile, but nothing when the file holds more than maxBytes: it is
// refused by its length before it is read, and never read beyond that.
std::optional<std::string> ReadWholeFileUpTo(std::string_view dosPath, std::int64_t maxBytes);

// As ReadWholeFile, into a buffer that keeps its memory from one file to the
// next, for a run that looks into many files: the bytes are the returned
// view, valid until the buffer is used again. The buffer only ever grows.
// With maxBytes (not negative), a longer file throws 60 unread.
std::string_view ReadWholeFileInto(std::string_view dosPath, std::vector<char>& buffer, std::int64_t maxBytes = -1);

// For a reader that wants only a file's end: the last `tailBytes` bytes
// through one open, and the whole file only when `tailSuffices` says the
// tail is not enough (or the file is no longer than the tail). `whole` says
// which the view holds; it is valid until the buffer is used again. With
// maxBytes (not negative), a longer file throws 60 unread.
struct FileText {
  std::string_view text;
  bool whole = true;
};
FileText ReadFileTailFirst(std::string_view dosPath, std::size_t tailBytes, std::vector<char>& buffer,
                           const std::function<bool(std::string_view tail)>& tailSuffices,
                           std::int64_t maxBytes = -1);

// ReadWholeFileUpTo for a file that may be absent: kMissing where that throws
// 53 (a missing directory still throws 76), kTooLarge where it gives nothing.
// A negative maxBytes reads the file whatever its length.
enum class FileRead { kRead, kMissing, kTooLarge };
FileRead ReadFileIfPresent(std::string_view dosPath, std::string& bytes, std::int64_t maxBytes = -1);

// The longest a FORM.DBD, a CONSTS.DBD or a .PCF can be: each has a few
// dozen short lines, so 64 KiB is many times what any holds.
inline constexpr std::int64_t kMaxSettingsFileBytes = 64 * 1024;

// ReadWholeFile for a file whose kind is never longer than maxBytes: a
// longer one is refused by its length, unread, with 60 (kFileTooLarge).
std::string ReadSmallFile(std::string_view dosPath, std::int64_t maxBytes);
// ReadFileIfPresent likewise: true when read, false when missing; a file
// longer than maxBytes throws 60.
bool ReadSmallFileIfPresent(std::string_view dosPath, std::string& bytes, std::int64_t maxBytes);

// For the platform's other readers of whole files: opens a resolved host
// path for reading, refusing all but a regular file as ReadWholeFile does,
// and gives its length. The caller closes the descriptor.
int OpenRegularForReading(const std::string& hostPath, std::int64_t& length);

// Temporary files of replacements start with this; they are never DOS names.
inline constexpr std::string_view kTemporaryPrefix = ".~";

// Length in bytes; throws 53 when missing.
std::int64_t FileLength(std::string_view dosPath);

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
  void PutInPlace();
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

// Replacements made durable together, at the cost of about one flush for a
// whole run rather than two per file. Each file is written to its temporary
// as it is staged, and its write-back started; Commit waits until every one
// is on the disk, writes the commit record of each directory with more than
// one change (below) in the same flush, only then renames them into place
// in the order staged (deletions among them), syncs each directory once and
// removes the records. What names the files (a catalogue) is staged last in
// the same commit, so that a killed run leaves the files and what names
// them both old or both new.
class FileCommit;

// A replacement written to its temporary, its write-back started, waiting
// to be staged by a FileCommit; dropped unstaged, it leaves the old file.
class PreparedFile {
 public:
  PreparedFile() = default;
  explicit operator bool() const { return writer_ != nullptr; }

 private:
  friend class FileCommit;
  std::unique_ptr<AtomicFileWriter> writer_;
};

class FileCommit {
 public:
  FileCommit();
  ~FileCommit();  // discards what was not committed; the old files stay
  FileCommit(const FileCommit&) = delete;
  FileCommit& operator=(const FileCommit&) = delete;

  // Writes the replacement of dosPath; throws as AtomicFileWriter does, and
  // nothing is staged then. `tag` names the staged file to the caller.
  void Stage(std::string_view dosPath, std::string_view bytes, int tag = 0);
  // What Stage writes, made on any thread (the writing of many files can
  // then go on side by side), and staged later in its own turn.
  static PreparedFile Prepare(std::string_view dosPath, std::string_view bytes);
  void Stage(PreparedFile file, int tag = 0);
  // Deletes dosPath at the Commit, in its turn; absence is not an error.
  void StageDelete(std::string_view dosPath, int tag = 0);
  bool Empty() const;
  // How much is staged, and dropping what was staged since, for a caller
  // that gives up a unit of work part-way.
  std::size_t Mark() const;
  void DiscardSince(std::size_t mark);
  // Gives everything staged since `mark` the one tag.
  void Retag(std::size_t mark, int tag);
  // Puts every staged file in place that can be. Files of one tag stand or
  // fall together: when one of them cannot be made durable, none of them is
  // put in place (their old files stay). The rest still go ahead, and the
  // first failure is thrown at the end; FailedTags names the tags that fell.
  void Commit();
  const std::vector<int>& FailedTags() const { return failedTags_; }
  // Drops every staged file; the old files stay.
  void Discard();

 private:
  struct Staged;
  std::vector<Staged> staged_;
  std::vector<int> failedTags_;
};

// Syncs a directory, so the renames in it survive a crash.
void SyncDirectory(const std::string& hostDir);

// A commit of more than one file in a directory first leaves there, made
// durable before its first rename and removed after its last, the record of
// what it puts in place: each temporary with the name it takes, and each
// deletion, in order. A run killed part-way leaves the record, and whoever
// next takes the directory's exclusive lock finishes the commit from it, so
// the directory is seen entirely as before or entirely as after. It is
// never a DOS name, nor a temporary's.
inline constexpr std::string_view kCommitRecordName = ".~COMMIT";
// True when a killed run's commit record lies in the host directory.
bool HasInterruptedCommit(const std::string& hostDir);
// Finishes that commit, for the holder of the directory's exclusive lock:
// the renames and deletions it had not made yet are made, in order. A record
// that is not whole (the kill came while it was written, before any rename)
// is dropped; its temporaries, held by no one, go with the others. False
// when there was no record.
bool CompleteInterruptedCommit(const std::string& hostDir);

// Removes the temporary files of writers still open; async-signal-safe, for
// a handler that ends the program.
void RemovePendingTemporaries();

// Replaces a file with the given bytes in one atomic step.
void ReplaceFile(std::string_view dosPath, std::string_view bytes);

}  // namespace platform
