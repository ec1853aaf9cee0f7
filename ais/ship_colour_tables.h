// The ship colour tables the ship layer paints with, after a ship's type style: MMSI to the colour of
// its ship group, and MMSI to the colour of the alert rule that matched it. The server data services
// own the tables and hand them over once at start-up; each table is read and rebuilt only under its
// mutex. A ship with a group colour is painted in it before its rule colour is considered.
#pragma once

#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "foundation/value_types.h"

namespace Vantir {

using ShipColourTable = std::unordered_map<int32_t, Color>;

std::mutex& RuleColourMutex();
std::mutex& GroupColourMutex();

// Set and read under the table's mutex; null until the services register their table.
void SetRuleColourTable(const ShipColourTable* table);
void SetGroupColourTable(const ShipColourTable* table);
const ShipColourTable* RuleColourTable();
const ShipColourTable* GroupColourTable();

// The colour the tables give a ship: its group colour, else its rule colour. False when neither
// table has it. Takes both mutexes, one after the other.
bool LookupShipColour(int32_t mmsi, Color* out);

// Counts the times a table was rebuilt with other contents than before (or handed over): the
// ship layer draws again when the count moves. Any thread.
uint64_t ShipColourTablesVersion();
void NoteShipColourTablesChanged();

}  // namespace Vantir
