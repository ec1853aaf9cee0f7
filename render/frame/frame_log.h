// The frame log: when the program runs with CORVANE_FRAME_LOG=FILE, the render thread appends one
// line to FILE for every frame it finishes and shows, so that the frame times of the running
// program can be read and summed up (see README.md). A line holds four fields apart by spaces:
//
//   <seconds since the log was opened> <kind> <wall milliseconds on the render thread> <ships>
//
// The kind is `pan` (the view was moved by a pan since the frame before), `refresh` (the same view,
// only the frame layers drawn again over the kept chart picture) or `full` (everything else: a
// zoom, a turn, a resize, a redraw after a change of settings or chart data, the first frame). The
// milliseconds are those of the attempt that finished the frame; the ships are those the ship
// layer put on it.
#pragma once

#include <cstdint>
#include <string>

namespace Vantir {

enum class FrameKind { kRefresh, kPan, kFull };

// The kind's word in the log.
const char* FrameKindName(FrameKind kind);

// Opens FILE for appending (creating it) and starts the log's clock; a log already open is closed
// first. False, with no log, when the file cannot be opened.
bool OpenFrameLog(const std::string& path);
void CloseFrameLog();
bool FrameLogOpen();
// Render thread: one line for a frame drawn from `startNs` to `endNs` (steady clock). Nothing while
// no log is open.
void LogFrame(FrameKind kind, int64_t startNs, int64_t endNs, int64_t ships);
// Lines written since the log was opened.
int64_t FrameLogLines();

}  // namespace Vantir
