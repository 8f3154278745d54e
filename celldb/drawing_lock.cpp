/*
 * Turns a drawing's use into a lock kind: exclusive for kWrite, shared otherwise.
 */
#include "celldb/drawing_lock.h"

namespace celldb {

bool LockDrawing(std::string_view dir, DrawingUse use, platform::DirectoryLock& lock) {
  return lock.Acquire(dir, use == DrawingUse::kWrite ? platform::LockKind::kExclusive : platform::LockKind::kShared);
}

}  // namespace celldb
