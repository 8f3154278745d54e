/*
 * Builds the texts of the expander's message panel and its summary line. The panel functions end
 * in Error or Warning, which attach the colours, so a caller receives a finished console::Message.
 * A refused offset arrives as an OffsetProblem, whose fault and record number are put into words
 * here. Nothing is displayed and no state is kept between calls.
 */
#include "sizer/messages.h"

#include "platform/number_form.h"
#include "platform/run_time_error.h"

namespace sizer {

namespace {

// The numbers are the foreground, then the background.
console::Message Error(std::string text) { return {std::move(text), 15, 4}; }
console::Message Warning(std::string text) { return {std::move(text), 4, 7}; }

// `outline` is a parameter of its own because the faults that cannot concern an outline pass
// false. A box is settled first, whatever the flag says.
std::string ElementName(const OffsetProblem& p, bool outline) {
  const std::string number = std::to_string(p.record);
  if (p.isBox) return "Box " + number;
  return (outline ? "Polygon " : "Path ") + number;
}

// Takes blanks off both ends, so that a padded number or unit name does not widen the gaps in the
// summary. Text made of blanks alone comes back empty.
std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  while (!text.empty() && text.front() == ' ') text.erase(0, 1);
  return text;
}

std::string ShownDir(std::string_view dir) { return dir.empty() ? std::string(".") : std::string(dir); }

}  // namespace

std::string NothingExpandedSummary(std::string_view dir) { return "no cell expanded in " + ShownDir(dir); }

std::string SummaryText(const SummaryFigures& f) {
  // The cell count is the one figure with a singular form: one path still reads "1 paths".
  std::string words = std::to_string(f.cells) + (f.cells == 1 ? " cell" : " cells") + " expanded on layer " +
                      std::to_string(f.layer) + " by " + Trimmed(platform::PrintedSingle(f.distance));
  if (!f.unitName.empty()) words += " " + Trimmed(std::string(f.unitName));
  words += " in " + ShownDir(f.dir);
  words += ": " + Trimmed(platform::PrintedSingle(f.boxes)) + " boxes and " + Trimmed(platform::PrintedSingle(f.paths)) +
           " paths changed";
  // An aborted run that also skipped cells is reported as aborted alone, since this return comes
  // first.
  if (f.aborted) return "aborted, " + words;
  if (f.cellSkipped) return words + ", some cells asked for left out";
  return words;
}

console::Message FormMissingMessage() { return Error("FORM.DBD Missing!"); }
console::Message IncorrectLayerMessage() { return Warning("Incorrect Layer!"); }
console::Message IncorrectDistanceMessage() { return Warning("Incorrect Distance!"); }
console::Message CatalogueMissingMessage() { return Error("CELLS.DBD Incorrect or Missing!"); }
console::Message ConstantsMissingMessage() { return Error("CONSTS.DBD Missing!"); }
console::Message DrawingInUseMessage() { return Error("Drawing is in Use by Another Program!"); }

console::Message MissingFromCatalogueMessage(std::string_view cellName) {
  return Error(std::string(cellName) + " Missing from CELLS.DBD!");
}

console::Message FileMissingMessage(std::string_view fileName) {
  return Error(std::string(fileName) + " Missing!");
}

console::Message FileUnreadableMessage(std::string_view fileName) {
  return Error(std::string(fileName) + " Could not be Read ... Cell Skipped!");
}

console::Message FileTooLongMessage(std::string_view fileName, std::string_view limitName, int limit) {
  return Error(std::string(fileName) + " Exceeds FORM.DBD " + std::string(limitName) + "=" +
               std::to_string(limit) + " ... Cell Skipped!");
}

console::Message FileTooLargeMessage(std::string_view fileName) {
  return Error(std::string(fileName) + " Exceeds FORM.DBD Allocation ... Cell Skipped!");
}

console::Message OffsetRefusedMessage(std::string_view cellName, const OffsetProblem& p) {
  std::string reason;
  switch (p.fault) {
    case OffsetFault::kOutOfRange:
      // The wording follows what overflowed: "Box 3" or "Polygon 3" for coordinates, "Path 3
      // Width" for a path that has a width.
      reason = ElementName(p, p.outline) + (p.isBox || p.outline ? "" : " Width") +
               " Would Leave the 16-Bit Range!";
      break;
    case OffsetFault::kCornersMeet:
      // GrowBox raises this fault, so the name comes out as "Box n" and the false has no effect.
      reason = ElementName(p, false) + " Corners Would Meet or Cross!";
      break;
    case OffsetFault::kWidthCollapses:
      // ProcessPath raises this for a non-zero width, which is why the name is "Path" and not
      // "Polygon".
      reason = ElementName(p, false) + " Width Would Reach 0 or Change Sign!";
      break;
    case OffsetFault::kNone:
      // Leaves the reason empty, so callers should test the fault before asking for a message.
      break;
  }
  return Error(std::string(cellName) + " Not Changed: " + reason);
}

console::Message RewriteFailedMessage(std::string_view fileName, int runTimeCode) {
  std::string reason;
  switch (runTimeCode) {
    case platform::kDiskFull:
      reason = "Disk is Full!";
      break;
    case platform::kPermissionDenied:
      reason = "Access Denied!";
      break;
    case platform::kPathFileAccessError:
      reason = "Link or Not a Regular File!";
      break;
    case platform::kTooManyFiles:
      reason = "Too Many Files!";
      break;
    default:
      // A code without words of its own keeps its number, so the cause can still be looked up.
      reason = "Disk Error " + std::to_string(runTimeCode) + "!";
      break;
  }
  return Error(std::string(fileName) + " Not Rewritten ... " + reason);
}

console::Message NamesNotProcessedMessage(const std::vector<std::string>& names) {
  constexpr std::string_view kEnd = " not Processed ... Only 10 Cells can be Named!";
  // The framed message must fit the panel (columns 4 to 77).
  constexpr std::size_t kRoom = 68;
  std::string list;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The separating space is part of `next`, so the length test counts it. The ending takes 46 of
    // the 68 characters: with names of 8 letters the list grows to 8, then 17, and the third name,
    // which would make it 26, gives way to the dots.
    const std::string next = (list.empty() ? "" : " ") + names[i];
    if (list.size() + next.size() + kEnd.size() > kRoom) {
      list += list.empty() ? "..." : " ...";
      break;
    }
    list += next;
  }
  return Warning(list + std::string(kEnd));
}

}  // namespace sizer
