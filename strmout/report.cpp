/*
 * Lays out the conversion report and passes it line by line to the run's console. For each cell
 * StartCellReport has to come first: it stores the name and clears the flag that PrintCheckLine
 * and PrintCellCounts share to get the name on paper once. Check lines may follow, then the
 * counts, which are read from run.counts at that moment.
 */
#include "strmout/report.h"

#include "console/report_printer.h"
#include "platform/clock.h"
#include "platform/number_form.h"
#include "strmout/messages.h"

namespace strmout {

std::string ZoneLine(const std::vector<std::string>& items) {
  std::string line;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) {
      // The next zone start lies beyond the current length, so resize only pads and does not cut.
      // An item that exactly fills its zone is followed by a whole blank one: with zones of 10, a
      // length of 10 moves on to 20.
      const std::size_t zone = (line.size() / kPrintZone + 1) * kPrintZone;
      line.resize(zone, ' ');
    }
    line += items[i];
  }
  return line;
}

void PrintReportHeader(StrmoutRun& run) {
  console::Console& c = *run.console;
  const JobParameters& job = run.job;
  console::PrintReportLine(c, ReportTitleLine(platform::DateText(), platform::TimeText()));
  console::PrintReportLine(c, "");
  console::PrintReportLine(c, std::string(kReportStreamFile) + job.streamName + ".CSF");
  console::PrintReportLine(c, std::string(kReportLibraryName) + job.libraryName);
  console::PrintReportLine(c, std::string(kReportUnitName) + job.unitName);
  console::PrintReportLine(c, std::string(kReportCalmaUnits) + PrintedDouble(job.calmaUnitsPerUnit));
  console::PrintReportLine(c, std::string(kReportDravUnits) + platform::PrintedSingle(job.dravUnitsPerUnit));
  // The line explains the 25.4 um per mil behind the scale, so it is printed only for standard
  // units in mils.
  if (job.standardUnits && job.unitName == "mil") {
    console::PrintReportLine(c, MilStandardUnitsLine(job.calmaUnitsPerUnit));
  }
  console::PrintReportLine(c, "");
}

void PrintRankHeader(StrmoutRun& run, int rank) {
  console::Console& c = *run.console;
  console::PrintReportLine(c, "");
  console::PrintReportLine(c, RankLine(rank));
  console::PrintReportLine(c, ZoneLine({std::string(kStructure), std::string(kBoundariesPrinted),
                                        std::string(kPaths), std::string(kSrefs)}));
}

void StartCellReport(StrmoutRun& run, std::string_view name) {
  run.reportCellName = std::string(name);
  run.nameLinePrinted = false;
}

void PrintCheckLine(StrmoutRun& run, std::string_view text) {
  console::Console& c = *run.console;
  // Leaving before the flag is touched keeps nameLinePrinted from claiming a name line that was
  // not printed.
  if (!c.printing) return;
  // The first check of a cell puts the name on its own line; later ones find the flag set.
  if (!run.nameLinePrinted) {
    console::PrintReportLine(c, run.reportCellName);
    run.nameLinePrinted = true;
  }
  console::PrintReportLine(c, std::string(11, ' ') + std::string(text));
}

void PrintCellCounts(StrmoutRun& run) {
  console::Console& c = *run.console;
  // Once the name is printed, an empty first item takes its place; ZoneLine still moves to the
  // second zone, so the counts stay under their headings.
  console::PrintReportLine(c, ZoneLine({run.nameLinePrinted ? std::string() : run.reportCellName,
                                        platform::PrintedNumber(run.counts.boundaries),
                                        platform::PrintedNumber(run.counts.paths),
                                        platform::PrintedNumber(run.counts.srefs)}));
}

void PrintEnding(StrmoutRun& run, std::string_view ending) {
  console::Console& c = *run.console;
  console::PrintReportLine(c, "");
  console::PrintReportLine(c, "");
  console::PrintReportLine(c, ending);
}

}  // namespace strmout
