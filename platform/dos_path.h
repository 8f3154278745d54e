#pragma once
// DOS file names on the host file system: "\" and "/" both separate
// directories, each component resolves case-insensitively (an exact match
// wins), a leading drive letter is a path error. Failures throw RunTimeError.
// Safe to call from several threads at once.
#include <sys/stat.h>

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Host path of an existing file or directory. Throws 53 when the last
// component is missing, 76 when a directory on the way is missing or the
// path starts with a drive letter and colon (no such path here), 64 for an
// empty name.
std::string ResolveExisting(std::string_view dosPath);
// As ResolveExisting; where the one stat of the path as given found it,
// `seen` is set and `found` holds what that stat showed, so that a caller
// about to stat the same path need not ask again.
std::string ResolveExisting(std::string_view dosPath, struct stat& found, bool& seen);

// Host path for a file about to be created or replaced: an existing file that
// matches case-insensitively is the one replaced, else the name as given.
// Throws 76 when a directory on the way is missing.
std::string ResolveForCreate(std::string_view dosPath);

// True when the file exists (case-insensitively); never throws for a missing
// file or directory.
bool FileExists(std::string_view dosPath);

// True when a directory prefix (empty means the current directory) exists.
bool DirectoryExists(std::string_view dosPrefix);

// The names, as on disk, of the entries of directory `dosPrefix` (empty for
// the current one) that are not directories and whose names end in
// `extension` ("." and letters, any letter case) after at least one
// character, in name order. Of names that differ only in letter case, only
// the one a lookup of either takes is given. Throws 76 for a missing
// directory, and the code of the host's fault when it cannot be read.
std::vector<std::string> FilesWithExtension(std::string_view dosPrefix, std::string_view extension);

// For the file layer: a change it makes itself to a directory (a file created
// or removed), so that name lookups keep their index of that directory rather
// than read it again after every file a run writes.
// From Begin to End the thread holds the indexes: the other threads' lookups
// and changes wait for its End, so that one thread's change never makes
// another's index look stale, nor one look up an index half changed. Between
// the two it makes the change alone: no lookup, no other change.
struct OwnChange {
  std::string dir;
  std::string name;
  bool indexCurrent = false;
};
OwnChange BeginOwnChange(const std::string& hostPath);
void EndOwnChange(const OwnChange& change, bool created);
// For a run of changes a thread makes to a folder one after the other (the
// renames of a commit), in place of an OwnChange for each: the folder's
// index is dropped before the first and after the last, so that the next
// lookup there reads the folder anew, once, rather than each change look at
// the folder twice to keep the index.
void ForgetFolderIndex(const std::string& hostDir);

}  // namespace platform
