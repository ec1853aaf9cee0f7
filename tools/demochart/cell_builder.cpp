// Feature collection and cell writing of the demo chart generator.
#include "tools/demochart/cell_builder.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "chartdata/cell_file.h"
#include "chartdata/s57_catalogue.h"
#include "presentation/instruction_list.h"
#include "presentation/instruction_text.h"
#include "presentation/presentation_library.h"

namespace Vantir::DemoChart {

namespace {

// Gathers a cell's geometry and features in memory, then writes them out in one pass. The Add
// calls turn metres into integers, give each distinct style a number and file each feature under a
// key of class, index primitive, two styles and scale minimum. Write then places the edges, turns
// each key into one index record whose entries point at the feature data, and ends with the style
// block. Features hold only edge numbers, so the edges they name must exist by the time Write
// runs.
int32_t RoundStored(double metres) {
  const double v = metres * 100.0;
  const double r = v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5);
  // A double outside the int32 range has no defined conversion, so the value is clamped first;
  // stored coordinates end at about 21,474,836 m either way.
  return int32_t(std::clamp(r, double(INT32_MIN), double(INT32_MAX)));
}

// Expects the box to start inverted, so that the first point sets all four sides.
void Widen(TestSupport::IndexedEntry& e, PointI p) {
  e.x1 = std::min(e.x1, p.x);
  e.y1 = std::min(e.y1, p.y);
  e.x2 = std::max(e.x2, p.x);
  e.y2 = std::max(e.y2, p.y);
}

}  // namespace

PointI ToStored(PointD metres) { return PointI{RoundStored(metres.x), RoundStored(metres.y)}; }

int32_t CellBuilder::AddEdge(const std::vector<PointD>& metres) {
  std::vector<PointI> stored;
  stored.reserve(metres.size());
  for (const PointD& p : metres) stored.push_back(ToStored(p));
  // Edges are only appended, so the position returned stays a valid number for EdgeUse and for the
  // lookups in Write.
  edges_.push_back(std::move(stored));
  return int32_t(edges_.size()) - 1;
}

int32_t CellBuilder::StyleNumber(const StyleSpec& style) {
  // All four fields form the key: a style used by many features is stored once, while a difference
  // in any field makes a new entry.
  auto key = std::make_tuple(style.priority, style.category, style.viewingGroup, style.instructions);
  auto it = styleNumbers_.find(key);
  if (it != styleNumbers_.end()) return it->second;
  styles_.push_back(style);
  const int32_t number = int32_t(styles_.size());  // references are 1-based
  styleNumbers_[key] = number;
  return number;
}

void CellBuilder::AddFeature(const std::string& objectClass, uint8_t primitive, int32_t style1, int32_t style2,
                             int32_t scaleMinimum, Feature feature) {
  const uint32_t code = uint32_t(ObjectCodeForAcronym(objectClass));
  feature.primitive = primitive;
  features_.push_back(std::move(feature));
  // Sounding groups are indexed as points, yet the feature itself keeps primitive 4 so that Write
  // can give each sounding its own entry.
  const uint8_t indexPrimitive = primitive == 4 ? 1 : primitive;
  records_[RecordKey{code, indexPrimitive, style1, style2, scaleMinimum}].push_back(features_.size() - 1);
}

void CellBuilder::AddLine(const std::string& objectClass, const StyleSpec& style, const std::vector<EdgeUse>& edges,
                          const Attributes& attributes, uint8_t featureFlags, int32_t scaleMinimum) {
  Feature f;
  f.rings = {edges};
  f.attributes = attributes;
  f.flags = featureFlags;
  const int32_t s = StyleNumber(style);
  AddFeature(objectClass, 2, s, s, scaleMinimum, std::move(f));
}

void CellBuilder::AddArea(const std::string& objectClass, const StyleSpec& symbolized, const StyleSpec& plain,
                          const std::vector<std::vector<EdgeUse>>& rings, const Attributes& attributes,
                          const std::vector<uint8_t>& extra, uint8_t featureFlags, int32_t scaleMinimum) {
  Feature f;
  f.rings = rings;
  f.attributes = attributes;
  f.extra = extra;
  f.flags = featureFlags;
  // Separate statements fix the numbering order, which is also the order of the style block.
  const int32_t s1 = StyleNumber(symbolized);
  const int32_t s2 = StyleNumber(plain);
  AddFeature(objectClass, 3, s1, s2, scaleMinimum, std::move(f));
}

void CellBuilder::AddPoint(const std::string& objectClass, const StyleSpec& simplified, const StyleSpec& paper,
                           PointD at, const Attributes& attributes, const std::vector<uint8_t>& extra, uint8_t flags,
                           int32_t scaleMinimum) {
  Feature f;
  f.at = ToStored(at);
  f.attributes = attributes;
  f.extra = extra;
  f.flags = flags;
  const int32_t s1 = StyleNumber(simplified);
  const int32_t s2 = StyleNumber(paper);
  AddFeature(objectClass, 1, s1, s2, scaleMinimum, std::move(f));
}

