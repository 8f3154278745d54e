#pragma once
// What the jobs share: reading steps, questions and the panel lines.
#include <string>
#include <string_view>

#include <vector>

#include "celldb/catalogue.h"
#include "celldb/open_drawing.h"
#include "pxf/pxf_run.h"
#include "pxf/screen_rows.h"

namespace pxf {

void ShowStepLine(PxfRun& run, std::string_view text);
void ShowFilesLine(PxfRun& run, std::string_view text);

// A yes/no question at row 19: the text, its default in parentheses, the
// answer typed after it; yes only for "y" or "Y".
bool AskQuestion(PxfRun& run, int column, std::string_view text, std::string_view defaultAnswer);
bool AskReplaceQuestion(PxfRun& run);

// The parts of the drawing in `dir` a job needs: the lock as a step of its
// own, each file as a reading step with that file in hand for the trap.
celldb::OpenedDrawing OpenDrawingParts(PxfRun& run, const std::string& dir, std::vector<celldb::DrawingPart> parts,
                                       celldb::DrawingUse use = celldb::DrawingUse::kRead);

// Reads dir + "CELLS.DBD" into the run's catalogue as a reading step.
// Shows the missing or refused message itself.
celldb::CatalogueStatus LoadCatalogue(PxfRun& run, const std::string& dir, bool& failed);
// Reads dir + "CONSTS.DBD" into the run's constants as a reading step; false
// when it is missing (the message shown here) or the trap abandoned it.
bool LoadConstants(PxfRun& run, const std::string& dir);

// Reads a whole file as a reading step; false when it is missing or failed
// (the trap has said why) or longer than maxBytes (refused unread, with a
// warning naming it).
bool ReadFileStep(PxfRun& run, const std::string& fullName, std::string& bytes, std::int64_t maxBytes);

// The longest PXF file of one cell the tables can hold, however generously
// its items are spaced.
std::int64_t MaxPxfFileBytes(const celldb::FormLimits& limits);

}  // namespace pxf
