#pragma once
// Work on batches spread over the machine's cores, with the results taken in the order the
// batches came: for export and import, whose records are independent of one another but must
// come out in file order. Batches are gathered two a core, worked on together (OnCores), and
// their results taken in order, so memory stays bounded however long the input is. What a
// batch's work throws comes out of Push or Finish; no result of its round is taken then.

#include <cstddef>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "contacts/on_cores.h"

namespace tolvane {

template <typename Batch, typename Result>
class OrderedPipeline {
 public:
  OrderedPipeline(std::function<Result(Batch&)> work, std::function<void(Result&)> take)
      : work_(std::move(work)), take_(std::move(take)), threads_(UsableCores()) {
    batches_.reserve(2 * threads_);
  }
  OrderedPipeline(const OrderedPipeline&) = delete;
  OrderedPipeline& operator=(const OrderedPipeline&) = delete;

  void Push(Batch batch) {
    batches_.push_back(std::move(batch));
    if (batches_.size() >= 2 * threads_) Finish();
  }
  // Works on the batches pushed so far and takes their results.
  void Finish() {
    std::vector<Batch> round = std::exchange(batches_, {});
    batches_.reserve(2 * threads_);
    std::vector<std::optional<Result>> results(round.size());
    OnCores(round.size(), [&](std::size_t i) { results[i].emplace(work_(round[i])); }, threads_);
    for (std::optional<Result>& result : results) take_(*result);
  }

 private:
  std::function<Result(Batch&)> work_;
  std::function<void(Result&)> take_;
  unsigned threads_;
  std::vector<Batch> batches_;
};

}  // namespace tolvane
