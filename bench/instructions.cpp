// Display instructions: parsing S-52 instruction strings, reading stored instruction lists, and
// formatting TE texts.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "presentation/instruction_list.h"
#include "presentation/instruction_text.h"
#include "presentation/presentation_library.h"
#include "presentation/text_format.h"
#include "tests/support/instruction_fixture.h"

namespace {

using namespace Vantir;

// Instruction strings as they stand in the S-52 lookup tables.
const char* const kS52Strings[] = {
    "AC(ADINF,3);TX(OBJNAM,1,2,3,'15110',0,0,CHBLK,50);LS(SOLD,2,NINFO);LS(SOLD,1,CHBLK);",
    "LS(DASH,1,TRFCD);SY(RDOCAL02,ORIENT);TE('%s','OBJNAM',3,1,2,'15110',1,-1,CHBLK,21);"
    "TE('ch %s','COMCHA',3,1,2,'15110',1,1,CHBLK,11)",
    "LS(SOLD,5,CHGRD);SY(BRIDGE01);TE('clr cl %4.1lf','VERCCL',3,1,2,'15110',1,0,CHBLK,11);"
    "TE('clr op %4.1lf','VERCOP',3,1,2,'15110',1,1,CHBLK,11)",
    "AP(TSSJCT02);SY(CTNARE51);TX(INFORM,1,1,2,'15110',0,-2,CHBLK,24);CS(RESTRN01)",
    "AC(CHBRN);TX(OBJNAM,1,2,3,'16120',0,0,CHBLK,26);LS(SOLD,1,LANDF)",
    "LC(DWRTCL05);TE('%03.0lf deg','ORIENT',3,1,2,'15110',1,-1,CHBLK,11)",
    "AC(DEPDW);LS(SOLD,1,CHGRD);TX('10',2,2,3,'15110',3,2,CHBLK,30)",
    "AC(CHBRN);LS(SOLD,4,CSTLN);TE('Prod %s','OBJNAM',3,1,2,'15110',1,-1,CHBLK,21)",
};

// The test library grown to the size of a real one (67 tokens, 666 symbols), so that name
// lookups cost what they cost in the program.
PresentationLibrary& Library() {
  static PresentationLibrary lib;
  // The second static exists for its initialiser, which runs once and fills the library before the
  // first caller gets it. Later calls return the same library, with nothing added twice.
  static const bool built = [] {
    PresentationLibrary* l = &lib;
    TestSupport::BuildInstructionLibrary(*l);
    // The padding starts from the fixture's own tokens, so the names it defines stay valid. Each
    // added name carries its own index: with 12 tokens present, the next is TK12.
    std::vector<std::string> tokens = l->colourTables.TokenNames();
    while (tokens.size() < 67) tokens.push_back(std::to_string(tokens.size()).insert(0, "TK"));
    l->colourTables.SetTokens(tokens);
    // The palette is sized from the padded list, so it holds one colour for each of the tokens.
    l->colourTables.AddPalette(0, std::vector<Color>(tokens.size()));
    // Counting from the symbols already there brings the total to 666 whatever the fixture
    // supplies. The number in the name keeps the added ones distinct: i = 10 gives SYM100010.
    for (int i = l->symbols.Count(); i < 666; ++i) {
      auto s = std::make_unique<Symbol>();
      s->name = std::to_string(100000 + i).insert(0, "SYM");
      l->symbols.Append(std::move(s));
    }
    return true;
  }();
  (void)built;
  return lib;
}

// One iteration parses the whole table, so the rate is per string and not per pass: with 8
// strings, 100 iterations count as 800 items.
void BM_ParseS52Strings(benchmark::State& state) {
  const PresentationLibrary& lib = Library();
  InstructionList list;
  for (auto _ : state) {
    for (const char* text : kS52Strings) {
      // The list is shared by all the strings, so it is emptied before each parse and holds one
      // string's instructions at a time.
      list.clear();
      ParseS52InstructionText(text, &lib, list);
      benchmark::DoNotOptimize(list.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(std::size(kS52Strings)));
  state.SetLabel("strings");
}
BENCHMARK(BM_ParseS52Strings);

// The strings are parsed and written to bytes before the loop, so the timed part is only the
// reading back. The same library serves both writing and reading, so whatever the bytes refer to
// in it is still there.
void BM_ReadInstructionLists(benchmark::State& state) {
  const PresentationLibrary& lib = Library();
  std::vector<std::vector<uint8_t>> stored;
  for (const char* text : kS52Strings) {
    InstructionList list;
    ParseS52InstructionText(text, &lib, list);
    std::vector<uint8_t> bytes;
    WriteInstructionList(list, bytes, &lib);
    stored.push_back(std::move(bytes));
  }
  InstructionList list;
  for (auto _ : state) {
    for (const auto& bytes : stored) {
      ReadInstructionList(list, bytes.data(), bytes.size(), &lib);
      benchmark::DoNotOptimize(list.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(stored.size()));
  state.SetLabel("lists");
}
BENCHMARK(BM_ReadInstructionLists);

void BM_HashInstructionLists(benchmark::State& state) {
  const PresentationLibrary& lib = Library();
  std::vector<InstructionList> lists;
  for (const char* text : kS52Strings) {
    // The empty list is added first and then parsed into in place, which saves a copy of the
    // finished list.
    lists.emplace_back();
    ParseS52InstructionText(text, &lib, lists.back());
  }
  for (auto _ : state) {
    // The hash is otherwise unused, so without DoNotOptimize the compiler could drop the work
    // being timed.
    for (const auto& list : lists) benchmark::DoNotOptimize(InstructionListHash(list));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lists.size()));
  state.SetLabel("lists");
}
BENCHMARK(BM_HashInstructionLists);

void BM_FormatTE(benchmark::State& state) {
  // The argument arrives as text while the format asks for a number, so this case covers more than
  // putting in a string. By printf's rules 12.34 under %4.1lf becomes 12.3, which already fills
  // the four places and needs no padding.
  const std::vector<std::string> args = {"12.34"};
  std::string out;
  for (auto _ : state) {
    FormatInstructionText("clr op %4.1lf", args, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatTE);

}  // namespace
