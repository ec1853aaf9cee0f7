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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool marks = (data[0] & 1) == 0;
  const std::string name = marks ? "Vantir.Corvane/userdb/usermark.lst" : "Vantir.Corvane/data/correct.lst";
  FuzzFiles::Write(name, data + 1, size - 1);
  FuzzFiles::Remove(name + "-journal");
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
