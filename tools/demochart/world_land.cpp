// TopoJSON to chart cell. Every arc of the topology becomes one edge, shared by the polygons on
// both of its sides (an arc used backwards is an edge with the reversed flag), so the cell keeps
// the topology of its source. The topology is spherical: a ring that crosses the 180th meridian
// jumps from one side of the map to the other, and Antarctica's coast closes around the pole. On
// the flat map such a ring is cut at the meridian into one ring on each side, a ring around a pole
// is closed along the map's edge, and the cut and closing edges are not drawn. Beneath the land
// lies one deep-water area over the whole map, so that the sea beyond the harbour charts is sea.
#include "tools/demochart/world_land.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>

#include "chartdata/cell_geometry.h"
#include "chartdata/mercator.h"
#include "chartdata/s57_catalogue.h"
#include "tools/demochart/cell_builder.h"

namespace Vantir::DemoChart {

namespace {

const StyleSpec kWorldLand{1, 1, 12010, "AC(LANDA);LS(SOLD,1,CSTLN)"};
// Under everything else of the cell (priority 0), without an outline.
const StyleSpec kWorldSea{0, 1, 13030, "AC(DEPDW)"};

// A closed ring of longitude, latitude points (the first point is not repeated at the end) and,
// for each point, whether the leg from it to the next one is a cut: drawn nowhere.
struct LonLatRing {
  std::vector<PointD> points;
  std::vector<bool> cut;
};

bool SamePoint(const PointD& a, const PointD& b) { return a.x == b.x && a.y == b.y; }

// Appends a point reached by a leg of kind `cutLeg` (kept on the previous point); a point equal to
// the last one adds nothing.
void Append(LonLatRing* ring, const PointD& p, bool cutLeg) {
  if (!ring->points.empty() && SamePoint(ring->points.back(), p)) return;
  if (!ring->points.empty()) ring->cut.back() = cutLeg;
  ring->points.push_back(p);
  ring->cut.push_back(false);
}

// Closes the ring: the leg from the last point back to the first is of kind `cutLeg`; a last point
// equal to the first is dropped.
void Close(LonLatRing* ring, bool cutLeg) {
  if (ring->points.size() > 1 && SamePoint(ring->points.back(), ring->points.front())) {
    const bool lastLeg = ring->cut[ring->cut.size() - 2];
    ring->points.pop_back();
    ring->cut.pop_back();
    ring->cut.back() = lastLeg;
    return;
  }
  if (!ring->cut.empty()) ring->cut.back() = cutLeg;
}

// The part of the ring on one side of the meridian `limit` (the west side when `west`), with the
// legs along the meridian marked cut (Sutherland-Hodgman, one half-plane).
LonLatRing ClipAtMeridian(const LonLatRing& ring, double limit, bool west) {
  LonLatRing out;
  const size_t n = ring.points.size();
  if (n < 3) return out;
  const auto inside = [&](const PointD& p) { return west ? p.x <= limit : p.x >= limit; };
  const auto crossing = [&](const PointD& a, const PointD& b) {
    const double t = (limit - a.x) / (b.x - a.x);
    return PointD{limit, a.y + t * (b.y - a.y)};
  };
  bool firstLeg = false;  // the kind of the leg that reaches the first point written
  for (size_t i = 0; i < n; ++i) {
    const PointD& s = ring.points[(i + n - 1) % n];
    const PointD& e = ring.points[i];
    const bool leg = ring.cut[(i + n - 1) % n];
    const bool sIn = inside(s), eIn = inside(e);
    const size_t before = out.points.size();
    if (sIn && eIn) {
      Append(&out, e, leg);
    } else if (sIn) {
      Append(&out, crossing(s, e), leg);
    } else if (eIn) {
      Append(&out, crossing(s, e), true);
      Append(&out, e, leg);
    }
    if (before == 0 && !out.points.empty()) firstLeg = sIn ? leg : true;
  }
  Close(&out, firstLeg);
  return out;
}

// The ring's longitudes made continuous: a leg of more than 180 degrees goes the short way round.
// Returns the longitude the ring gains over one round: 0, or +-360 for a ring around a pole.
double Unwrap(LonLatRing* ring) {
  double offset = 0;
  for (size_t i = 1; i < ring->points.size(); ++i) {
    const double step = ring->points[i].x + offset - ring->points[i - 1].x;
    if (step > 180) offset -= 360;
    if (step < -180) offset += 360;
    ring->points[i].x += offset;
  }
  const double closing = ring->points.front().x - ring->points.back().x;
  return closing > 180 ? -360 : closing < -180 ? 360 : 0;
}

bool CrossesTheMeridian(const std::vector<PointD>& ring) {
  for (size_t i = 0; i < ring.size(); ++i) {
    if (std::fabs(ring[(i + 1) % ring.size()].x - ring[i].x) > 180) return true;
  }
  return false;
}

// The flat rings of one spherical ring that crosses the 180th meridian.
std::vector<LonLatRing> CutAtTheMeridian(const std::vector<PointD>& points) {
  LonLatRing ring;
  for (const PointD& p : points) Append(&ring, p, false);
  Close(&ring, false);
  const double gain = Unwrap(&ring);
  if (gain != 0) {
    // Around a pole: down the meridian to the pole, along it, and back up, all cut.
    double sum = 0;
    for (const PointD& p : ring.points) sum += p.y;
    const double pole = sum < 0 ? -90 : 90;
    // The leg back to the first point ends on that point's meridian one round further on.
    const PointD first = ring.points.front();
    Append(&ring, PointD{first.x + gain, first.y}, false);
    Append(&ring, PointD{first.x + gain, pole}, true);
    Append(&ring, PointD{first.x, pole}, true);
    Close(&ring, true);
  }
  double low = 1e9, high = -1e9;
  for (const PointD& p : ring.points) {
    low = std::min(low, p.x);
    high = std::max(high, p.x);
  }
  std::vector<LonLatRing> out;
  for (int k = int(std::floor((low + 180) / 360)); k <= int(std::floor((high + 180) / 360)); ++k) {
    const double west = -180 + 360.0 * k;
    LonLatRing part = ClipAtMeridian(ClipAtMeridian(ring, west, false), west + 360, true);
    if (part.points.size() < 3) continue;
    for (PointD& p : part.points) p.x -= 360.0 * k;
    out.push_back(std::move(part));
  }
  return out;
}

PointD Project(const Mercator& mercator, const PointD& lonLat) {
  PointD p;
  mercator.Forward(std::clamp(lonLat.x, -180.0, 180.0),
                   std::clamp(lonLat.y, -Mercator::kMaxLatitude, Mercator::kMaxLatitude), &p.x, &p.y);
  return p;
}

// The edges of one flat ring: runs of legs of one kind, each an edge; cut runs are not drawn. An
// empty list when the ring bounds no area on the map (a ring along the clamped pole, say).
std::vector<EdgeUse> RingEdges(CellBuilder& cell, const Mercator& mercator, const LonLatRing& ring) {
  const size_t n = ring.points.size();
  std::vector<PointD> metres;
  for (const PointD& p : ring.points) metres.push_back(Project(mercator, p));
  double twiceArea = 0;
  for (size_t i = 0; i < n; ++i) {
    const PointD& a = metres[i];
    const PointD& b = metres[(i + 1) % n];
    twiceArea += a.x * b.y - b.x * a.y;
  }
  if (std::fabs(twiceArea) < 1.0) return {};
  // Start at a change of kind, so that no run wraps past the end.
  size_t start = 0;
  for (size_t i = 0; i < n; ++i) {
    if (ring.cut[i] != ring.cut[(i + n - 1) % n]) {
      start = i;
      break;
    }
  }
  std::vector<EdgeUse> edges;
  std::vector<PointD> run{metres[start]};
  for (size_t k = 0; k < n; ++k) {
    const size_t i = (start + k) % n;
    run.push_back(metres[(i + 1) % n]);
    const bool last = k + 1 == n || ring.cut[(i + 1) % n] != ring.cut[i];
    if (!last) continue;
    edges.push_back({cell.AddEdge(run), uint8_t(ring.cut[i] ? kEdgeNotDrawn : 0)});
    run = {run.back()};
  }
  return edges;
}

// The arcs of a topology, decoded to longitude and latitude.
std::vector<std::vector<PointD>> DecodeArcs(const nlohmann::json& topology) {
  const auto& scale = topology.at("transform").at("scale");
  const auto& translate = topology.at("transform").at("translate");
  const double sx = scale.at(0).get<double>(), sy = scale.at(1).get<double>();
  const double tx = translate.at(0).get<double>(), ty = translate.at(1).get<double>();
  std::vector<std::vector<PointD>> arcs;
  for (const auto& arc : topology.at("arcs")) {
    std::vector<PointD> points;
    int64_t x = 0, y = 0;
    for (const auto& delta : arc) {
      x += delta.at(0).get<int64_t>();
      y += delta.at(1).get<int64_t>();
      points.push_back(PointD{std::clamp(x * sx + tx, -180.0, 180.0), y * sy + ty});
    }
    arcs.push_back(std::move(points));
  }
  return arcs;
}

// Builds the land areas: rings that stay on one side of the 180th meridian are made of the
// topology's own arcs (one shared edge each), the others are cut into flat rings.
class WorldLand {
 public:
  WorldLand(CellBuilder& cell, std::vector<std::vector<PointD>> arcs) : cell_(cell), arcs_(std::move(arcs)) {}

