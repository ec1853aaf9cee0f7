// The lower block of the single-ship playback panel: the ship held in the own-ship record (the
// replayed ship while a replay runs, else the own ship) as a separator line, its name, its
// dimensions, heading and rate of turn, course and speed. The draw handlers read the record afresh
// at every repaint through the shell's own-ship accessors; the block keeps no data of its own.
//
// UI thread only (the accessors take the own-ship mutex for each read). The text functions are
// pure, so that what the block shows can be checked without drawing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/widgets/paired_readout_view.h"

namespace Vantir::UI {

class TextView;

// "180.5 x 30.2 / 10.5": length and width (decimetres) and draught (millimetres) in metres.
std::string FormatDimensions(int32_t lengthDm, int32_t widthDm, int32_t draughtMm);
// The own-ship record's dimensions as FormatDimensions writes them.
std::string OwnShipDimensionsText();
// The five pieces the dimensions are drawn in, alternating value and separator:
// "180.5", " x", " 30.2", " /", " 10.5". Fewer when the text lacks a separator.
std::vector<std::string> DimensionPieces(const std::string& text);
// The name as shown: "---" for an empty name.
std::string ShipNameText(const std::string& name);

// The two halves of the readouts from a GpsVector ([age, lon, lat, sog, cog, hdg, rot, source]).
// A vector of another length shows every value as unavailable.
void FillHeadingTurn(const std::vector<int32_t>& gps, ParallelView& view);
void FillCourseSpeed(const std::vector<int32_t>& gps, ParallelView& view);

// Install the block's draw handlers, each in place of the view's own; those of the labels and
// readouts fill the view from the own-ship record and then call the handler they replaced.
void InstallSeparatorDraw(uiView* separator);
void InstallShipNameDraw(TextView* label);
void InstallDimensionsDraw(TextView* label);
void InstallHeadingTurnDraw(ParallelView* readout);
void InstallCourseSpeedDraw(ParallelView* readout);

}  // namespace Vantir::UI
