// SearchTask: the ship search on the tile server's object search ("/query"), one query kind per task
// object, reused for every search. The rows reach the owner's callback on the user-interface thread.
//
// Threads: user-interface thread. A query starts by emptying the items; a later query supersedes an
// earlier one still in flight (whose reply is then dropped), and a reply arriving after the task was
// destroyed is dropped: the request holds only a weak reference to the task's state.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/search_history.h"

namespace Vantir::OP {

class SearchTask {
 public:
  using Callback = std::function<void(std::vector<SearchItem>* items)>;

  SearchTask();
  virtual ~SearchTask();
  SearchTask(const SearchTask&) = delete;
  SearchTask& operator=(const SearchTask&) = delete;

  void Query(int32_t kind, std::string keyword);
  void SetCallback(Callback callback);
  const std::vector<SearchItem>& Items() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

// The rows of a search reply, up to the first row that cannot be read.
std::vector<SearchItem> ReadSearchReply(const std::string& body);
// The request path of a query.
std::string SearchPath(int32_t kind, const std::string& keyword);

}  // namespace Vantir::OP
