// Feeds the mark-layout stores as the program loads them from its folders: the first byte picks the
// user marks "userdb/usermark.lst" (UserMarkStore::Load, with each row's mark document, kind and
// vertices) or the chart corrections "data/correct.lst" (CorrectionList::Reload, with their labels).
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include "chartdata/correction_list.h"
#include "foundation/app_folder.h"
#include "marks/user_mark_store.h"
#include "fuzz_files.h"
#include "allocation_bound.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The program's folders are made inside the harness's own folder.
  setenv("CORVANE_BASE", FuzzFiles::Folder().c_str(), 1);
  Vantir::InitAppFolder();
  const std::string app = Vantir::GetAppFolder();
  mkdir(app.c_str(), 0700);
  mkdir((app + "userdb").c_str(), 0700);
  mkdir((app + "data").c_str(), 0700);
  return 0;
}

namespace {
// The reader's bound (allocation_bound.h). A row of the mark layout with hardly a value (about 16 bytes of
// the database) becomes a mark or a correction of about 200 bytes with its map node and list slot. Measured
// 18 per byte at the most.
constexpr FuzzBound::Ratios kBound{.single = 4, .held = 24, .slack = FuzzBound::kDatabaseSlack};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool marks = (data[0] & 1) == 0;
  const std::string name = marks ? "Vantir.Corvane/userdb/usermark.lst" : "Vantir.Corvane/data/correct.lst";
  FuzzFiles::Write(name, data + 1, size - 1);
  FuzzFiles::Remove(name + "-journal");
  const FuzzBound::Scope bound(size, kBound);
  if (marks) {
    Vantir::UserMarkStore& store = Vantir::UserMarkStore::Instance();
    if (store.Load()) {
      for (int32_t i = 0; i < store.Count(); ++i) store.At(i);
    }
    store.Clear();
  } else {
    Vantir::CorrectionList& list = Vantir::CorrectionList::Instance();
    list.Clear();
    list.Reload();
    list.Clear();
  }
  return 0;
}
