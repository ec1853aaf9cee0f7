// The frame log: when the program runs with CORVANE_FRAME_LOG=FILE, the render thread appends one
// line to FILE for every frame it finishes and shows, so that the frame times of the running
// program can be read and summed up (see README.md). A line holds four fields apart by spaces,
// then the frame's parts as name=value fields:
//
//   <seconds since the log was opened> <kind> <wall milliseconds on the render thread> <ships>
//   tries=<attempts> since=<ms> cpu=<ms> layers=<ms> tiles=<count> webtiles=<count> drawn=<word>
//
// The kind is `pan` (the view was moved by a pan since the frame before), `refresh` (the same view,
// only the frame layers drawn again over the kept chart picture) or `full` (everything else: a
// zoom, a turn, a resize, a redraw after a change of settings or chart data, the first frame). The
// milliseconds are those of the attempt that finished the frame; the ships are those the ship
// layer put on it. The parts are FrameParts'.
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
// Where a frame's time went and how it came about. A wake (a view change, a pause) cuts an attempt
// short and the next one starts the frame again: every step of a drag does so to the frame of the
// step before.
struct FrameParts {
  int32_t tries = 0;            // the attempts: those cut short, and the one that showed the frame
  int64_t firstStartNs = 0;     // when the first of them began (steady clock): `since` ends the line's ms
  int64_t cpuNs = 0;            // processor time of all the program's threads over the attempt that showed it
  int64_t layersNs = 0;         // of that attempt's wall time, the frame layers' draws (the ships, with the
                                // wait for the walk their BeginFrame started)
  int32_t tilesDrawn = 0;       // chart tiles that attempt drew anew rather than from the tile cache
  int32_t webTilesDecoded = 0;  // web-map tiles that attempt decoded rather than took as kept pictures
  const char* drawn = nullptr;  // the frame layers' words for how they drew (TrackingLayer::HowDrawn), or null
};

// Render thread: one line for a frame drawn from `startNs` to `endNs` (steady clock). Nothing while
// no log is open.
void LogFrame(FrameKind kind, int64_t startNs, int64_t endNs, int64_t ships, const FrameParts& parts);
// Lines written since the log was opened.
int64_t FrameLogLines();

}  // namespace Vantir
