// TopoJSON to chart cell. Every arc of the topology becomes one edge, shared by the polygons on
// both of its sides (an arc used backwards is an edge with the reversed flag), so the cell keeps
// the topology of its source.
#include "tools/demochart/world_land.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "chartdata/mercator.h"
#include "chartdata/s57_catalogue.h"
#include "tools/demochart/cell_builder.h"

namespace Vantir::DemoChart {

namespace {

const StyleSpec kWorldLand{1, 1, 12010, "AC(LANDA);LS(SOLD,1,CSTLN)"};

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
  CellBuilder cell;
  try {
    const auto& scale = topology.at("transform").at("scale");
    const auto& translate = topology.at("transform").at("translate");
    const double sx = scale.at(0).get<double>(), sy = scale.at(1).get<double>();
    const double tx = translate.at(0).get<double>(), ty = translate.at(1).get<double>();
    std::vector<int32_t> arcEdges;
    for (const auto& arc : topology.at("arcs")) {
      std::vector<PointD> points;
      int64_t x = 0, y = 0;
      for (const auto& delta : arc) {
        x += delta.at(0).get<int64_t>();
        y += delta.at(1).get<int64_t>();
        const double lon = std::clamp(x * sx + tx, -180.0, 180.0);
        const double lat = std::clamp(y * sy + ty, -Mercator::kMaxLatitude, Mercator::kMaxLatitude);
        PointD p;
        mercator.Forward(lon, lat, &p.x, &p.y);
        points.push_back(p);
      }
      arcEdges.push_back(cell.AddEdge(points));
    }
    const int32_t arcCount = int32_t(arcEdges.size());
    auto polygon = [&](const nlohmann::json& rings) {
      std::vector<std::vector<EdgeUse>> out;
      for (const auto& ring : rings) {
        std::vector<EdgeUse> edges;
        for (const auto& index : ring) {
          const int32_t i = index.get<int32_t>();
          const int32_t arc = i < 0 ? ~i : i;
          if (arc >= arcCount) throw std::runtime_error("arc index out of range");
          edges.push_back({arcEdges[size_t(arc)], uint8_t(i < 0 ? 0x20 : 0)});
        }
        if (!edges.empty()) out.push_back(std::move(edges));
      }
      if (!out.empty()) cell.AddArea("LNDARE", kWorldLand, kWorldLand, out, {});
    };
    for (const auto& [name, object] : topology.at("objects").items()) {
      std::vector<nlohmann::json> geometries;
      if (object.at("type") == "GeometryCollection") {
        for (const auto& g : object.at("geometries")) geometries.push_back(g);
      } else {
        geometries.push_back(object);
      }
      for (const auto& g : geometries) {
        if (g.at("type") == "Polygon") {
          polygon(g.at("arcs"));
        } else if (g.at("type") == "MultiPolygon") {
          for (const auto& p : g.at("arcs")) polygon(p);
        }
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "world: malformed topology: %s\n", e.what());
    return false;
  }
  double wx, wy;
  mercator.Forward(180.0, Mercator::kMaxLatitude, &wx, &wy);
  const RectD extent{-wx, -wy, wx, wy};
  if (!cell.Write(folder + "world.vtc", extent)) return false;
  entry->type = 0;
  entry->level = 0;
  entry->x1 = extent.left;
  entry->y1 = extent.top;
  entry->x2 = extent.right;
  entry->y2 = extent.bottom;
  entry->name = "world";
  entry->compilationScale = 50000000;
  std::printf("world: %d land areas\n", cell.FeatureCount());
  return true;
}

}  // namespace Vantir::DemoChart
