/*
 * Holds a worker on a promise to check that it counts as running until it ends.
 */
#include "Workers.h"

#include <gtest/gtest.h>

#include <future>

namespace brevix {
namespace {

TEST(WorkersTest, CountsAWorkerUntilItHasFinished) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    ASSERT_TRUE(StartWorker([released] { released.wait(); }));
    // Cannot race with the worker's end: it blocks until the promise is set below.
    EXPECT_TRUE(AnyWorkerRunning());
    release.set_value();
    WaitForWorkers();
    EXPECT_FALSE(AnyWorkerRunning());
}

}  // namespace
}  // namespace brevix
