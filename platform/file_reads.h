#pragma once
// Whole-file reads and a file's length. Every failure throws RunTimeError
// with the code of the one errno table.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
// ReadFileIfPresent through a buffer that keeps its memory from one file to
// the next (as ReadWholeFileInto), for a run that reads many files in turn:
// `bytes` views what was read, valid until the buffer is used again.
FileRead ReadFileIfPresentInto(std::string_view dosPath, std::vector<char>& buffer, std::string_view& bytes,
                               std::int64_t maxBytes = -1);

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

// Length in bytes; throws 53 when missing.
std::int64_t FileLength(std::string_view dosPath);

}  // namespace platform
