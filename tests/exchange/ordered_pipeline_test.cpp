// The ordered pipeline of import and export: every batch worked on once and its result taken
// in the order pushed, with all threads, some or none; what a batch's work throws comes out
// of Run once the results before it have been taken, and none after it is taken.

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

#include "exchange/ordered_pipeline.h"
#include "support/refused_threads.h"

namespace tolvane {
namespace {

using testing::RefusedThreads;

constexpr int kBatches = 300;

class PipelineWith : public ::testing::TestWithParam<int> {};  // starts refused from this one

TEST_P(PipelineWith, ResultsAreTakenInOrderOnTheCallingThread) {
  const RefusedThreads refused(GetParam());
  std::vector<int> taken;
  std::vector<std::thread::id> takenOn;
  OrderedPipeline<int, int> pipeline([](int& b) { return b * 3; }, [&](int& r) {
    taken.push_back(r);
    takenOn.push_back(std::this_thread::get_id());
  });
  pipeline.Run([&] {
    for (int b = 0; b < kBatches; ++b) {
      if (b == 100) pipeline.Finish();  // every result so far taken; the rest goes on after
      if (b == 100) EXPECT_EQ(taken.size(), 100u);
      pipeline.Push(b);
    }
  });
  ASSERT_EQ(taken.size(), static_cast<std::size_t>(kBatches));
  for (int b = 0; b < kBatches; ++b) ASSERT_EQ(taken[b], 3 * b) << "result " << b;
  for (const std::thread::id id : takenOn) ASSERT_EQ(id, std::this_thread::get_id());
}

TEST_P(PipelineWith, AFailedBatchEndsTheRunAfterTheResultsBeforeIt) {
  const RefusedThreads refused(GetParam());
  std::vector<int> taken;
  OrderedPipeline<int, int> pipeline([](int& b) {
    if (b == 37) throw std::runtime_error("batch 37");
    return b;
  }, [&](int& r) { taken.push_back(r); });
  int pushed = 0;
  try {
    pipeline.Run([&] {
      for (int b = 0; b < kBatches; ++b, ++pushed) pipeline.Push(b);
    });
    FAIL() << "Run returned although a batch failed";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "batch 37");
  }
  ASSERT_EQ(taken.size(), 37u);
  for (int b = 0; b < 37; ++b) ASSERT_EQ(taken[b], b);
  // The producer stopped soon after: at most two batches a core are in flight.
  EXPECT_LE(pushed, 37 + 2 * static_cast<int>(UsableCores()) + 1);
}

INSTANTIATE_TEST_SUITE_P(Threads, PipelineWith, ::testing::Values(0, 1, 2));

}  // namespace
}  // namespace tolvane
