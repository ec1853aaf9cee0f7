// The records by which views are placed: lengths in logical pixels or millimetres, references to a
// point along another view's span, and the four anchor kinds (point, span, size, custom). A view
// owns its four anchors; uiPack::Layout (layout_solver.cpp) resolves them. UI thread only.
#pragma once

#include <climits>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <utility>

namespace Vantir {

class uiView;

// The id sets of one layout run: placed, horizontally resolved, vertically resolved.
using LayoutIdSet = std::unordered_set<int32_t>;

// Millimetres per logical pixel when a pack has no window.
inline constexpr float kDefaultUnitScale = 0.2f;

struct LayoutLength {
  enum Unit : int32_t { kPixels = 0, kMillimetres = 1 };

  int32_t unit = kPixels;
  float value = 0;

  LayoutLength() = default;
  LayoutLength(int32_t unit, float value) : unit(unit), value(value) {}
  static LayoutLength Px(float v) { return LayoutLength(kPixels, v); }
  static LayoutLength Mm(float v) { return LayoutLength(kMillimetres, v); }

  // Pixels at `mmPerPixel` millimetres per logical pixel.
  float ToPixels(float mmPerPixel) const;
};

// A point along the span of a view: left + width x fraction (or top + height x fraction). The view
// is the stored pointer when set, else the view registered under `id` in the same pack (0: the
// pack's root group).
struct LayoutRef {
  float fraction = 0;
  int32_t id = 0;
  uiView* view = nullptr;

  LayoutRef() = default;
  LayoutRef(int32_t id, float fraction) : fraction(fraction), id(id) {}
  LayoutRef(uiView* view, float fraction) : fraction(fraction), id(INT_MAX), view(view) {}
  static LayoutRef FromPair(std::pair<int32_t, float> p) { return LayoutRef(p.first, p.second); }
  void SetViewId(int32_t newId) {
    id = newId;
    view = nullptr;
  }
};

// The common head of every anchor. `value` is the resolved coordinate (position kind) or size
// (size kinds) in pack pixels.
struct LayoutAnchor {
  enum Kind : int32_t { kPoint = 0, kSpan = 2, kSize = 3, kCustom = 4 };

  int32_t kind = kPoint;
  float value = 0;
  bool resolved = false;

  explicit LayoutAnchor(int32_t kind) : kind(kind) {}
  virtual ~LayoutAnchor() = default;
  virtual std::unique_ptr<LayoutAnchor> Clone() const = 0;
  bool IsSizeKind() const { return kind == kSpan || kind == kSize || kind == kCustom; }
};

// Puts the view's point at `selfFraction` of its own span on the reference point plus the offset.
struct PointAnchor : LayoutAnchor {
  float selfFraction = 0;
  LayoutRef ref;
  LayoutLength offset;

  PointAnchor(float selfFraction, LayoutRef ref) : LayoutAnchor(kPoint), selfFraction(selfFraction), ref(ref) {}
  PointAnchor(float selfFraction, LayoutRef ref, LayoutLength offset)
      : LayoutAnchor(kPoint), selfFraction(selfFraction), ref(ref), offset(offset) {}
  std::unique_ptr<LayoutAnchor> Clone() const override { return std::make_unique<PointAnchor>(*this); }
};

// Size = (ref2 point - ref1 point) x weight, raised to `minimum` and lowered to `maximum` (a bound
// of value 0 is absent).
struct SpanAnchor : LayoutAnchor {
  LayoutRef ref1;
  LayoutRef ref2;
  float weight = 1.0f;
  LayoutLength minimum;
  LayoutLength maximum;

  SpanAnchor() : LayoutAnchor(kSpan) {}
  std::unique_ptr<LayoutAnchor> Clone() const override { return std::make_unique<SpanAnchor>(*this); }
};

struct SizeAnchor : LayoutAnchor {
  LayoutLength size;

  explicit SizeAnchor(LayoutLength size) : LayoutAnchor(kSize), size(size) {}
  std::unique_ptr<LayoutAnchor> Clone() const override { return std::make_unique<SizeAnchor>(*this); }
};

// Size written by the view's customWidth / customHeight callable.
struct CustomAnchor : LayoutAnchor {
  CustomAnchor() : LayoutAnchor(kCustom) {}
  std::unique_ptr<LayoutAnchor> Clone() const override { return std::make_unique<CustomAnchor>(*this); }
};

// Sets the view's four anchors so that it fills the root group of its pack (first anchors at
// fraction 0 of the root, second anchors at fraction 1, no offsets).
void FillPackRoot(uiView* view);

}  // namespace Vantir
