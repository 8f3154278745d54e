#include "platform/mapped_file.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "platform/dos_path.h"
#include "platform/errno_codes.h"
#include "platform/files.h"
#include "platform/run_time_error.h"

namespace platform {
namespace {

[[noreturn]] void ThrowErrno(int err, const std::string& hostPath) {
  ThrowRunTimeError(RunTimeCodeFromErrno(err), hostPath + ": " + std::strerror(err));
}

// A mapped file that another program cuts short while it is mapped would end
// the run with SIGBUS at the first read past its new end. The handler finds
// the mapping the fault lies in and puts zero pages over the part that was
// lost, so the read goes on and sees zeros, as it would past the end of a
// file cut short before it was opened; the mapping is marked changed. Any
// other SIGBUS goes on to the handler that was there before, or ends the
// program as it would have. The mappings are kept in fixed slots of atomics,
// which is all a signal handler may look at; a file finding no free slot is
// read instead of mapped.
struct Slot {
  std::atomic<bool> taken{false};
  std::atomic<std::uintptr_t> begin{0};  // 0 while the slot holds no live mapping
  std::atomic<std::size_t> length{0};
  std::atomic<bool> changed{false};
};

constexpr int kSlots = 256;
Slot slots[kSlots];
struct sigaction previousBusAction {};
std::uintptr_t pageSize = 4096;

void EndAsBefore(int sig, siginfo_t* info, void* context) {
  const struct sigaction& before = previousBusAction;
  if ((before.sa_flags & SA_SIGINFO) != 0 && before.sa_sigaction != nullptr) {
    if ((before.sa_flags & SA_RESETHAND) != 0) std::signal(sig, SIG_DFL);
    before.sa_sigaction(sig, info, context);
    return;
  }
  if (before.sa_handler == SIG_IGN && info->si_code <= 0) return;  // sent, and ignored as before
  if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
    if ((before.sa_flags & SA_RESETHAND) != 0) std::signal(sig, SIG_DFL);
    before.sa_handler(sig);
    return;
  }
  // Delivered again once the handler returns, now with the default action.
  std::signal(sig, SIG_DFL);
  ::raise(sig);
}

void OnBusError(int sig, siginfo_t* info, void* context) {
  const int savedErrno = errno;
  const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
  if (info->si_code > 0) {  // raised by a fault, not sent
    for (Slot& s : slots) {
      const std::uintptr_t begin = s.begin.load(std::memory_order_acquire);
      if (begin == 0 || at < begin) continue;
      const std::size_t length = s.length.load(std::memory_order_acquire);
      if (at - begin >= length) continue;
      // Everything from the faulting page on lies past the file's new end.
      const std::uintptr_t page = at & ~(pageSize - 1);
      void* zeros = ::mmap(reinterpret_cast<void*>(page), begin + length - page, PROT_READ,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
      if (zeros == MAP_FAILED) break;
      s.changed.store(true, std::memory_order_release);
      errno = savedErrno;
      return;
    }
  }
  EndAsBefore(sig, info, context);
  errno = savedErrno;
}

// True when the handler is in place. Where it cannot be (a sanitizer that
// keeps the signal for itself), files are read rather than mapped.
bool InstallBusErrorHandler() {
  static const bool installed = [] {
    const long page = ::sysconf(_SC_PAGESIZE);
    if (page > 0) pageSize = static_cast<std::uintptr_t>(page);
    ::sigaction(SIGBUS, nullptr, &previousBusAction);
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    if (::sigaction(SIGBUS, &action, nullptr) != 0) return false;
    struct sigaction now {};
    return ::sigaction(SIGBUS, nullptr, &now) == 0 && (now.sa_flags & SA_SIGINFO) != 0 &&
           now.sa_sigaction == OnBusError;
  }();
  return installed;
}

int TakeSlot() {
  for (int k = 0; k < kSlots; ++k) {
    bool expected = false;
    if (slots[k].taken.compare_exchange_strong(expected, true, std::memory_order_acq_rel)) return k;
  }
  return -1;
}

// Maps `size` bytes of the open file where the handler guards them; the slot
// taken, -1 (and nothing mapped) where that cannot be had.
int MapGuarded(int fd, std::size_t size, void*& map) {
  const int slot = InstallBusErrorHandler() ? TakeSlot() : -1;
  if (slot < 0) return -1;
  // A file of ordinary size is brought in whole at once, which is faster
  // than page by page; a bigger one only as it is read, so that a run that
  // ends early (a file of nulls, a fault near its start) never waits for
  // gigabytes it does not look at.
  constexpr std::size_t kPopulatedBytes = std::size_t{64} << 20;
  const int populate = size <= kPopulatedBytes ? MAP_POPULATE : 0;
  map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | populate, fd, 0);
  if (map == MAP_FAILED) {
    slots[slot].taken.store(false, std::memory_order_release);
    return -1;
  }
  if (populate == 0) ::madvise(map, size, MADV_SEQUENTIAL);
  Slot& s = slots[slot];
  s.changed.store(false, std::memory_order_relaxed);
  s.length.store((size + pageSize - 1) & ~(pageSize - 1), std::memory_order_release);
  s.begin.store(reinterpret_cast<std::uintptr_t>(map), std::memory_order_release);
  return slot;
}

// The handler must stop looking at the pages before they go.
void UnmapGuarded(int slot, void* map, std::size_t size) {
  Slot& s = slots[slot];
  s.begin.store(0, std::memory_order_release);
  ::munmap(map, size);
  s.length.store(0, std::memory_order_relaxed);
  s.taken.store(false, std::memory_order_release);
}

}  // namespace

