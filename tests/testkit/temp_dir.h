#pragma once
// A fresh folder for one test, removed with everything in it afterwards.
#include <string>
#include <string_view>

namespace testkit {

class TempDir {
 public:
  TempDir();
  // A fresh folder inside `under` instead of the system's temporary folder
  // (often a tmpfs), for a test that needs the file system of a disk.
  explicit TempDir(const std::string& under);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + name
  std::string operator/(std::string_view name) const;

 private:
  std::string path_;
};

// A fresh folder as the current directory for the test's lifetime, for a
// program run in-process on the drawing of its current directory.
class InTempDir {
 public:
  InTempDir();
  ~InTempDir();
  InTempDir(const InTempDir&) = delete;
  InTempDir& operator=(const InTempDir&) = delete;
  TempDir dir;

 private:
  std::string home_;
};

// Whole-file helpers for fixtures and expectations (not the code under test).
std::string ReadBytes(const std::string& path);  // empty when missing
void WriteBytes(const std::string& path, std::string_view bytes);
bool Exists(const std::string& path);
// Names in a folder, sorted.
std::string ListFolder(const std::string& path);

}  // namespace testkit
