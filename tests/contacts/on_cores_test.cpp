// OnCores: every piece runs exactly once and its result is right, on any number of threads,
// when the system refuses to start some or all of them too; what a piece throws reaches the
// caller.

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "contacts/on_cores.h"
#include "support/refused_threads.h"

namespace tolvane {
namespace {

using testing::RefusedThreads;

struct Case {
  std::size_t pieces;
  unsigned threads;
  int failFrom;        // the first start refused; 0 none
  int startsExpected;  // the starts that OnCores asks for
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.pieces << " pieces on " << c.threads << " threads, starts refused from " << c.failFrom;
}

class OnCoresCase : public ::testing::TestWithParam<Case> {};

TEST_P(OnCoresCase, EveryPieceRunsOnceWithItsResult) {
  const Case c = GetParam();
  const RefusedThreads refused(c.failFrom);
  std::vector<std::atomic<int>> runs(c.pieces);
  std::vector<unsigned long long> results(c.pieces, 0);
  std::vector<std::thread::id> ranOn(c.pieces);
  OnCores(c.pieces, [&](std::size_t i) {
    ++runs[i];
    results[i] = static_cast<unsigned long long>(i) * i + 1;
    ranOn[i] = std::this_thread::get_id();
  }, c.threads);
  EXPECT_EQ(RefusedThreads::Asked(), c.startsExpected);
  for (std::size_t i = 0; i < c.pieces; ++i) {
    ASSERT_EQ(runs[i].load(), 1) << "piece " << i;
    ASSERT_EQ(results[i], static_cast<unsigned long long>(i) * i + 1) << "piece " << i;
  }
  // Every piece ran on the calling thread or one of the threads that were started.
  const std::set<std::thread::id> threads(ranOn.begin(), ranOn.end());
  const int started = c.failFrom ? c.failFrom - 1 : c.startsExpected;
  EXPECT_LE(threads.size(), static_cast<std::size_t>(started) + 1);
  if (c.pieces > 0) {
    EXPECT_EQ(ranOn[0], std::this_thread::get_id()) << "piece 0 is the calling thread's";
  }
  if (started == 0 && c.pieces > 0) {
    EXPECT_EQ(threads, std::set<std::thread::id>{std::this_thread::get_id()});
  }
}

INSTANTIATE_TEST_SUITE_P(OnCores, OnCoresCase, ::testing::Values(
    Case{0, 4, 0, 0},      // nothing to do, no thread
    Case{1, 8, 0, 0},      // one piece: the calling thread alone
    Case{5, 1, 0, 0},      // one thread asked for
    Case{3, 16, 0, 2},     // never more threads than pieces
    Case{7, 3, 0, 2},      // more pieces than threads
    Case{200, 8, 0, 7},
    Case{200, 8, 1, 1},    // no thread at all: every piece on the calling thread
    Case{200, 8, 3, 3},    // the third start refused: two threads and the calling one
    Case{200, 8, 7, 7},    // the last start refused
    Case{9, 9, 2, 2}));    // one piece a thread, most without a thread

struct ThrowCase {
  int failFrom;
  unsigned threads;
};

class OnCoresThrow : public ::testing::TestWithParam<ThrowCase> {};

TEST_P(OnCoresThrow, WhatAPieceThrowsReachesTheCaller) {
  const ThrowCase c = GetParam();
  const RefusedThreads refused(c.failFrom);
  constexpr std::size_t kPieces = 50, kThrowing = 17;
  std::vector<std::atomic<int>> runs(kPieces);
  try {
    OnCores(kPieces, [&](std::size_t i) {
      ++runs[i];
      if (i == kThrowing) throw std::runtime_error("piece 17 failed");
    }, c.threads);
    FAIL() << "OnCores returned although a piece threw";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "piece 17 failed");
  }
  EXPECT_EQ(runs[kThrowing].load(), 1);
  for (std::size_t i = 0; i < kPieces; ++i) ASSERT_LE(runs[i].load(), 1) << "piece " << i;
  // The pieces are taken in order: every one before the throwing one had been taken by then
  // (piece 0, the calling thread's, is not started after another has thrown).
  for (std::size_t i = 1; i < kThrowing; ++i) ASSERT_EQ(runs[i].load(), 1) << "piece " << i;
}

INSTANTIATE_TEST_SUITE_P(OnCores, OnCoresThrow, ::testing::Values(
    ThrowCase{0, 1}, ThrowCase{0, 6}, ThrowCase{1, 6}, ThrowCase{4, 6}));

// Only std::system_error and std::bad_alloc mean "no thread to be had"; anything else a
// starter throws comes out, after the thread already started has ended.
std::atomic<int> brokenStarts{0};
TEST(OnCores, AStarterThatFailsOtherwiseIsAnErrorOfTheCaller) {
  brokenStarts = 0;
  SetThreadStarter([](std::function<void()> body) {
    if (++brokenStarts == 2) throw std::logic_error("broken starter");
    return std::thread(std::move(body));
  });
  std::vector<std::atomic<int>> runs(40);
  EXPECT_THROW(OnCores(runs.size(), [&](std::size_t i) { ++runs[i]; }, 4), std::logic_error);
  SetThreadStarter(nullptr);
  for (std::size_t i = 0; i < runs.size(); ++i) ASSERT_LE(runs[i].load(), 1) << "piece " << i;
}

}  // namespace
}  // namespace tolvane