MappedFile::MappedFile(std::string_view dosPath) {
  const std::string host = ResolveExisting(dosPath);
  std::int64_t length = 0;
  const int fd = OpenRegularForReading(host, length);
  if (length > 0 && static_cast<std::uint64_t>(length) < SIZE_MAX / 2) {
    const auto size = static_cast<std::size_t>(length);
    void* map = nullptr;
    const int slot = MapGuarded(fd, size, map);
    if (slot >= 0) {
      ::close(fd);
      mapping_ = map;
      mappedLength_ = size;
      slot_ = slot;
      data_ = static_cast<const char*>(map);
      size_ = size;
      return;
    }
  }
  // Not mapped: read into memory of our own, without filling it first. A
  // file of no length may still give bytes (a kernel's file), read until its
  // end as ReadWholeFile does.
  std::size_t capacity = length > 0 ? static_cast<std::size_t>(length) : 0;
  std::size_t used = 0;
  const bool growing = length <= 0;
  for (;;) {
    if (used == capacity) {
      if (!growing) break;
      const std::size_t grown = capacity == 0 ? std::size_t{1} << 16 : capacity * 2;
      std::unique_ptr<char[]> bigger(new (std::nothrow) char[grown]);
      if (!bigger) {
        ::close(fd);
        ThrowRunTimeError(kOutOfMemory, host);
      }
      if (used > 0) std::memcpy(bigger.get(), owned_.get(), used);
      owned_ = std::move(bigger);
      capacity = grown;
    } else if (!owned_) {
      owned_.reset(new (std::nothrow) char[capacity]);
      if (!owned_) {
        ::close(fd);
        ThrowRunTimeError(kOutOfMemory, host);
      }
    }
    const ssize_t n = ::read(fd, owned_.get() + used, capacity - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      owned_.reset();
      ThrowErrno(err, host);
    }
    if (n == 0) {
      readShort_ = !growing;
      break;
    }
    used += static_cast<std::size_t>(n);
  }
  ::close(fd);
  data_ = owned_.get();
  size_ = used;
  if (used == 0) data_ = nullptr;
}

MappedFile::~MappedFile() { Release(); }

MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mapping_(std::exchange(other.mapping_, nullptr)),
      mappedLength_(std::exchange(other.mappedLength_, 0)),
      slot_(std::exchange(other.slot_, -1)),
      owned_(std::move(other.owned_)),
      readShort_(std::exchange(other.readShort_, false)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
  if (this != &other) {
    Release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    mapping_ = std::exchange(other.mapping_, nullptr);
    mappedLength_ = std::exchange(other.mappedLength_, 0);
    slot_ = std::exchange(other.slot_, -1);
    owned_ = std::move(other.owned_);
    readShort_ = std::exchange(other.readShort_, false);
  }
  return *this;
}

bool MappedFile::Changed() const {
  return readShort_ || (slot_ >= 0 && slots[slot_].changed.load(std::memory_order_acquire));
}

void MappedFile::Release() {
  if (mapping_ != nullptr) UnmapGuarded(slot_, mapping_, mappedLength_);
  mapping_ = nullptr;
  mappedLength_ = 0;
  slot_ = -1;
  owned_.reset();
  data_ = nullptr;
  size_ = 0;
  readShort_ = false;
}

}  // namespace platform
