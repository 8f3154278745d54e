#pragma once
// A whole file as a read-only view of its bytes, mapped rather than copied:
// for the big inputs a run reads once and the many files it only looks into.
// Refuses and fails exactly as ReadWholeFile does (RunTimeError, the one
// errno table).
#include <cstddef>
#include <memory>
#include <string_view>

namespace platform {

class MappedFile {
 public:
  MappedFile() = default;
  // Throws 53 (or 76) when the file does not exist, 75 at once for a FIFO,
  // a device or a directory (they are looked at before they are opened), and
  // the code of any other failure to open or read. A file that cannot be
  // mapped is read into memory of its own instead; an empty file gives an
  // empty view. The view is as long as the file was when it was opened.
  explicit MappedFile(std::string_view dosPath);
  ~MappedFile();
  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&& other) noexcept;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // Stays valid, and readable from any number of threads, while this object
  // lives (moves keep it where it is).
  std::string_view Bytes() const { return {data_, size_}; }
  // True once the file was found shorter than when it was opened (another
  // program cut it while it was mapped, or while it was read): the bytes
  // past its new end read as zeros.
  bool Changed() const;

 private:
  void Release();
  const char* data_ = nullptr;
  std::size_t size_ = 0;
  void* mapping_ = nullptr;  // the mapped pages, when mapped
  std::size_t mappedLength_ = 0;
  int slot_ = -1;  // where the fault handler finds the mapping
  std::unique_ptr<char[]> owned_;  // the bytes, when read instead
  bool readShort_ = false;
};

}  // namespace platform
