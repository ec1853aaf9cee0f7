// The hull band's ship picture kept from one draw to the next, so that after a pure pan only the
// strip the pan uncovered is drawn again, and at the same view only where ships changed: the
// picture (premultiplied BGRA, transparent where no ship is) with the view and draw-wide values it
// was drawn with, and for every ship of that draw, in the store's order, what it looked like
// (KeptShip). The layer draws the ships into this picture and composites it over the frame; labels
// and the focus brackets go on the frame after that, never in here.
//
// A draw goes into a second picture of the same size, which becomes the kept one only when the
// draw ends whole (Keep). A draw stopped half way (the view moved on while a pan was being drawn,
// as it does at every step of a drag) so leaves the last whole picture to start from, and the next
// draw moves that one by the whole pan since.
//
// A draw may start from the picture (PanFrom) only when the last draw was whole, the new view is
// the old one moved by whole pixels, every draw-wide value is the same, the last full draw is at
// most kMaxAge seconds of the target clock old, and the tracks have not changed so much since that
// the merge would give up anyway. Within that age a ship's fill may lag one step of its fade
// (1/160 of full) behind what a full draw would give, and its track may still show the oldest
// points the upkeep has cut since: the fade changes some ship in view nearly every second,
// and the upkeep cuts the oldest point of every track under way every few seconds, so a rule that
// waited for neither would never reuse the picture a second after it was drawn. Without a pan, a
// frame is drawn again for either only once a step of the fade has passed; after one, the lags
// last at most kMaxAge, and the strip the pan uncovered shows the ships as they are. Which ships
// changed otherwise is told by ShipPictureMerge.
//
// A reply moves thousands of the picture's ships at once. A draw after a pan that comes before the
// frame drawn for the reply would find that only part way through its walk, and then walk all the
// ships again; the count of track changes beside cuts since the picture's draw tells it beforehand.
//
// Owned by the ship layer and used on its drawing thread only; the layer's band threads paint into
// the pixels during a draw, as they paint into a frame's picture.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "shiplayers/ship_layer_frame.h"
#include "chartdata/viewport.h"
#include "foundation/value_types.h"
#include "render/canvas/canvas.h"
#include "render/canvas/image.h"

namespace Vantir {

// Where a ship's marks may ink on the screen: the box of them all, and a few boxes that cover them
// more closely (the body with its lines, and stretches of the track), so that a long track across
// the screen does not make all of its box count as changed. All empty when it draws nothing.
struct ShipMarkBoxes {
  static constexpr int32_t kParts = 8;
  RectI all;
  RectI parts[kParts];
  int32_t count = 0;

  ShipMarkBoxes Moved(PointI by) const;
};

// Mark boxes as a draw keeps them for every ship until the next: the box of them all as it is, and
// each closer box by its edges in 255ths of that box, rounded outward, so that a kept box never
// covers less than the box it was made from. Unpacking and packing again gives the same bytes, so
// boxes handed on from draw to draw do not grow.
struct KeptMarkBoxes {
  RectI all;
  uint8_t parts[ShipMarkBoxes::kParts][4] = {};
  uint8_t count = 0;

  static KeptMarkBoxes Of(const ShipMarkBoxes& boxes);
  RectI Part(int32_t k) const;
  ShipMarkBoxes Unpacked() const;
};

// One ship of a draw: where it stood in the store, its MMSI, a hash of everything its marks are
// made from but the view (and the fade), where its marks ink, and the point its label hangs from.
struct KeptShip {
  uint32_t index = 0;
  int32_t mmsi = 0;
  uint64_t hash = 0;
  PointI at;
  KeptMarkBoxes boxes;
};

// Every value of a draw that its ship marks depend on, beyond the ships and the view.
struct ShipPictureLook {
  ShipLayerFrame frame;  // its `now` is not compared
  bool headLine = false, vecLine = false, pastTrack = false, labelsAndDots = false;
  int32_t vecPeriod = 0;
  int32_t dashLength = 0, dashGap = 0;
  bool operator==(const ShipPictureLook& other) const;
};

// How a draw starts from the kept picture after a pan, or at the same view (no shift, nothing to
// draw again but the ships that changed): the pixels move by `shift`; `kept` is the part of the
// screen taken over as it is; the rest, the (one or two) rectangles of `redraw`, is drawn again.
// `redraw` reaches a few pixels into what the pan uncovered no more than the screen's edge did:
// marks decided by whether a point lies on the screen (track dots, bodies) ink a little beyond that
// point, and the old screen's edge now runs along the strip.
struct ShipPicturePan {
  PointI shift;
  RectI kept;
  RectI redraw[2];
  int32_t redrawCount = 0;
};

// Why a draw may not start from the kept picture, for the frame log.
enum class KeptRefusal {
  kNone,           // it may
  kNothingKept,    // no whole draw is kept (the first, or one after a draw that did not keep)
  kTooOld,         // the last full draw is older than kMaxAge
  kTracksChanged,  // the tracks changed too much since (a reply moved the ships)
  kOtherView,      // not the same view moved by whole pixels (a zoom, a turn, a resize)
  kOtherLook,      // a draw-wide value changed (settings, palette, scale band)
};

class KeptShipPicture {
 public:
  // Longest time (target clock, seconds) since the last full draw that a draw may start from it.
  static constexpr int64_t kMaxAge = 2;
  // How far (pixels) a redrawn strip reaches into the kept part beyond what the pan uncovered.
  static int32_t EdgeMargin(float lineWidth);

