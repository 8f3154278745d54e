/*
 * Finds a template file by trying share/drav-utilities next to the running program's folder first,
 * then falling back to the directory fixed at build time.
 */
#include "platform/install_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#ifndef DRAV_TEMPLATE_DIR
#define DRAV_TEMPLATE_DIR "/usr/local/share/drav-utilities"
#endif

namespace platform {

namespace {

// The folder of the running program, empty when the system cannot say.
std::string ProgramFolder() {
  char buffer[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  // readlink writes no terminating zero, so the length has to come from n.
  const std::string exe(buffer, static_cast<std::size_t>(n));
  const std::size_t slash = exe.rfind('/');
  return slash == std::string::npos ? std::string() : exe.substr(0, slash);
}

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::string TemplatePath(std::string_view file) {
  const std::string folder = ProgramFolder();
  if (!folder.empty()) {
    // A program in /opt/x/bin looks in /opt/x/share/drav-utilities; the ".." is removed from the
    // text alone, without consulting the disk.
    const std::filesystem::path beside =
        (std::filesystem::path(folder) / ".." / "share" / "drav-utilities" / std::string(file)).lexically_normal();
    if (IsRegularFile(beside.string())) return beside.string();
  }
  // Existence is not checked here, so the path returned may name no file.
  return std::string(DRAV_TEMPLATE_DIR) + "/" + std::string(file);
}

}  // namespace platform
