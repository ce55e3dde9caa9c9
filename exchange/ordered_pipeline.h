#pragma once
// Work on batches spread over the machine's cores, with the results taken in the order the
// batches came: for export and import, whose records are independent of one another but must
// come out in file order. At most two batches a core are in flight, so memory stays bounded
// however long the input is. What a batch's work throws comes out of Push or Finish.

#include <algorithm>
#include <deque>
#include <functional>
#include <future>
#include <thread>
#include <utility>

#include "contacts/cores.h"

namespace tolvane {

template <typename Batch, typename Result>
class OrderedPipeline {
 public:
  OrderedPipeline(std::function<Result(Batch&)> work, std::function<void(Result&)> take)
      : work_(std::move(work)), take_(std::move(take)),
        threads_(UsableCores()) {}
  ~OrderedPipeline() {
    for (auto& f : running_) f.wait();  // after an error: let the rest end before unwinding
  }
  OrderedPipeline(const OrderedPipeline&) = delete;
  OrderedPipeline& operator=(const OrderedPipeline&) = delete;

  void Push(Batch batch) {
    if (threads_ == 1) {
      Result result = work_(batch);
      take_(result);
      return;
    }
    running_.push_back(std::async(std::launch::async,
                                  [this, b = std::move(batch)]() mutable { return work_(b); }));
    while (running_.size() > 2 * threads_) TakeFirst();
  }
  void Finish() {
    while (!running_.empty()) TakeFirst();
  }

 private:
  void TakeFirst() {
    std::future<Result> first = std::move(running_.front());
    running_.pop_front();
    Result result = first.get();
    take_(result);
  }

  std::function<Result(Batch&)> work_;
  std::function<void(Result&)> take_;
  unsigned threads_;
  std::deque<std::future<Result>> running_;
};

}  // namespace tolvane
