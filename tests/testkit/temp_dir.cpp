/*
 * Gives a test its own folder on disk, and optionally makes it the working directory, with small
 * helpers to read, write and list files there. The folder's life is tied to the object: the
 * constructor creates it and the destructor removes it.
 */
#include "tests/testkit/temp_dir.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>
#include <algorithm>
#include <cstdlib>

namespace testkit {

TempDir::TempDir() : TempDir(std::filesystem::temp_directory_path().string()) {}

TempDir::TempDir(const std::string& under) {
  std::string pattern = (std::filesystem::path(under) / "drav-test-XXXXXX").string();
  // mkdtemp writes the final name over the X's, so it needs a writable copy ending in a zero byte.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
  path_ = buf.data();
}

// `dir` already exists when this body runs, as members are built first. The working directory
// belongs to the whole process, so two of these must be undone in reverse order.
InTempDir::InTempDir() {
  std::error_code ec;
  home_ = std::filesystem::current_path(ec).string();
  if (ec) home_ = "/";
  std::filesystem::current_path(dir.path());
}

// Runs before `dir` is destroyed, so the process has left the folder by the time it is removed.
InTempDir::~InTempDir() {
  std::error_code ec;
  std::filesystem::current_path(home_, ec);
}

TempDir::~TempDir() {
  std::error_code ec;
  // Read-only folders made by a test must not stop the clean-up.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // Rights are added before the iterator advances, because advancing is what opens this folder.
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
  }
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::operator/(std::string_view name) const {
  return path_ + "/" + std::string(name);
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write fixture " + path);
}

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

std::string ListFolder(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(path)) names.push_back(e.path().filename().string());
  // Directory iteration has no set order; sorting lets a test compare the result with a fixed
  // string.
  std::sort(names.begin(), names.end());
  std::string out;
  for (const auto& n : names) {
    if (!out.empty()) out += ' ';
    out += n;
  }
  return out;
}

}  // namespace testkit
