// The ship layer's per-draw values and ship colours.
#include "shiplayers/ship_layer_frame.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#include "ais/ship_colour_tables.h"
#include "ais/ship_settings.h"
#include "ais/target_clock.h"
#include "chartdata/mercator.h"
#include "chartdata/viewport.h"
#include "net/pilot_plan_feed.h"
#include "net/service_config.h"
#include "presentation/colour_tables.h"
#include "render/canvas/display_units.h"

namespace Vantir {

namespace {

Color TokenColour(const Palette* palette, const char* token) {
  return palette ? palette->ColourByToken(token) : Color{};
}

// The pilot plan's ships and colour, copied under the plan's mutex.
void TakePilotPlan(ShipLayerFrame* frame) {
  PilotPlanFeedState& feed = PilotPlanFeed();
  std::lock_guard<std::mutex> lock(feed.pilotPlanMutex);
  // The set is copied whole, so looking up a ship later in the draw needs no lock.
  frame->planMmsis = feed.currentPilotPlan.mmsis;
  frame->planColour = feed.currentPilotPlan.defaultColor;
}

// The ship-type styles, copied once per draw so that no ship takes their mutex.
void TakeTypeStyles(ShipLayerFrame* frame) {
  // Types without a style keep this default: shown, and without a colour of their own.
  frame->typePaint.fill(ShipTypePaint{});
  std::lock_guard<std::mutex> lock(ShipTypeStylesMutex());
  for (const auto& [code, item] : ShipTypeStyles()) {
    ShipTypePaint& paint = frame->typePaint[code];
    paint.hidden = !item.visible;
    // A colour without exactly three components is ignored, and the type's ships fall back to the
    // base colour.
    if (item.color.size() == 3) {
      paint.coloured = true;
      paint.colour = Color::FromRgb(uint8_t(item.color[0]), uint8_t(item.color[1]), uint8_t(item.color[2]));
    }
  }
}

// Moves a corner of the query rectangle outwards by 500 m on the ground at its own latitude.
double GroundMarginAt(double x, double y, const Mercator& projection) {
  double lon, lat;
  projection.Inverse(x, y, &lon, &lat);
  // Mercator stretches the ground by the semi-major axis over the parallel's radius: at 60 degrees
  // that is about 2, so 500 m become about 1,000 map units.
  return 500 * projection.semiMajorAxis / projection.ParallelRadius(lat);
}

// Leaves the colour untouched when it returns false; the callers rely on this to keep the type,
// base or fallback colour they put there first.
bool PlanColour(const ShipLayerFrame& frame, int32_t mmsi, Color* colour) {
  if (frame.planMmsis.empty() || !frame.planMmsis.count(mmsi)) return false;
  *colour = frame.planColour;
  return true;
}

}  // namespace

Color BaseShipColour(uint8_t paletteId) {
  switch (paletteId) {
    case 1: return Color::FromRgb(23, 77, 125);
    case 2: return Color::FromRgb(15, 44, 76);
    default: return Color::FromRgb(35, 111, 179);
  }
}

// Fills the frame before any ship is coloured, so that all ships of a draw are judged by the same
// clock, plan and styles. The plan's mutex is released before the styles' mutex is taken.
void TakeShipLayerFrame(const Viewport& viewport, const Palette* palette, ShipLayerFrame* frame) {
  frame->screen = RectI{viewport.screenX, viewport.screenY, viewport.screenX + viewport.screenWidth,
                        viewport.screenY + viewport.screenHeight};
  frame->pixelSizeMm = GetPixelSizeMm();
  // At 0.2 mm a metre of screen holds 5,000 pixels; with a viewport scale of 0.1 the denominator
  // is about 50,000, which still counts as the hull band.
  frame->denominator = double(1000.0f / frame->pixelSizeMm) / viewport.scale;
  frame->lineWidth = std::max(1.0f, 0.2f / frame->pixelSizeMm);
  frame->base = BaseShipColour(palette ? palette->id : 0);
  frame->highlight = TokenColour(palette, "DNGHL");
  frame->track = TokenColour(palette, "SYTRK");
  frame->labelText = TokenColour(palette, "SHIPS");
  frame->labelHalo = TokenColour(palette, "DEPMD");
  frame->now = CurrentTime();
  frame->fadePeriod = ShipSettings::Instance().shipExpiry.load();
  TakePilotPlan(frame);
  TakeTypeStyles(frame);
}

RectD ShipQueryRect(const Viewport& viewport, const RectI& screen, const Mercator& projection) {
  RectD r = viewport.ScreenRectToMap(RectD{double(screen.left), double(screen.top), double(screen.right),
                                           double(screen.bottom)},
                                     false);
  // Each corner has its own margin because the stretch differs with latitude.
  const double d0 = GroundMarginAt(r.left, r.top, projection);
  const double d1 = GroundMarginAt(r.right, r.bottom, projection);
  // Near the poles the margin grows steeply, so the grown rectangle is cut to the world.
  r.left = std::max(r.left - d0, -Viewport::kWorldHalf);
  r.top = std::max(r.top - d0, -Viewport::kWorldHalf);
  r.right = std::min(r.right + d1, Viewport::kWorldHalf);
  r.bottom = std::min(r.bottom + d1, Viewport::kWorldHalf);
  return r;
}

bool ShipColour(const ShipLayerFrame& frame, uint8_t shipType, int32_t mmsi, Color* colour) {
  const ShipTypePaint& type = frame.typePaint[shipType];
  // A hidden type wins over the pilot plan and the colour tables, and the caller's colour is then
  // left unwritten.
  if (type.hidden) return false;
  *colour = type.coloured ? type.colour : frame.base;
  if (!PlanColour(frame, mmsi, colour)) LookupShipColour(mmsi, colour);
  return true;
}

// Takes no ship type, so hiding a type does not remove its ships' dots.
Color PositionColour(const ShipLayerFrame& frame, int32_t mmsi, Color fallback) {
  Color colour = fallback;
  if (!PlanColour(frame, mmsi, &colour)) LookupShipColour(mmsi, &colour);
  return colour;
}

namespace {

// Colours from the group-colour table, else the rule-colour table, for the items still `open`
// (each table's mutex taken once); an item found in a table is no longer open.
void TableColours(ShipColourItem* items, size_t count, std::vector<uint8_t>& open) {
  {
    // Held only for this block, so the group and rule mutexes are never held together here. A null
    // table counts as one without entries.
    std::lock_guard<std::mutex> lock(GroupColourMutex());
    if (const ShipColourTable* groups = GroupColourTable()) {
      for (size_t i = 0; i < count; ++i) {
        if (!open[i]) continue;
        const auto found = groups->find(items[i].mmsi);
        if (found == groups->end()) continue;
        items[i].colour = found->second;
        // Closing the item keeps the rule table from overwriting its group colour.
        open[i] = 0;
      }
    }
  }
  std::lock_guard<std::mutex> lock(RuleColourMutex());
  if (const ShipColourTable* rules = RuleColourTable()) {
    for (size_t i = 0; i < count; ++i) {
      if (!open[i]) continue;
      const auto found = rules->find(items[i].mmsi);
      if (found != rules->end()) items[i].colour = found->second;
    }
  }
}

}  // namespace

// Works in two passes: type and plan colours come from the frame without a lock, then the tables
// are searched for the items still open.
void ShipColours(const ShipLayerFrame& frame, ShipColourItem* items, size_t count) {
  std::vector<uint8_t> open(count, 0);
  for (size_t i = 0; i < count; ++i) {
    ShipColourItem& item = items[i];
    const ShipTypePaint& type = frame.typePaint[item.type];
    item.shown = !type.hidden;
    item.colour = type.coloured ? type.colour : frame.base;
    // Hidden ships and ships of the plan are closed from the start, so no table lookup is spent on
    // them.
    open[i] = item.shown && !PlanColour(frame, item.mmsi, &item.colour);
  }
  TableColours(items, count, open);
}

void PositionColours(const ShipLayerFrame& frame, Color fallback, ShipColourItem* items, size_t count) {
  std::vector<uint8_t> open(count, 0);
  for (size_t i = 0; i < count; ++i) {
    // Items may be reused from an earlier run, so both outputs are written for each one.
    items[i].shown = true;
    items[i].colour = fallback;
    open[i] = !PlanColour(frame, items[i].mmsi, &items[i].colour);
  }
  TableColours(items, count, open);
}

uint8_t ShipFadeAlpha(int64_t posTime, int64_t now, int32_t fadePeriod) {
  // Tested before the period, so an unknown or future time gives the full alpha even when the
  // period is zero.
  if (posTime <= 0 || posTime >= now) return kFreshShipAlpha;
  // Also keeps the division below from dividing by zero.
  if (fadePeriod <= 0) return 0;
  const double r = double(now - posTime) / fadePeriod;
  if (r >= 1) return 0;
  // With a period of 600 s and a report 150 s old, r is 0.25 and the alpha 120. The test above
  // keeps the value from going negative before it is narrowed to a byte.
  return uint8_t(std::lround((1 - r) * kFreshShipAlpha));
}

}  // namespace Vantir
