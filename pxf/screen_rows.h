#pragma once
// Where the transfer tool's lines stand on its screen.

namespace pxf {

inline constexpr int kProcessLineRow = 6;    // what the job converts, from where to where
inline constexpr int kStepLineRow = 8;       // the step under way
inline constexpr int kFilesLineRow = 13;     // the Files Generated line
inline constexpr int kMessagePanelRow = 16;  // first row cleared after a message
inline constexpr int kMessageTopRow = 18;    // boxed messages; the Full and Count lines from here
inline constexpr int kQuestionRow = 19;      // questions
inline constexpr int kAbortedLineRow = 19;   // the line of an aborted run

}  // namespace pxf
