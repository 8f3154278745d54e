#pragma once
// Converting one structure of the conversion pass: its records, from the one
// after its STRNAME to its ENDSTR, become the text of its PXF file (header
// last), its counts and extent, its notices in order and the carry it leaves
// for the next structure. It is a function of the records, the settings and
// the carry it is given, so it runs the same on the pass's thread, where the
// notices are shown as they come, and on another thread ahead of its turn,
// where they are kept for the pass to show in the structure's turn.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "strmin/pxf_text.h"
#include "stream/stream_reader.h"
#include "strmin/carry.h"
#include "strmin/messages.h"
#include "strmin/strmin_run.h"
#include "strmin/structure_table.h"
#include "strmin/unheld.h"
#include "strmin/value_checks.h"

namespace strmin {

// A stream coordinate in DRAV units: divided by calmaPerDrav, limited to the
// 16-bit range, rounded half to even.
std::int16_t ToDrav(double streamValue, double calmaPerDrav);

// The n points of an XY payload at `bytes` (big-endian 32-bit x, y pairs) in
// DRAV units, into `out`: each value as ToDravCounting makes it, and what it
// limited and rounded added to the counts as it counts them.
void PointsToDrav(const unsigned char* bytes, std::size_t n, double calmaPerDrav, Point* out, long long& limited,
                  long long& rounded);

// A structure's counts as the counter panel shows them: the four counts, and
// the four as they were when an element was last written, from which the
// run's maxima grow.
struct CounterView {
  std::array<int, 4> counts = {0, 0, 0, 0};
  std::array<int, 4> written = {0, 0, 0, 0};
};

// A message of the structure, shown framed with a pause.
struct Notice {
  console::Message message;
  std::optional<std::string> report;  // its report line, printed from column 12
  // The counter panel as it was last drawn in this structure, when it was:
  // what the screen shows at the pause.
  std::optional<CounterView> counters;
  std::string lastLookedUp;  // the name an abort at the pause would give
};

enum class StructureEnding {
  kEnded,    // at its ENDSTR: the file is to be written
  kFatal,    // a record the run cannot read on from; its notices say which
  kStopped,  // the operator's abort, between two records
};

struct StructureResult {
  StructureEnding ending = StructureEnding::kStopped;
  std::size_t end = 0;  // the first byte after the last record read
  CounterView counts;
  bool countersChanged = false;  // written since the counter panel was last drawn
  std::array<std::int16_t, 4> extent = {-10, -10, 10, 10};
  ValueChecks values;
  UnheldCounts unheld = {};
  bool cellsMissing = false;  // a placed structure is in neither the stream file nor the destination
  std::string lastLookedUp;
  CarryUpdate carry;
  bool readCarry = false;  // a field of the carry given was used before the structure set it
  std::vector<Notice> notices;  // those not shown yet, in order
};

// What every structure of the pass is converted with, none of it changed
// while structures are converted.
struct ConversionSettings {
  const Selections& selections;
  const StructureTable& table;
  double calmaPerDrav = 1;
  float unitsPerPhysical = 4;  // the 32-bit copy the headers give
};

// The notices of a structure converted away from the screen: kept in the
// result for the pass to show in the structure's turn.
struct KeepNotices {
  static void Say(StructureResult& into, Notice&& n) { into.notices.push_back(std::move(n)); }
  static void Refresh(const CounterView&) {}
  static bool GoOn() { return true; }
};

// A structure converted on the pass's thread: its notices shown as they
// come, the counter panel brought up to date every so many records, the keys
// polled as the pass polls them (every kRecordsPerPoll records, the pass's
// count going on), and the conversion stopped at an abort.
inline constexpr unsigned kRecordsPerPoll = 256;
struct ShowNotices {
  StrminRun& run;
  unsigned& sincePoll;
  void Say(StructureResult& into, Notice&& n);
  void Refresh(const CounterView& counters);
  bool GoOn() {
    if (++sincePoll == kRecordsPerPoll) {
      sincePoll = 0;
      Poll();
    }
    return !run.console->frame.abortRequested;
  }
  void Poll();
};

// Converts the structure of table entry `entry` from the record after its
// STRNAME (at r.position) to its ENDSTR, or to the record that ends the run.
// `carry` is the carry it is given. Sink is KeepNotices or ShowNotices. The
// text of its PXF file (records, then the header once it ended) is written
// into `text`, emptied first: a writer kept from structure to structure
// grows and faults its memory in only once.
template <class Sink>
StructureResult ConvertStructure(stream::StreamReader& r, const ConversionSettings& settings, int entry,
                                 const Carry& carry, Sink& sink, PxfFileText& text);

// The settings of the run's conversion pass.
ConversionSettings SettingsOf(const StrminRun& run);

}  // namespace strmin
