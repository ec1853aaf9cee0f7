// Instruction lists: an ordered sequence of owned display instructions, its stored form (type id
// byte + body per instruction, no count, no terminator), equality, hashing, copying, and the
// drawing-order rank with its sort.
//
// A list is built on one thread and then only read; it must not be changed while another thread
// walks it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "presentation/instruction.h"

namespace Vantir {

using InstructionList = std::vector<std::unique_ptr<InstBS>>;

// Empties `list`, then reads instructions from data[0..size) until the bytes are used. Reading
// stops quietly at a type id that is not a kind (what was read stays) and at a body that would run
// past the end (that instruction is dropped). Returns true when every byte was consumed.
bool ReadInstructionList(InstructionList& list, const uint8_t* data, size_t size, const PresentationLibrary* lib);

// Appends each instruction's type id byte and body.
void WriteInstructionList(const InstructionList& list, std::vector<uint8_t>& out, const PresentationLibrary* lib);

// Destroys every instruction; the list's storage stays for reuse.
void ClearInstructionList(InstructionList& list);
// Destroys every instruction and releases the storage.
void DestroyInstructionList(InstructionList& list);

// Same length and pairwise equal instructions (null entries equal only null entries).
bool InstructionListEquals(const InstructionList& a, const InstructionList& b);

// Seed 0, each instruction combined in order; an empty list hashes to 0.
uint64_t InstructionListHash(const InstructionList& list);

// A deep copy: a clone of each instruction, in order.
InstructionList CopyInstructionList(const InstructionList& list);

// 1 area fills, 2 lines, 3 point symbols, 4 texts, 5 procedure calls, 0 anything else.
int DrawingOrderRank(const InstBS* inst);
int DrawingOrderRank(uint8_t type);

// Sorts the whole list by ascending rank. Stable: instructions of equal rank keep their order.
void SortByDrawingOrder(InstructionList& list);

}  // namespace Vantir
