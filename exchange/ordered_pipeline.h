#pragma once
// Work on batches spread over the machine's cores, with the results taken in the order the
// batches came: for export and import, whose records are independent of one another but must
// come out in file order.
//
// Run(produce) calls produce() on this thread, which pushes the batches; their work runs on
// the other cores (OnCores), and their results are taken on this thread, in order, while
// produce() goes on. At most two batches a core are in flight, so memory stays bounded however
// long the input is; when that many are, this thread takes a result, or works on a batch
// itself, so that it never waits on a thread that could not be started. What a batch's work
// throws comes out of Push, Finish or Run, when its result would have been taken.

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "contacts/on_cores.h"

namespace tolvane {

template <typename Batch, typename Result>
class OrderedPipeline {
 public:
  OrderedPipeline(std::function<Result(Batch&)> work, std::function<void(Result&)> take)
      : work_(std::move(work)), take_(std::move(take)) {}
  OrderedPipeline(const OrderedPipeline&) = delete;
  OrderedPipeline& operator=(const OrderedPipeline&) = delete;

  // Calls produce(), which calls Push and Finish; every result has been taken on return.
  void Run(const std::function<void()>& produce) {
    const unsigned cores = UsableCores();
    const unsigned workers = cores > 1 ? cores : 0;
    limit_ = 2 * (workers ? workers : 1);
    OnCores(1 + workers, [&](std::size_t piece) {
      if (piece > 0) return Work();
      try {
        produce();
        Finish();
      } catch (...) {
        Close();
        throw;
      }
      Close();
    }, 1 + workers);
  }

  void Push(Batch batch) {
    std::unique_lock lock(mutex_);
    order_.push_back(std::make_unique<Slot>(std::move(batch)));
    waiting_.push_back(order_.back().get());
    changed_.notify_all();
    while (order_.size() > limit_) Help(lock);
  }
  // Takes the result of every batch pushed so far.
  void Finish() {
    std::unique_lock lock(mutex_);
    while (!order_.empty()) Help(lock);
  }

 private:
  struct Slot {
    explicit Slot(Batch b) : batch(std::move(b)) {}
    Batch batch;
    std::optional<Result> result;
    std::exception_ptr error;
    bool done = false;
  };

  void Perform(Slot& slot, std::unique_lock<std::mutex>& lock) {
    lock.unlock();
    try {
      slot.result.emplace(work_(slot.batch));
    } catch (...) {
      slot.error = std::current_exception();
    }
    lock.lock();
    slot.done = true;
    changed_.notify_all();
  }

  // This thread's part while results are due: the first result taken when it is ready, else a
  // waiting batch worked on, else a wait for the first result.
  void Help(std::unique_lock<std::mutex>& lock) {
    if (order_.front()->done) {
      std::unique_ptr<Slot> first = std::move(order_.front());
      order_.pop_front();
      lock.unlock();
      if (first->error) std::rethrow_exception(first->error);
      take_(*first->result);
      lock.lock();
    } else if (!waiting_.empty()) {
      Slot* slot = waiting_.front();
      waiting_.pop_front();
      Perform(*slot, lock);
    } else {
      changed_.wait(lock, [&] { return order_.front()->done; });
    }
  }

  // The other threads' part: the waiting batches, until Run closes.
  void Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [&] { return closed_ || !waiting_.empty(); });
      if (closed_) return;
      Slot* slot = waiting_.front();
      waiting_.pop_front();
      Perform(*slot, lock);
    }
  }

  void Close() {
    const std::lock_guard lock(mutex_);
    closed_ = true;
    changed_.notify_all();
  }

  std::function<Result(Batch&)> work_;
  std::function<void(Result&)> take_;
  std::size_t limit_ = 2;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::unique_ptr<Slot>> order_;  // every batch in flight, in the order pushed
  std::deque<Slot*> waiting_;                // those of them that nobody works on yet
  bool closed_ = false;
};

}  // namespace tolvane
