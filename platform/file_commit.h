#pragma once
// Many replacements and deletions put in place as one: a killed run leaves
// each folder entirely as before or entirely as after.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/atomic_file_writer.h"

namespace platform {

struct RunTimeError;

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
  // The same, its write-back started at once, a small file's too: for a file
  // made ahead on a thread of its own, so that the commit finds it started.
  static PreparedFile PrepareWritingBack(std::string_view dosPath, std::string_view bytes);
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
  struct Progress;
  // Commit's three steps: the wait until every new file's data is on the
  // disk; the records of the directories with more than one change, made
  // durable with the files (false, the rest dropped, when that failed); the
  // renames and deletions, the directories' syncs and the records' removal.
  void WaitForData(Progress& p);
  bool WriteRecords(Progress& p);
  void PutStagedInPlace(Progress& p);
  void Fail(Progress& p, const RunTimeError& e, int tag);
  void FailErrno(Progress& p, int err, const std::string& path, int tag);
  // Abandons every staged file of a tag that failed.
  void DropFailed();
  // The directory a staged change is made in; empty once it was dropped.
  static std::string FolderOf(const Staged& s);
  std::vector<Staged> staged_;
  std::vector<int> failedTags_;
};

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

}  // namespace platform
