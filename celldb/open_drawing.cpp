/*
 * Takes the parts of a drawing one after another and turns each outcome into a single status.
 * OpenDrawing wraps TakePart in a step, which either the tool's runner or a local try block
 * executes. Failures arrive in two ways: as a status returned by TakePart, or as a RunTimeError,
 * which StatusOfError translates. The first part that is not opened ends the loop, and the parts
 * taken before it, the lock among them, go back with the result.
 */
#include "celldb/open_drawing.h"

#include <optional>

namespace celldb {

namespace {

// What a trapped error says of the part's file.
DrawingStatus StatusOfError(int code) {
  // A missing directory has a code of its own and so falls to kFileError, not kMissing.
  switch (code) {
    case platform::kFileNotFound: return DrawingStatus::kMissing;
    case platform::kInputPastEnd: return DrawingStatus::kCut;
    case platform::kFileTooLarge: return DrawingStatus::kTooLarge;
    default: return DrawingStatus::kFileError;
  }
}

DrawingStatus StatusOfCatalogue(const CatalogueRead& read) {
  switch (read.status) {
    case CatalogueStatus::kLoaded: return DrawingStatus::kOpened;
    case CatalogueStatus::kMissing: return DrawingStatus::kMissing;
    case CatalogueStatus::kRefused: break;
  }
  // An oversized catalogue comes back as a refusal, not as an error, so it is picked out here to
  // get the same status as other oversized files.
  return read.problem == CatalogueProblem::kTooLarge ? DrawingStatus::kTooLarge : DrawingStatus::kRefused;
}

// The part itself; its status, kOpened when it is in hand.
DrawingStatus TakePart(std::string_view dir, const DrawingNeeds& needs, DrawingPart part, OpenedDrawing& d) {
  switch (part) {
    case DrawingPart::kLock:
      return LockDrawing(dir, needs.use, d.lock) ? DrawingStatus::kOpened : DrawingStatus::kInUse;
    case DrawingPart::kLimits: {
      const std::optional<FormLimits> limits = ReadFormLimits(dir, needs.initialLimits);
      if (!limits) return DrawingStatus::kMissing;
      d.limits = *limits;
      return DrawingStatus::kOpened;
    }
    case DrawingPart::kCatalogue:
      // The whole result is kept, so that after a refusal the caller can still see which problem
      // was found.
      d.catalogueRead = ReadCatalogue(dir, d.catalogue);
      return StatusOfCatalogue(d.catalogueRead);
    case DrawingPart::kConstants: {
      std::optional<DrawingConstants> constants = ReadConstants(dir, needs.constantsReading);
      if (!constants) return DrawingStatus::kMissing;
      d.constants = std::move(*constants);
      return DrawingStatus::kOpened;
    }
  }
  return DrawingStatus::kOpened;
}

}  // namespace

std::string DrawingFileName(std::string_view dir, DrawingPart part) {
  switch (part) {
    case DrawingPart::kLock: break;
    case DrawingPart::kLimits: return std::string(dir) + "FORM.DBD";
    case DrawingPart::kCatalogue: return std::string(dir) + std::string(kCatalogueFile);
    case DrawingPart::kConstants: return std::string(dir) + "CONSTS.DBD";
  }
  return std::string(dir);
}

std::string OpenedDrawing::ErrorDetail() const {
  if (!trapped) return {};
  // A code without detail, say 76, reads "error 76".
  return error.detail.empty() ? "error " + std::to_string(error.code) : error.detail;
}

OpenedDrawing OpenDrawing(std::string_view dir, const DrawingNeeds& needs) {
  OpenedDrawing d;
  for (const DrawingPart part : needs.parts) {
    const std::string fileName = DrawingFileName(dir, part);
    DrawingStatus status = DrawingStatus::kOpened;
    // Fresh for each part, so an error is never credited to a later one.
    std::optional<platform::RunTimeError> trapped;
    // The error is noted on its way to the tool's trap, which words it.
    const auto step = [&] {
      try {
        status = TakePart(dir, needs, part, d);
      } catch (const platform::RunTimeError& e) {
        trapped = e;
        // Without the rethrow a runner's trap would see a step that succeeded.
        throw;
      }
    };
    bool done = false;
    if (needs.runStep) {
      done = needs.runStep(part, fileName, step);
    } else {
      try {
        // Only RunTimeError is caught here; any other exception leaves OpenDrawing.
        step();
        done = true;
      } catch (const platform::RunTimeError&) {
      }
    }
    if (!done) {
      d.trapped = true;
      if (trapped) d.error = *trapped;
      // The step threw before it could set status, so the status is worked out from the noted
      // error. A runner that gives up without one yields kFileError, and d.error keeps its
      // default.
      status = trapped ? StatusOfError(trapped->code) : DrawingStatus::kFileError;
      // A catalogue cut short is no catalogue: nothing of it stays.
      if (part == DrawingPart::kCatalogue) d.catalogue.Clear();
    }
    if (status != DrawingStatus::kOpened) {
      d.status = status;
      d.part = part;
      d.fileName = fileName;
      return d;
    }
  }
  return d;
}

}  // namespace celldb
