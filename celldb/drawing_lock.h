#pragma once
// The lock every run holds on the drawing it works on, from before it reads
// FORM.DBD until it ends: shared by the tools that only read a drawing, so
// that they may run side by side, exclusive for one that changes it, so that
// no other program reads or writes the drawing meanwhile.
#include <string_view>

#include "platform/directory_lock.h"

namespace celldb {

enum class DrawingUse { kRead, kWrite };

// Takes the lock on the drawing directory `dir` (a directory prefix) into
// `lock`, without waiting. False when another program is using the drawing
// in a way that excludes this use: the caller then says so and ends with
// nothing touched. A writer's lock also clears the temporaries a killed run
// left behind. File errors throw RunTimeError (76 for a missing directory).
bool LockDrawing(std::string_view dir, DrawingUse use, platform::DirectoryLock& lock);

}  // namespace celldb
