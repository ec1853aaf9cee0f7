// Spatial layer stores (".vtd") on the chart: their point, line and area layers drawn into raster
// tiles with the layer's style (or a per-row style in the field VANTIR_STYLE), and their texts
// drawn per frame over the tiles, decluttered with the chart texts of the cells. A layer is drawn
// when its TYPE is 1, 2 or 3, it is not hidden and the scale lies within its SCAMIN and SCAMAX.
//
// The drivers set the drawing state (target and query rectangles, the store's scale values,
// painter, text drawer, plane and mask) first. Render thread only.
#pragma once

#include <cstdint>
#include <string>

#include "presentation/instruction_list.h"

namespace Vantir {

class DataSource;
class DataSourceCursor;
class DataSourceLayer;
class FieldSchema;
class InstTE;

// --- tiles ---
// Draws every visible layer of the store into the tile; true when at least one row was drawn.
bool DrawSourceTile(DataSource& store);
// Whether the list holds something drawn in tiles for a layer of that TYPE (CS never is).
bool HasSourceInstructionKind(uint8_t type, const InstructionList& list);
// Adds to `target` the layer fields that the list reads: mode bit 1 texts (true when a text to
// draw was found), bit 2 symbol rotations and depth fields.
bool CollectStyleFields(DataSourceLayer& layer, const InstructionList& list, FieldSchema& target, uint8_t mode);
void DrawSourcePoint(DataSourceCursor& cursor, const InstructionList& list);
void DrawSourceLine(DataSourceCursor& cursor, const InstructionList& list);
void DrawSourceArea(DataSourceCursor& cursor, const InstructionList& list);

// --- texts per frame ---
void DrawSourceLabels(DataSource& store);
void DrawSourcePointLabel(DataSourceCursor& cursor, const InstructionList& list);
void DrawSourceLineLabels(DataSourceCursor& cursor, const InstructionList& list);
void DrawSourceAreaLabel(DataSourceCursor& cursor, const InstructionList& list);
void DrawSourceText(int32_t x, int32_t y, DataSourceCursor& cursor, const InstructionList& list);
void FormatSourceText(const InstTE& instruction, DataSourceCursor& cursor, std::string& out);

// Shared by both: the layer's scale test against the drawing state's scale values, and the row
// style of the current row (false when the layer has none or the blob is too short for what it
// announces).
bool SourceLayerShown(const DataSourceLayer& layer);
bool ReadRowStyle(DataSourceCursor& cursor, int32_t styleField, InstructionList& list);

}  // namespace Vantir