  void AddPolygon(const nlohmann::json& rings) {
    std::vector<std::vector<EdgeUse>> out;
    for (const auto& ring : rings) {
      std::vector<int32_t> indexes;
      for (const auto& index : ring) {
        const int32_t i = index.get<int32_t>();
        if ((i < 0 ? ~i : i) >= int32_t(arcs_.size())) throw std::runtime_error("arc index out of range");
        indexes.push_back(i);
      }
      const std::vector<PointD> points = RingPoints(indexes);
      if (points.size() < 3) continue;
      if (!CrossesTheMeridian(points)) {
        std::vector<EdgeUse> edges;
        for (int32_t i : indexes) edges.push_back({ArcEdge(i < 0 ? ~i : i), uint8_t(i < 0 ? kEdgeReversed : 0)});
        out.push_back(std::move(edges));
        continue;
      }
      for (const LonLatRing& part : CutAtTheMeridian(points)) {
        std::vector<EdgeUse> edges = RingEdges(cell_, mercator_, part);
        if (!edges.empty()) out.push_back(std::move(edges));
      }
    }
    if (!out.empty()) cell_.AddArea("LNDARE", kWorldLand, kWorldLand, out, {});
  }

 private:
  // The ring's points in order, each arc's first point shared with the previous arc's last.
  std::vector<PointD> RingPoints(const std::vector<int32_t>& indexes) const {
    std::vector<PointD> points;
    for (int32_t i : indexes) {
      std::vector<PointD> arc = arcs_[size_t(i < 0 ? ~i : i)];
      if (i < 0) std::reverse(arc.begin(), arc.end());
      points.insert(points.end(), arc.begin() + (points.empty() ? 0 : 1), arc.end());
    }
    if (points.size() > 1 && SamePoint(points.front(), points.back())) points.pop_back();
    return points;
  }
  int32_t ArcEdge(int32_t arc) {
    auto it = arcEdges_.find(arc);
    if (it != arcEdges_.end()) return it->second;
    std::vector<PointD> metres;
    for (const PointD& p : arcs_[size_t(arc)]) metres.push_back(Project(mercator_, p));
    return arcEdges_[arc] = cell_.AddEdge(metres);
  }

