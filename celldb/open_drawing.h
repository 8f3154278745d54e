#pragma once
// Opening a drawing: the lock, FORM.DBD's limits, the catalogue CELLS.DBD and
// the constants CONSTS.DBD, the parts a tool needs in the order it needs
// them. The library says what happened; each tool words it.
//
// Each part runs as a step of the calling tool (`runStep`), so that a file
// error goes to that tool's error trap and is worded as it always was; the
// status then tells the tool what the trap saw. A tool that asks something
// between two parts (a dialogue question, a second folder) opens in two calls.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "celldb/catalogue.h"
#include "celldb/constants.h"
#include "celldb/drawing_lock.h"
#include "celldb/form_limits.h"
#include "platform/directory_lock.h"
#include "platform/run_time_error.h"

namespace celldb {

enum class DrawingPart {
  kLock,       // the drawing directory's lock
  kLimits,     // FORM.DBD
  kCatalogue,  // CELLS.DBD
  kConstants,  // CONSTS.DBD
};

// Runs `step` (one part) as a step of the tool's own; false when its trap
// abandoned it. `fileName` is the file the part reads (the directory prefix
// for the lock).
using DrawingStepRunner =
    std::function<bool(DrawingPart part, const std::string& fileName, const std::function<void()>& step)>;

struct DrawingNeeds {
  std::vector<DrawingPart> parts;  // taken in this order, up to the first that fails
  DrawingUse use = DrawingUse::kRead;                                    // kLock
  FormLimits initialLimits = kZeroLimits;                                // kLimits: keys no line sets
  ConstantsReading constantsReading = ConstantsReading::kFirstTextItem;  // kConstants
  // None: each part runs as it is, and a file error is only the status.
  DrawingStepRunner runStep;
};

enum class DrawingStatus {
  kOpened,     // every part asked for is in hand
  kInUse,      // another program holds the drawing in a way that excludes this use
  kMissing,    // the part's file does not exist
  kCut,        // the part's file ends before its last item
  kTooLarge,   // the part's file is longer than any of its kind: refused unread
  kRefused,    // CELLS.DBD holds what no catalogue may (catalogueRead says what)
  kFileError,  // any other file error (a missing directory, no permission, ...)
};

struct OpenedDrawing {
  DrawingStatus status = DrawingStatus::kOpened;
  DrawingPart part = DrawingPart::kLock;  // the part the status is about, when not kOpened
  std::string fileName;                   // that part's file: dir + its name (dir for the lock)
  // A file error ended the part's step (shown by the tool's trap when a runner
  // ran it); `error` holds it.
  bool trapped = false;
  platform::RunTimeError error;  // that error (trapped), else code 0
  CatalogueRead catalogueRead;   // what reading CELLS.DBD found, when it was read

  // The parts asked for, up to the one that failed.
  platform::DirectoryLock lock;
  FormLimits limits;
  Catalogue catalogue;  // empty unless read whole
  DrawingConstants constants;

  bool Opened() const { return status == DrawingStatus::kOpened; }
  // For standard error: the host's words for the trapped error (the path and
  // why), or "error N" when it gave none; empty when nothing was trapped.
  std::string ErrorDetail() const;
};

// The file a part reads in `dir` ("FORM.DBD", ...; the prefix itself for the lock).
std::string DrawingFileName(std::string_view dir, DrawingPart part);

// Takes the parts of `needs` from the drawing directory `dir` (a directory
// prefix, empty for the current directory), in order, stopping at the first
// that fails. Errors other than file errors (out of memory, an ending of the
// program) pass through.
OpenedDrawing OpenDrawing(std::string_view dir, const DrawingNeeds& needs);

}  // namespace celldb