  // Two transparent pictures as large as the frame's (width x height), kept when they already
  // are. False when they cannot be made (nothing is kept then).
  bool Prepare(int32_t width, int32_t height);
  // The canvas of the picture a draw goes into.
  Canvas& PictureCanvas() { return canvases_[Drawn()]; }

  // Whether a draw at `viewport` with `look` at time `now`, with the tracks' change count at
  // `trackChanges` (TrackPoints::ChangesBesideCutsSoFar), may start from the picture, and how;
  // with `why`, why not.
  std::optional<ShipPicturePan> PanFrom(const Viewport& viewport, const ShipPictureLook& look, int64_t now,
                                        uint64_t trackChanges, KeptRefusal* why = nullptr) const;
  // Starts a draw from the kept picture: the picture drawn into takes its pixels moved as `pan`
  // says, clear where they are to be drawn again.
  void Shift(const ShipPicturePan& pan);
  // Whether `screen` is the whole of the pictures (from their top-left corner).
  bool Covers(const RectI& screen) const {
    return screen.left == 0 && screen.top == 0 && screen.right == images_[0].Width() &&
           screen.bottom == images_[0].Height() && images_[0].Pixels() != nullptr;
  }
  // Clears the whole picture drawn into, or a part of it.
  void ClearAll();
  void Clear(const RectI& part);
  // Lays the picture drawn into over `pixels` (as large as the picture).
  void CompositeOnto(const Canvas::PixelWrites& pixels);

  // The ships of the last whole draw, in the store's order.
  const std::vector<KeptShip>& Ships() const { return ships_; }
  size_t ShipsCapacity() const { return ships_.capacity(); }
  // Ends a draw that was not interrupted: the picture drawn into is kept, showing `ships` at
  // `viewport` with `look`; `full` when it was drawn whole (which renews its age). The draw began
  // with the tracks' change count at `trackChanges`, and its walk went over `storeShips` ships of
  // the store. A draw that does not end here leaves the kept picture as it was.
  void Keep(const Viewport& viewport, const ShipPictureLook& look, int64_t now, bool full, std::vector<KeptShip>& ships,
            uint64_t trackChanges, size_t storeShips);
  // Nothing may start from the picture (after a direct draw, or one of another band).
  void Forget() { valid_ = false; }
  bool Valid() const { return valid_; }

 private:
  // The picture drawn into: the one not kept.
  int32_t Drawn() const { return 1 - kept_; }

  Image images_[2];
  Canvas canvases_[2];
  int32_t kept_ = 0;  // which of the two is kept (when valid_)
  bool valid_ = false;
  Viewport viewport_;
  ShipPictureLook look_;
  int64_t fullAt_ = 0;
  std::vector<KeptShip> ships_;
  uint64_t trackChanges_ = 0;
  size_t storeShips_ = 0;
};

// Compares the ships of a draw, as its walk hands them over in the store's order, with those kept
// from the last draw, for a draw that starts from the kept picture after `pan`: where a ship was
// added, removed or changed (in anything but its fade and the cuts of its track's oldest points),
// the kept part is wrong both where it was (moved by the pan) and where it is, and those boxes
// (Dirty, merged where they meet) are to be cleared and drawn again. Ships entering or leaving the
// ships' query rectangle with long tracks are the common case. Both lists go in the store's order,
// so one pass compares them; a ship the store moved to another place counts as removed from the
// old place and added at the new. When the boxes grow too many or too large, drawing everything
// costs less: the merge gives up.
class ShipPictureMerge {
 public:
  static constexpr size_t kMaxDirty = 24;

  ShipPictureMerge(const std::vector<KeptShip>& kept, const ShipPicturePan& pan, const RectI& screen);
  // The next ship of the draw; false once the merge gave up.
  bool Take(const KeptShip& ship);
  // After the last ship: false when the merge gave up.
  bool Finish();
  // The boxes of the kept part to draw again, within the screen.
  const std::vector<RectI>& Dirty() const { return dirty_; }

 private:
  // Adds a box to draw again when it meets the kept part; false when that is too much.
  bool AddDirty(const RectI& box);
  bool AddDirty(const KeptMarkBoxes& boxes, PointI shift);

  const std::vector<KeptShip>& kept_;
  const ShipPicturePan& pan_;
  RectI screen_;
  int64_t maxArea_ = 0;
  std::vector<RectI> dirty_;
  size_t next_ = 0;
  bool going_ = true;
};

}  // namespace Vantir