  CellBuilder& cell_;
  std::vector<std::vector<PointD>> arcs_;
  std::map<int32_t, int32_t> arcEdges_;
  Mercator mercator_;
};

}  // namespace

bool WriteWorldCell(const std::string& topoJsonPath, const std::string& folder,
                    TestSupport::CatalogEntrySpec* entry) {
  nlohmann::json topology;
  try {
    std::ifstream in(topoJsonPath);
    if (!in) {
      std::fprintf(stderr, "world: cannot read %s\n", topoJsonPath.c_str());
      return false;
    }
    topology = nlohmann::json::parse(in);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "world: %s\n", e.what());
    return false;
  }
  Mercator mercator;
  double wx, wy;
  mercator.Forward(180.0, Mercator::kMaxLatitude, &wx, &wy);
  const RectD extent{-wx, -wy, wx, wy};
  CellBuilder cell;
  const int32_t frame = cell.AddEdge({{-wx, -wy}, {wx, -wy}, {wx, wy}, {-wx, wy}, {-wx, -wy}});
  const auto code = [](const char* acronym) {
    const AttributeDef* def = S57Catalogue::Instance().FindAttribute(acronym);
    return def ? def->code : 0;
  };
  const std::vector<std::vector<EdgeUse>> seaRing{{EdgeUse{frame, kEdgeNotDrawn}}};
  cell.AddArea("DEPARE", kWorldSea, kWorldSea, seaRing, {{code("DRVAL1"), "200.0"}, {code("DRVAL2"), "11000.0"}});
  try {
    WorldLand land(cell, DecodeArcs(topology));
    for (const auto& [name, object] : topology.at("objects").items()) {
      std::vector<nlohmann::json> geometries;
      if (object.at("type") == "GeometryCollection") {
        for (const auto& g : object.at("geometries")) geometries.push_back(g);
      } else {
        geometries.push_back(object);
      }
      for (const auto& g : geometries) {
        if (g.at("type") == "Polygon") {
          land.AddPolygon(g.at("arcs"));
        } else if (g.at("type") == "MultiPolygon") {
          for (const auto& p : g.at("arcs")) land.AddPolygon(p);
        }
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "world: malformed topology: %s\n", e.what());
    return false;
  }
  if (!cell.Write(folder + "world.vtc", extent)) return false;
  entry->type = 0;
  entry->level = 0;
  entry->x1 = extent.left;
  entry->y1 = extent.top;
  entry->x2 = extent.right;
  entry->y2 = extent.bottom;
  entry->name = "world";
  entry->compilationScale = 50000000;
  std::printf("world: %d areas\n", cell.FeatureCount());
  return true;
}

}  // namespace Vantir::DemoChart
