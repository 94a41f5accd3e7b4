// How many threads a write runs on: every core when the caller leaves the
// choice, and never more than the cores the process may run on.
#include <gtest/gtest.h>
#include <sched.h>

#include <thread>

#include "parallel/threads.h"

using namespace cupolith;

namespace {

TEST(ThreadsFor, FollowsTheRequestUpToTheCores) {
    struct Case {
        unsigned requested;
        unsigned cores;
        unsigned threads;
    };
    const Case cases[] = {
        {0, 1, 1},
        {0, 2, 2},
        {0, 15, 15},
        {1, 15, 1},
        {4, 15, 4},
        {15, 15, 15},
        {16, 15, 15},
        {17, 8, 8},
        {1024, 2, 2},
        {1, 1, 1},
        {2, 1, 1},
        {kMostThreads, 64, 64},
        // A machine that tells of no core still has the caller's thread.
        {0, 0, 1},
        {3, 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ThreadsFor(c.requested, c.cores), c.threads) << c.requested << " asked on " << c.cores << " cores";
}

TEST(WriteThreads, IsThePolicyOnThisProcesssCores) {
    const unsigned cores = UsableCores();
    ASSERT_GE(cores, 1u);
    EXPECT_EQ(WriteThreads(0), cores);
    EXPECT_EQ(WriteThreads(1), 1u);
    EXPECT_EQ(WriteThreads(cores + 1), cores);
    EXPECT_EQ(WriteThreads(kMostThreads), cores);
}

// Under taskset (here: a thread pinned to one core of those it may use),
// the cores that count are those the process may run on, not the machine's.
TEST(WriteThreads, KeepsToTheCoresOfTheAffinityMask) {
    unsigned pinnedCores = 0;
    unsigned asked = 0;
    unsigned chosen = 0;
    std::thread pinned([&] {
        cpu_set_t set;
        CPU_ZERO(&set);
        ASSERT_EQ(::sched_getaffinity(0, sizeof set, &set), 0);
        int first = 0;
        while (!CPU_ISSET(first, &set)) ++first;
        CPU_ZERO(&set);
        CPU_SET(first, &set);
        ASSERT_EQ(::sched_setaffinity(0, sizeof set, &set), 0);
        pinnedCores = UsableCores();
        asked = WriteThreads(8);
        chosen = WriteThreads(0);
    });
    pinned.join();
    EXPECT_EQ(pinnedCores, 1u);
    EXPECT_EQ(asked, 1u);
    EXPECT_EQ(chosen, 1u);
}

}  // namespace
