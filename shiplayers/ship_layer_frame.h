// What one draw of the ship layer works with, taken once at its start and dropped at its end: the
// screen rectangle, the scale band, line width, palette colours, the target clock, the pilot plan's
// ships and the ship-type styles; and the colour and fading of one ship from them. Render thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_set>

#include "foundation/value_types.h"

namespace Vantir {

class Palette;
struct Mercator;
struct Viewport;

// Scale denominators of the ship layer's bands: above the first only compact positions are drawn
// (as dots), above the second ships are triangles, at or below it hulls with lines and labels; track
// dots and labels only below the third.
inline constexpr double kShipDotsScale = 1000000;
inline constexpr double kShipHullsScale = 50000;
inline constexpr double kShipLabelsScale = 100000;

// Fill alpha of a ship whose last report is new (or of unknown time).
inline constexpr uint8_t kFreshShipAlpha = 160;

struct ShipTypePaint {
  bool hidden = false;
  bool coloured = false;
  Color colour;
};

struct ShipLayerFrame {
  RectI screen;
  float pixelSizeMm = 0.2f;
  double denominator = 0;  // the scale 1:N at map point (0, 0)
  float lineWidth = 1;     // 0.2 mm, at least one pixel
  Color base, highlight, track, labelText, labelHalo;
  int64_t now = 0;
  int32_t fadePeriod = 0;  // seconds over which a ship's fill fades out
  std::unordered_set<int32_t> planMmsis;
  Color planColour;
  std::array<ShipTypePaint, 256> typePaint;
};

// The frame's values for a viewport; `palette` may be null (no colours by token then).
void TakeShipLayerFrame(const Viewport& viewport, const Palette* palette, ShipLayerFrame* frame);

// The map rectangle whose ships may show in the frame: the screen's map rectangle grown by 500 m on
// the ground at each corner, within the world.
RectD ShipQueryRect(const Viewport& viewport, const RectI& screen, const Mercator& projection);

// The colour of the layer's ships in a palette: darker in the dusk and night palettes.
Color BaseShipColour(uint8_t paletteId);

// A ship's colour: pilot plan, then ship group, then alert rule, then ship type, then the base colour.
// False when the ship's type is hidden (the ship is not drawn at all).
bool ShipColour(const ShipLayerFrame& frame, uint8_t shipType, int32_t mmsi, Color* colour);
// A compact position's dot colour: pilot plan, ship group, alert rule, else `fallback`.
Color PositionColour(const ShipLayerFrame& frame, int32_t mmsi, Color fallback);

// One ship of a run coloured at once: its type and MMSI in, its colour out; `shown` false for a
// hidden type (the ship is not drawn).
struct ShipColourItem {
  uint8_t type = 0;
  int32_t mmsi = 0;
  Color colour;
  bool shown = true;
};
// ShipColour for each item, with the group-colour and rule-colour mutexes taken once for the run
// instead of once per ship.
void ShipColours(const ShipLayerFrame& frame, ShipColourItem* items, size_t count);
// PositionColour for each item (its type is not used), the same way.
void PositionColours(const ShipLayerFrame& frame, Color fallback, ShipColourItem* items, size_t count);

// Fill alpha for a ship last reported at `posTime`: full (160) for an unknown or future time, fading
// linearly to 0 over `fadePeriod` seconds.
uint8_t ShipFadeAlpha(int64_t posTime, int64_t now, int32_t fadePeriod);

}  // namespace Vantir
