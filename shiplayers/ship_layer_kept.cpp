// The hull band drawn into a picture of its own (KeptShipPicture), laid over the frame, with the
// labels and the focus brackets drawn on the frame after it. After a pure pan the picture is moved
// and only the strip the pan uncovered is drawn, with the places where ships changed since; ships
// unchanged and outside the strip are not placed on the screen at all unless such a pass draws them
// (ShipPictureMerge, KeptShipPicture::PanFrom say when the picture may be used, and how stale a
// fill may be). The passes after the walk (the pan's second strip, the places of changed ships)
// copy again from the store only the ships of the walk whose marks reach into their part, and find
// each as the walk drew it; a ship changed meanwhile makes the layer draw everything in one walk.
// Nothing of a ship's copy outlives the run it was drawn from: between draws the layer holds, per
// ship, only what the kept picture compares (KeptShip).
// The walk reads no canvas of the frame: a frame may begin it on the layer's own thread while the
// layers below are drawn, and its draw lays the picture over the canvas once the walk is done.
#include "shiplayers/ship_layer.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "ais/ship_colour_tables.h"
#include "render/canvas/canvas.h"
#include "shiplayers/ship_layer_walk.h"

namespace Vantir {

namespace {

// How far beyond the screen lines and bodies of the kept picture are cut.
constexpr int32_t kGeometryReach = 1 << 20;

// A 64-bit hash fed word by word.
class ShipHasher {
 public:
  void Add(uint64_t v) {
    h_ = (h_ ^ v) * 0x9E3779B97F4A7C15ull;
    h_ ^= h_ >> 29;
  }
  void AddDouble(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    Add(bits);
  }
  uint64_t Value() const { return h_; }