void CellBuilder::AddSoundings(const StyleSpec& style, const std::vector<std::pair<PointD, double>>& soundings,
                               const Attributes& attributes, int32_t scaleMinimum) {
  Feature f;
  for (const auto& [at, depth] : soundings) {
    const double tenths = depth * 10.0;
    // Halves round away from zero: 8.25 m is 82.5 tenths and becomes 83, while -1.25 m becomes
    // -13.
    f.soundings.push_back({ToStored(at), int32_t(tenths < 0 ? std::ceil(tenths - 0.5) : std::floor(tenths + 0.5))});
  }
  f.attributes = attributes;
  const int32_t s = StyleNumber(style);
  AddFeature("SOUNDG", 4, s, s, scaleMinimum, std::move(f));
}

bool CellBuilder::Write(const std::string& path, const RectD& extent) const {
  const PresentationLibrary* lib = ProcessPresentationLibrary();
  TestSupport::CellWriter writer(int32_t(records_.size()));
  // Matches the tenths of a metre that AddSoundings stores; change both together.
  writer.soundingDivisor = 10;
  writer.extent = extent;
  writer.formatDate = 20260101;

  std::vector<std::pair<uint32_t, int32_t>> edgeRefs;
  for (const std::vector<PointI>& points : edges_) {
    // Each point takes two 32-bit integers, so an edge of 17 points counts 136 bytes. edgeRefs
    // runs parallel to edges_, which lets features find their offsets by edge number.
    edgeRefs.push_back({writer.AddEdge(points), int32_t(points.size() * 8)});
  }

  int32_t recordIndex = 0;
  for (const auto& [key, members] : records_) {
    const auto& [code, primitive, style1, style2, scaleMinimum] = key;
    std::vector<TestSupport::IndexedEntry> entries;
    for (size_t i : members) {
      const Feature& f = features_[i];
      if (f.primitive == 2 || f.primitive == 3) {
        std::vector<TestSupport::EdgeRef> refs;
        TestSupport::IndexedEntry entry{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN, {}};
        std::vector<int32_t> ringSizes;
        for (const auto& ring : f.rings) {
          ringSizes.push_back(int32_t(ring.size()));
          for (const EdgeUse& use : ring) {
            const auto& [offset, size] = edgeRefs[size_t(use.edge)];
            refs.push_back({use.flags, offset, size});
            for (const PointI& p : edges_[size_t(use.edge)]) Widen(entry, p);
          }
        }
        std::vector<int32_t> rings;
        // Lines pass an empty list. An area of several rings passes the edge count of each, {3, 3}
        // for a depth band between two contours, while a single ring passes {1} however many edges
        // it has.
        if (f.primitive == 3) rings = ringSizes.size() == 1 ? std::vector<int32_t>{1} : ringSizes;
        auto [offset, size] = writer.AddLineFeature(refs, f.attributes, rings, f.extra, f.flags);
        // Built only now because the box must already cover the points of all the feature's edges.
        entry.bytes = TestSupport::LineEntryBytes(entry.x1, entry.y1, entry.x2, entry.y2, offset, size);
        entries.push_back(std::move(entry));
      } else if (f.primitive == 1) {
        const uint32_t record = writer.AddPointFeature(f.attributes, f.extra);
        entries.push_back({f.at.x, f.at.y, f.at.x, f.at.y, TestSupport::PointEntryBytes(f.at.x, f.at.y, f.flags, record)});
      } else {
        const uint32_t record = writer.AddPointFeature(f.attributes, f.extra);
        // One entry per sounding, all sharing the single attribute record of the group.
        for (const auto& [at, depth] : f.soundings) {
          entries.push_back({at.x, at.y, at.x, at.y, TestSupport::SoundingEntryBytes(at.x, at.y, depth, 0, record)});
        }
      }
    }
    IndexRecord record = writer.IndexEntries(code, primitive, entries, 48);
    record.style1 = style1;
    record.style2 = style2;
    record.scaleMinimum = scaleMinimum;
    writer.SetIndexRecord(recordIndex++, record);
  }

  std::vector<uint8_t> block;
  for (const StyleSpec& style : styles_) {
    InstructionList list;
    ParseS52InstructionText(style.instructions, lib, list);
    const size_t statements = size_t(std::count(style.instructions.begin(), style.instructions.end(), ';')) + 1;
    // A mismatch is only reported. The style is still written from what was parsed, so later
    // styles keep their numbers.
    if (list.size() != statements) std::fprintf(stderr, "style not fully understood: %s\n", style.instructions.c_str());
    std::vector<uint8_t> body;
    WriteInstructionList(list, body, lib);
    std::vector<uint8_t> bytes =
        TestSupport::StyleRecordBytes(style.priority, 'O', style.category, style.viewingGroup, body);
    // Records follow the order of styles_, since features refer to them by 1-based position.
    block.insert(block.end(), bytes.begin(), bytes.end());
  }
  if (!block.empty()) writer.SetStyleBlock(block);
  return writer.WriteTo(path);
}

}  // namespace Vantir::DemoChart
