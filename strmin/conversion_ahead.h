#pragma once
// The structures of the conversion pass converted ahead of their turn, side
// by side on other threads, and each written to its PXF file's temporary.
// The pass still walks the file in order: at a structure's STRNAME it takes
// the converted structure over, shows its notices and finishes it as if it
// had converted it itself; only a structure that used a carry other than the
// one it will be given is converted again in its turn. So screens, report
// and files are the same as with one thread; only the time differs.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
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

// Structures converted while the first hierarchy pass still reads the
// file, on threads beside it, before their DOS names and ranks, the scale
// and which of them the conversion pass converts are known. What a
// structure that places nothing makes of its records depends on none of
// these but the scale, and its header, written last, is written afresh
// once they are known. So the conversion ahead takes over a structure
// converted early only when it placed nothing and was read at the run's
// scale; any other it converts again. The hierarchy then costs the other
// threads nothing: they convert while it is built.
class EarlyConversion {
 public:
  // With threads - 1 threads (none for one thread or with the VAX filter).
  EarlyConversion(const StrminRun& run, const stream::StreamReader& reader, int threads);
  ~EarlyConversion() { Stop(); }
  EarlyConversion(const EarlyConversion&) = delete;
  EarlyConversion& operator=(const EarlyConversion&) = delete;

  // At a STRNAME of the first hierarchy pass: the structure `name`, its
  // STRNAME at `begin` and the record after it at `names`, to be read at the
  // scale the pass has there.
  void Offer(std::size_t begin, std::size_t names, const std::string& name, double calmaPerDrav);
  // No structure is begun any more and one being converted is given up;
  // the ones converted are kept for Take.
  void Stop();
  // Waits until every structure offered is converted (or the most kept
  // are), then stops.
  void Finish();

  struct Converted {
    StructureResult result;
    std::string records;  // its PXF text without the header
    double calmaPerDrav = 0;
  };
  // The structure whose STRNAME is at `begin`, once stopped; nothing when it
  // was not converted.
  std::optional<Converted> Take(std::size_t begin);
  // How many were converted and not taken yet.
  std::size_t Waiting();

 private:
  struct Offered {
    std::size_t begin, names;
    std::string name;
    double calmaPerDrav;
  };
  void Work();
  void Halt(bool finishing);

  Selections selections_;  // the dialogue's, fixed before the first pass
  float unitsPerPhysical_;
  stream::StreamReader reader_;
  int threads_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<Offered> offered_;
  std::size_t next_ = 0;  // the next offered to begin
  std::size_t busy_ = 0;  // being converted
  std::atomic<bool> stop_{false};
  bool finishing_ = false;
  std::map<std::size_t, Converted> converted_;
  std::vector<std::thread> workers_;
};

// Whether a structure converted early stands for its turn in a run that
// converts with `settings`: it placed nothing (a placement names another
// structure's DOS name, and may find it missing) and was read at the scale
// the run settled on. Then its text is made whole with the header of its
// entry, written now (`header` is a writer to write it with).
bool FinishEarly(EarlyConversion::Converted& early, const StructureEntry& entry, const ConversionSettings& settings,
                 pxfformat::PxfTextWriter& header);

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
  // Structures converted early (stopped by now) are taken over from `early`.
  ConversionAhead(const StrminRun& run, const stream::StreamReader& reader, int threads,
                  EarlyConversion* early = nullptr);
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
  std::vector<std::optional<EarlyConversion::Converted>> early_;  // by span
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
    pxfformat::PxfTextWriter text;
  };
  std::vector<ThreadWriter> writers_;  // one a thread, by its number
  std::optional<platform::OrderedWork<ConvertedAhead>> work_;  // last: stopped first
};

}  // namespace strmin
