// Feeds a chart cell (".vtc") as the open-cell cache opens it from the data folder, then walks it as
// drawing does: every index record's spatial index (whole and inside the header extent), each
// entry's feature record with its attributes, line and area geometry records with their edges and
// rings, the coverage rings, and the style block with its display instructions. The index CRC of the
// header is set to match the index the input holds, so that mutations of the index reach the walk
// instead of stopping at the CRC check.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>
#include "chartdata/cell_cache.h"
#include "chartdata/cell_file.h"
#include "chartdata/cell_geometry.h"
#include "chartdata/cell_styles.h"
#include "chartdata/feature_record.h"
#include "chartdata/mercator.h"
#include "foundation/shape.h"
#include "foundation/value_types.h"
#include "presentation/instruction_list.h"
#include "fuzz_library.h"
#include "fuzz_files.h"
#include "allocation_bound.h"

namespace {

// The reader's bound (allocation_bound.h). A style block's one-byte instruction records (the drawing-time
// kinds, which the stored form keeps without fields) become instructions of about 40 bytes with their
// 8-byte list slots, whose list grows by doubling; an area's rings take at most twice the cell's coordinate
// pairs, their buffer doubling too. Measured 44 per byte at the most (a block of SEC records).
constexpr FuzzBound::Ratios kBound{.single = 16, .held = 64};

void ReadFeature(Vantir::CellFileHandle& file, uint32_t offset) {
  Vantir::FeatureRecord& feature = Vantir::FeatureRecord::Current();
  if (feature.Load(file, offset)) {
    std::string text;
    feature.GetAttribute(75, &text);
    feature.GetAttribute(116, &text);
  }
}

void ReadEdges(Vantir::CellFileHandle& file, const Vantir::LineData& line) {
  for (int32_t i = 0; i < line.EdgeCount(); ++i)
    Vantir::EdgePoints().Read(file, line.EdgeOffset(i), line.EdgeSize(i));
}

void Walk(Vantir::VTCFile* cell, Vantir::FeatureIterator& it, uint8_t primitive) {
  Vantir::CellFileHandle& file = cell->File();
  int32_t entries = 0;
  while (it.Next() && ++entries < 100000) {
    if (primitive == 1) {
      ReadFeature(file, it.CurrentPoint().recordOffset);
      continue;
    }
    const Vantir::LineEntry entry = it.CurrentLine();
    ReadFeature(file, entry.geometryOffset + uint32_t(entry.geometrySize));
    if (primitive == 2) {
      if (Vantir::CurrentLineData().Read(file, entry.geometryOffset, entry.geometrySize))
        ReadEdges(file, Vantir::CurrentLineData());
    } else if (Vantir::CurrentAreaData().Read(file, entry.geometryOffset, entry.geometrySize)) {
      ReadEdges(file, Vantir::CurrentAreaData());
      cell->AssembleRings();
    }
  }
}

// The cell with its stored index CRC (header offset 108) made to match its index records (the count
// at offset 92, the records from offset 120), when they are all there.
std::vector<uint8_t> WithIndexCrc(const uint8_t* data, size_t size) {
  std::vector<uint8_t> cell(data, data + size);
  if (size < size_t(Vantir::kCellHeaderSize)) return cell;
  int32_t count = 0;
  std::memcpy(&count, cell.data() + 92, 4);
  const uint64_t bytes = count > 0 ? uint64_t(count) * Vantir::kIndexRecordSize : 0;
  if (bytes > size - Vantir::kCellHeaderSize) return cell;
  const uint32_t crc = uint32_t(crc32(crc32(0L, Z_NULL, 0), cell.data() + Vantir::kCellHeaderSize, uInt(bytes)));
  std::memcpy(cell.data() + 108, &crc, 4);
  return cell;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Vantir::Mercator projection;
  static Vantir::CellCache* cache = new Vantir::CellCache(FuzzFiles::Folder(), &projection);
  const Vantir::PresentationLibrary* library = FuzzLibrary::Get();
  const std::vector<uint8_t> bytes = WithIndexCrc(data, size);
  FuzzFiles::Write("FUZZCELL.vtc", bytes.data(), bytes.size());
  const FuzzBound::Scope bound(size, kBound);
  cache->CloseCell("FUZZCELL");
  Vantir::VTCFile* cell = cache->OpenCell("FUZZCELL");
  if (!cell) return 0;
  const Vantir::RectD extent = cell->Extent();
  const Vantir::RectI rect{Vantir::RoundToInt32(extent.left * 100), Vantir::RoundToInt32(extent.top * 100),
                           Vantir::RoundToInt32(extent.right * 100), Vantir::RoundToInt32(extent.bottom * 100)};
  for (const Vantir::IndexRecord& record : cell->IndexRecords()) {
    Vantir::FeatureIterator all;
    all.InitAll(cell, record);
    Walk(cell, all, record.primitive);
    Vantir::FeatureIterator inRect;
    inRect.InitInRect(cell, record, rect);
    Walk(cell, inRect, record.primitive);
  }
  cell->CollectCoverage([](Vantir::GeometryI&) { return true; }, nullptr);
  std::vector<uint8_t> block;
  std::vector<Vantir::RawStyleRecord> styles;
  if (Vantir::ReadStyleBlock(*cell, &block, &styles)) {
    Vantir::InstructionList list;
    for (const Vantir::RawStyleRecord& style : styles) {
      Vantir::ReadInstructionList(list, style.instructions, style.instructionBytes, library);
      Vantir::ClearInstructionList(list);
    }
    Vantir::DestroyInstructionList(list);
  }
  Vantir::AnchorageStyleNumbers(*cell);
  cell->LoadFeatureLinks(cache->SuppressionTables());
  cache->CloseCell("FUZZCELL");
  return 0;
}
