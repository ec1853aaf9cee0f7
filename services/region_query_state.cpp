// The region tools' query state.
#include "services/region_query_state.h"

namespace Vantir::OP {

namespace {

// Keeps one process-wide RegionQuery and passes whole copies in and out under a mutex, so no
// caller sees fields from two different writes.
std::mutex& QueryMutex() {
  static std::mutex m;
  return m;
}

RegionQuery& QuerySlot() {
  static RegionQuery q;
  return q;
}

}  // namespace

RegionQuery GetRegionQuery() {
  std::lock_guard<std::mutex> lock(QueryMutex());
  return QuerySlot();
}

void SetRegionQuery(const RegionQuery& query) {
  std::lock_guard<std::mutex> lock(QueryMutex());
  QuerySlot() = query;
}

}  // namespace Vantir::OP
