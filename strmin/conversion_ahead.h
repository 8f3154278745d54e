#pragma once
// The structures of the conversion pass converted ahead of their turn, side
// by side on other threads, and each written to its PXF file's temporary.
// The pass still walks the file in order: at a structure's STRNAME it takes
// the converted structure over, shows its notices and finishes it as if it
// had converted it itself; only a structure that used a carry other than the
// one it will be given is converted again in its turn. So screens, report
// and files are the same as with one thread; only the time differs.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/ordered_work.h"
#include "stream/stream_reader.h"
#include "strmin/conversion.h"
#include "strmin/pxf_output.h"
#include "strmin/strmin_run.h"

namespace strmin {

// What a structure converted ahead of its turn is given: it cannot know
// what the structures before it leave.
inline const Carry kGuessedCarry{};

// One structure converted ahead of its turn.
struct ConvertedAhead {
  bool failed = false;  // what went wrong happens again in its turn, and is handled there
  StructureResult result;
  // Its file, written when it ended and did not read the carry it was given;
  // else its text, for when the carry guessed is the one it is given.
  std::optional<PreparedPxf> pxf;
  std::string text;
};

class ConversionAhead {
 public:
  // Starts converting, on threads - 1 threads besides this one (which
  // converts too while it waits), the structures the conversion pass will
  // convert, in file order and never more than a few ahead of the one taken
  // last. Nothing is started without a whole first hierarchy pass to tell
  // where structures lie, with the VAX filter, or for one thread.
  ConversionAhead(const StrminRun& run, const stream::StreamReader& reader, int threads);
  // Stops the threads; what was not taken is dropped, its files unwritten.
  ~ConversionAhead() = default;
  ConversionAhead(const ConversionAhead&) = delete;
  ConversionAhead& operator=(const ConversionAhead&) = delete;

  // The structure whose STRNAME record starts at `position`, once converted;
  // nothing when it is not one converted ahead, or no thread had begun it
  // (the pass converts it itself).
  std::optional<ConvertedAhead> Take(std::size_t position);

 private:
  struct Span {
    std::size_t begin = 0;  // the STRNAME record
    std::size_t names = 0;  // the record after it
    int entry = 0;
  };
  void FindSpans(const StrminRun& run);
  ConvertedAhead Convert(std::size_t i, std::size_t thread);

  std::vector<Span> spans_;
  std::size_t taken_ = 0;  // the next span the pass may take
  // What the threads read: the run's settings, with a table of their own
  // (the pass writes counts and extents into the run's).
  StructureTable table_;
  ConversionSettings settings_;
  stream::StreamReader reader_;
  std::string destPath_;
  // Each thread's writer on cache lines of its own: side by side, every
  // character one thread writes would take the line from the other.
  struct alignas(64) ThreadWriter {
    PxfFileText text;
  };
  std::vector<ThreadWriter> writers_;  // one a thread, by its number
  std::optional<platform::OrderedWork<ConvertedAhead>> work_;  // last: stopped first
};

}  // namespace strmin