 private:
  uint64_t h_ = 0xCBF29CE484222325ull;
};

// HowDrawn's word for a draw of every ship, with why it did not start from the kept picture.
const char* WholeDrawWord(KeptRefusal why) {
  switch (why) {
    case KeptRefusal::kTooOld:
      return "whole-old";
    case KeptRefusal::kTracksChanged:
      return "whole-moved";
    case KeptRefusal::kOtherView:
      return "whole-view";
    case KeptRefusal::kOtherLook:
      return "whole-look";
    case KeptRefusal::kNone:
    case KeptRefusal::kNothingKept:
      break;
  }
  return "whole";
}

}  // namespace

bool ShipLayer::TakeKept(const Walk& walk, ShipCopy& ship, size_t* from) const {
  if (ship.selected) return false;  // its box is wanted for the brackets
  const std::vector<KeptShip>& kept = *walk.kept;
  const auto before = [](const KeptShip& a, uint32_t index) { return a.index < index; };
  // A few steps on from where the last ship was found, else a search of the part it lies in.
  constexpr size_t kSteps = 8;
  auto it = kept.begin() + ptrdiff_t(std::min(*from, kept.size()));
  if (it != kept.begin() && std::prev(it)->index >= ship.index) {
    it = std::lower_bound(kept.begin(), it, ship.index, before);
  } else {
    const auto near = it + ptrdiff_t(std::min<size_t>(kSteps, size_t(kept.end() - it)));
    while (it != near && it->index < ship.index) ++it;
    if (it == near && near != kept.end() && it->index < ship.index) it = std::lower_bound(near, kept.end(), ship.index, before);
  }
  *from = size_t(it - kept.begin());
  if (it == kept.end() || it->index != ship.index || it->mmsi != ship.mmsi || it->hash != ship.hash) return false;
  const PointI shift = walk.pan->shift;
  ship.boxes = it->boxes.Unpacked().Moved(shift);
  // Packed again, the moved boxes are the kept ones with the box of them all moved.
  ship.keptBoxes = it->boxes;
  ship.keptBoxes.all = it->boxes.all.Moved(shift);
  ship.at = PointI{it->at.x + shift.x, it->at.y + shift.y};
  // Drawn by the walk itself only within the first strip; the rest is drawn by walks of their own.
  return !ship.boxes.all.Meets(walk.pan->redraw[0]);
}

// The label is left out: labels are drawn apart from the kept picture. A track counts as changed
// by any change of its points (its version) but cuts of its oldest points by age.
uint64_t ShipLayer::HashOfShip(const ShipCopy& ship, const ShipColourItem& colour) {
  ShipHasher h;
  h.Add(uint64_t(uint32_t(ship.mmsi)) | uint64_t(ship.selected) << 32 | uint64_t(ship.type) << 40 |
        uint64_t(colour.shown) << 48);
  h.AddDouble(ship.x);
  h.AddDouble(ship.y);
  h.Add(uint64_t(ship.hdg) | uint64_t(ship.cog) << 16 | uint64_t(ship.speed) << 32 | uint64_t(uint16_t(ship.rateOfTurn)) << 48);
  h.Add(uint64_t(ship.posTime));
  h.Add(uint64_t(ship.length) | uint64_t(ship.width) << 16 | uint64_t(ship.left) << 32 | uint64_t(ship.trail) << 48);
  h.AddDouble(ship.latitude);
  h.Add(uint64_t(colour.colour.r) | uint64_t(colour.colour.g) << 8 | uint64_t(colour.colour.b) << 16 |
        uint64_t(colour.colour.a) << 24 | uint64_t(ship.codedPoints != 0) << 32);
  if (ship.codedPoints != 0) {
    h.Add(ship.trackVersion);
  }
  return h.Value();
}

void ShipLayer::DrawKeptHulls(Canvas& canvas, const Walk& walk) {
  FinishKeptHulls(canvas, walk, WalkIntoPicture(walk));
}

ShipLayer::KeptHullsWalk ShipLayer::WalkIntoPicture(const Walk& walk) {
  const ShipLayerFrame& frame = walk.frame;
  // A picture made anew (the frame's size changed) has nothing to start from.
  const ShipPicturePan* pan = kept_.Valid() ? walk.pan : nullptr;
  // Over the whole picture the bands clear it, each its own rows, before they paint their first
  // marks into them, and lay it over the frame once they have painted their last.
  const bool whole = kept_.Covers(frame.screen);
  if (pan != nullptr) {
    kept_.Shift(*pan);
  } else if (!whole) {
    kept_.ClearAll();
  }
  // Lines and bodies are cut far beyond the screen, so that the marks on it do not depend on where
  // its edges are: a picture moved by a pan is the picture drawn at the new view.
  const RectI geometry = frame.screen.Grown(kGeometryReach);
  painter_.BindCanvas(&kept_.PictureCanvas());
  painter_.SetClipRect(geometry);
  clipper_.SetClipWindow(geometry);
  KeptHullsWalk walked;
  const uint64_t walkedAgain = hullDraws_.walkedAgain;
  walked.end = WalkKeptHulls(walk, pan == nullptr && whole, pan, &walked.selected, &walked.partial);
  walked.again = hullDraws_.walkedAgain != walkedAgain;
  return walked;
}

void ShipLayer::FinishKeptHulls(Canvas& canvas, const Walk& walk, const KeptHullsWalk& walked) {
  const ShipLayerFrame& frame = walk.frame;
  const HullFlags& flags = *walk.hull;
  const ShipPictureLook& look = values_->look;
  const bool whole = kept_.Covers(frame.screen);
  Canvas::PixelWrites pixels;
  const bool onto = canvas.BeginPixelWrites(&pixels);
  bool composited = false;
  if (onto && whole && kept_.Covers(RectI{0, 0, pixels.width, pixels.height})) {
    if (!(marks_.Clip() == frame.screen)) marks_.Begin(frame.screen);
    composited = marks_.CompositeOnto(pixels.data, pixels.stride);
  }
  // The labels are placed while the bands paint (placing reads no pixel), and drawn after.
  const bool labelled = flags.labelType != 0 && !labels_.empty();
  if (labelled) PlaceLabels(frame);
  marks_.End();
  painter_.UnbindCanvas();
  if (onto) {
    if (!composited) kept_.CompositeOnto(pixels);
    canvas.EndPixelWrites();
  }
  // A draw stopped half way leaves the picture kept before it.
  if (walked.end == KeptWalk::kWhole) {
    SortKeptShips();
    kept_.Keep(walk.viewport, look, frame.now, !walked.partial, keptShips_, values_->trackChanges, walkStoreShips_);
    ++(walked.partial ? hullDraws_.partial : hullDraws_.full);
  }
  howDrawn_ = walked.partial ? "kept" : walked.again ? "again" : WholeDrawWord(values_->refusal);
  EmptyKeptShips();
  painter_.BindCanvas(&canvas);
  painter_.SetClipRect(frame.screen);
  if (labelled) {
    marks_.Begin(frame.screen);
    DrawPlacedLabels(frame);
    marks_.End();
  }
  labels_.clear();
  DrawSelectionMark(walked.selected, frame);
  painter_.UnbindCanvas();
}

ShipLayer::KeptWalk ShipLayer::WalkKeptHulls(const Walk& walk, bool clear, const ShipPicturePan* pan,
                                             RectI* selectedBox, bool* partial) {
  const ShipLayerFrame& frame = walk.frame;
  labels_.clear();
  EmptyKeptShips();
  keptInOrder_ = true;
  *partial = pan != nullptr;
  std::optional<ShipPictureMerge> merge;
  if (pan != nullptr) merge.emplace(kept_.Ships(), *pan, frame.screen);
  marks_.Begin(frame.screen, pan != nullptr ? pan->redraw[0] : frame.screen);
  if (clear && !marks_.ClearScreen()) kept_.ClearAll();
  // Too much changed for the kept picture: everything is drawn again, by a new walk.
  bool walkAgain = false;
  if (pan == nullptr) NoteWholeWalk();
  const bool whole = WalkRuns(walk, [&](Run& run) {
    const size_t first = keptShips_.size();
    NoteHullRun(*walk.hull, run, selectedBox, &keptShips_);
    if (*partial) {
      bool right = true;
      for (size_t k = first; k < keptShips_.size() && right; ++k) right = merge->Take(keptShips_[k]);
      if (!right) {
        walkAgain = true;
        return false;
      }
    }
    return RecordHullRun(walk, run);
  });
  KeptWalk end = whole ? KeptWalk::kWhole : walkAgain ? KeptWalk::kWalkAgain : KeptWalk::kInterrupted;
  if (end == KeptWalk::kWhole && *partial) {
    SortKeptShips();
    if (!merge->Finish()) {
      end = KeptWalk::kWalkAgain;
    } else {
      if (pan->redrawCount == 2) end = RedrawPart(walk, pan->redraw[1], false);
      // What changed in the kept part: cleared and drawn again.
      for (size_t k = 0; k < merge->Dirty().size() && end == KeptWalk::kWhole; ++k) {
        end = RedrawPart(walk, merge->Dirty()[k], true);
      }
    }
  }
  if (end != KeptWalk::kWalkAgain) return end;
  // The store has moved on too far from the kept picture: a later draw would only find that again
  // (the store changes on, it does not go back), so none starts from it, also when this one stops.
  kept_.Forget();
  *partial = false;
  marks_.End();
  kept_.ClearAll();
  labels_.clear();
  keptShips_.clear();
  shipsInFrame_ = 0;
  keptInOrder_ = true;
  *selectedBox = RectI{};
  marks_.Begin(frame.screen);
  Walk whole2 = walk;
  whole2.pan = nullptr;
  whole2.kept = nullptr;
  ++hullDraws_.walkedAgain;
  NoteWholeWalk();
  StartFilling(whole2);
  const bool again = WalkRuns(whole2, [&](Run& run) {
    NoteHullRun(*walk.hull, run, selectedBox, &keptShips_);
    return RecordHullRun(whole2, run);
  });
  return again ? KeptWalk::kWhole : KeptWalk::kInterrupted;
}

void ShipLayer::EmptyKeptShips() {
  keptShips_.clear();
  const size_t ships = kept_.Ships().size();
  const size_t room = ships + ships / 8 + 64;
  if (keptShips_.capacity() >= room && keptShips_.capacity() <= room + room / 2) return;
  std::vector<KeptShip>().swap(keptShips_);
  keptShips_.reserve(room);
}

void ShipLayer::SortKeptShips() {
  if (keptInOrder_) return;
  std::stable_sort(keptShips_.begin(), keptShips_.end(),
                   [](const KeptShip& a, const KeptShip& b) { return a.index < b.index; });
  keptInOrder_ = true;
}

ShipLayer::KeptWalk ShipLayer::RedrawPart(const Walk& walk, const RectI& part, bool clear) {
  partShips_.clear();
  for (size_t k = 0; k < keptShips_.size(); ++k) {
    const KeptMarkBoxes& boxes = keptShips_[k].boxes;
    if (boxes.count != 0 && boxes.all.Meets(part)) partShips_.push_back(uint32_t(k));
  }
  marks_.End();
  if (clear) kept_.Clear(part);
  if (partShips_.empty()) return KeptWalk::kWhole;
  marks_.Begin(walk.frame.screen, part);
  Walk again = walk;
  again.pan = nullptr;
  again.kept = nullptr;
  again.drawn = &keptShips_;
  again.part = &partShips_;
  StartFilling(again);
  bool changed = false;
  const bool whole = WalkRuns(again, [&](Run& run) {
    changed = run.changed;
    return !changed && RecordHullRun(again, run);
  });
  return changed ? KeptWalk::kWalkAgain : whole ? KeptWalk::kWhole : KeptWalk::kInterrupted;
}

}  // namespace Vantir
