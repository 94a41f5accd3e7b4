// The ordered pipeline: items come back in the order they were submitted
// however the threads race, at most the window of them in flight and at
// most the thread count at work at once, each thread number used by one
// work at a time, a failure anywhere reaching the caller with every work
// stopped, and one thread meaning the caller's alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "parallel/ordered_pipeline.h"
#include "parallel/threads.h"

using namespace cupolith;

namespace {

struct Item {
    std::uint64_t index = 0;
    std::uint64_t value = 0;
};

std::uint64_t ValueOf(std::uint64_t index) { return index * index + 7; }

// What the works did: how many ran at once, on which thread numbers, and
// whether one number was ever used by two works at a time.
class Watch {
public:
    explicit Watch(unsigned threads) : m_busy(std::max(threads, 1u)) {}

    void Begin(unsigned thread) {
        ASSERT_LT(thread, m_busy.size());
        if (m_busy[thread].exchange(true)) m_shared = true;
        const int now = ++m_running;
        int most = m_most.load();
        while (now > most && !m_most.compare_exchange_weak(most, now)) {}
        if (thread == 0 && std::this_thread::get_id() != m_caller) m_zeroAway = true;
        if (thread != 0 && std::this_thread::get_id() == m_caller) m_callerNumbered = true;
    }
    void End(unsigned thread) {
        --m_running;
        m_busy[thread] = false;
    }

    int most() const { return m_most; }
    int running() const { return m_running; }
    bool numberShared() const { return m_shared; }
    // Number 0 is the caller's, and only the caller's.
    bool numbersKept() const { return !m_zeroAway && !m_callerNumbered; }

private:
    std::vector<std::atomic<bool>> m_busy;
    std::atomic<int> m_running{0};
    std::atomic<int> m_most{0};
    std::atomic<bool> m_shared{false};
    std::atomic<bool> m_zeroAway{false};
    std::atomic<bool> m_callerNumbered{false};
    std::thread::id m_caller = std::this_thread::get_id();
};

// Now and then a short sleep, so that works finish out of order.
void Dawdle(std::uint64_t index) {
    thread_local std::mt19937 random(static_cast<unsigned>(index));
    if (random() % 4 == 0) std::this_thread::sleep_for(std::chrono::microseconds(random() % 200));
}

TEST(OrderedPipeline, TakesTheItemsInOrderOnEveryThreadCountAndWindow) {
    constexpr std::uint64_t kItems = 500;
    for (unsigned threads : {1u, 2u, 3u, 8u, 0u})
        for (std::size_t window : {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{64}}) {
            SCOPED_TRACE(std::to_string(threads) + " threads, window " + std::to_string(window));
            Watch watch(WriteThreads(threads));
            std::vector<std::uint64_t> taken;
            OrderedPipeline<Item> pipeline(
                threads, window,
                [&](Item& item, unsigned thread) {
                    watch.Begin(thread);
                    Dawdle(item.index);
                    item.value = ValueOf(item.index);
                    watch.End(thread);
                },
                [&](Item& item) {
                    EXPECT_EQ(item.value, ValueOf(item.index));
                    taken.push_back(item.index);
                });
            EXPECT_EQ(pipeline.threads(), WriteThreads(threads));
            for (std::uint64_t k = 0; k < kItems; ++k) {
                pipeline.Next().index = k;
                pipeline.Submit();
            }
            pipeline.Finish();
            ASSERT_EQ(taken.size(), kItems);
            for (std::uint64_t k = 0; k < kItems; ++k) ASSERT_EQ(taken[k], k);
            EXPECT_LE(watch.most(), static_cast<int>(pipeline.threads()));
            EXPECT_FALSE(watch.numberShared());
            EXPECT_TRUE(watch.numbersKept());
        }
}

// The caller never has more than the window submitted and not taken: the
// items are made once, and each is filled again only after its take.
TEST(OrderedPipeline, KeepsAtMostTheWindowInFlight) {
    for (unsigned threads : {2u, 4u, 0u})
        for (std::size_t window : {std::size_t{1}, std::size_t{3}, std::size_t{16}}) {
            SCOPED_TRACE(std::to_string(threads) + " threads, window " + std::to_string(window));
            std::size_t made = 0;
            std::uint64_t submitted = 0;
            std::uint64_t takes = 0;
            std::uint64_t most = 0;
            std::atomic<int> busy{0};
            std::atomic<int> mostBusy{0};
            OrderedPipeline<Item> pipeline(
                threads, window,
                [&](Item& item, unsigned) {
                    const int now = ++busy;
                    int seen = mostBusy.load();
                    while (now > seen && !mostBusy.compare_exchange_weak(seen, now)) {}
                    Dawdle(item.index);
                    --busy;
                },
                [&](Item&) { ++takes; },
                [&] {
                    ++made;
                    return Item{};
                });
            EXPECT_EQ(made, pipeline.threads() > 1 ? window : 1);
            for (std::uint64_t k = 0; k < 300; ++k) {
                Item& item = pipeline.Next();
                most = std::max(most, submitted - takes + 1);
                item.index = k;
                pipeline.Submit();
                ++submitted;
            }
            pipeline.Finish();
            EXPECT_EQ(takes, submitted);
            EXPECT_LE(most, window);
            EXPECT_LE(mostBusy.load(), static_cast<int>(std::min<std::size_t>(window, WriteThreads(threads))));
        }
}

// One thread: each item's work and take run on the caller's thread, as it
// is submitted.
TEST(OrderedPipeline, OneThreadRunsEverythingOnTheCallersThreadAtOnce) {
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<std::thread::id> workedOn;
    std::uint64_t takes = 0;
    OrderedPipeline<Item> pipeline(
        1, 8,
        [&](Item& item, unsigned thread) {
            EXPECT_EQ(thread, 0u);
            workedOn.push_back(std::this_thread::get_id());
            item.value = ValueOf(item.index);
        },
        [&](Item& item) {
            EXPECT_EQ(item.value, ValueOf(takes));
            ++takes;
        });
    for (std::uint64_t k = 0; k < 20; ++k) {
        pipeline.Next().index = k;
        pipeline.Submit();
        EXPECT_EQ(takes, k + 1);
    }
    pipeline.Finish();
    ASSERT_EQ(workedOn.size(), 20u);
    for (const std::thread::id& id : workedOn) EXPECT_EQ(id, caller);
}

// A work that throws, on whichever thread: the caller gets its exception
// when that item's turn comes, after every item before it is taken and
// before any after it.
TEST(OrderedPipeline, AFailedWorkReachesTheCallerInItsTurn) {
    constexpr std::uint64_t kFailing = 37;
    for (unsigned threads : {1u, 2u, 4u, 8u, 0u}) {
        SCOPED_TRACE(threads);
        std::vector<std::uint64_t> taken;
        std::atomic<int> running{0};
        const auto attempt = [&] {
            OrderedPipeline<Item> pipeline(
                threads, 6,
                [&](Item& item, unsigned) {
                    ++running;
                    Dawdle(item.index);
                    --running;
                    if (item.index == kFailing) throw std::runtime_error("item 37 failed");
                },
                [&](Item& item) { taken.push_back(item.index); });
            for (std::uint64_t k = 0; k < 200; ++k) {
                pipeline.Next().index = k;
                pipeline.Submit();
            }
            pipeline.Finish();
        };
        try {
            attempt();
            ADD_FAILURE() << "no failure";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "item 37 failed");
        }
        EXPECT_EQ(running.load(), 0) << "a work still ran after the pipeline was gone";
        ASSERT_EQ(taken.size(), kFailing);
        for (std::uint64_t k = 0; k < kFailing; ++k) EXPECT_EQ(taken[k], k);
    }
}

// A take that throws (a full disk, a cancel), or the caller's own code
// between two submits: the exception leaves, no item is taken after it,
// and the works under way are over once the pipeline is gone.
TEST(OrderedPipeline, AFailureOnTheCallersSideStopsEveryWork) {
    for (unsigned threads : {1u, 2u, 4u, 8u}) {
        for (bool inTake : {true, false}) {
            SCOPED_TRACE(std::to_string(threads) + (inTake ? " threads, in a take" : " threads, between submits"));
            std::atomic<int> running{0};
            std::atomic<int> begun{0};
            std::vector<std::uint64_t> taken;
            const auto attempt = [&] {
                OrderedPipeline<Item> pipeline(
                    threads, 8,
                    [&](Item& item, unsigned) {
                        ++running;
                        ++begun;
                        Dawdle(item.index);
                        --running;
                    },
                    [&](Item& item) {
                        if (inTake && item.index == 20) throw std::runtime_error("no room");
                        taken.push_back(item.index);
                    });
                for (std::uint64_t k = 0; k < 1000; ++k) {
                    if (!inTake && k == 50) throw std::runtime_error("cancelled");
                    pipeline.Next().index = k;
                    pipeline.Submit();
                }
                pipeline.Finish();
            };
            EXPECT_THROW(attempt(), std::runtime_error);
            EXPECT_EQ(running.load(), 0) << "a work still ran after the pipeline was gone";
            if (inTake) {
                ASSERT_EQ(taken.size(), 20u);
                // The window bounds what was begun past the failed take.
                EXPECT_LE(begun.load(), 20 + 8);
            }
            for (std::size_t k = 0; k < taken.size(); ++k) EXPECT_EQ(taken[k], k);
        }
    }
}

// Two pipelines of one count, the second fed from the first's takes (a
// build feeding a deflate): together they never run more works at once
// than the threads asked for, and both keep their order.
TEST(OrderedPipeline, TwoPipelinesOfOneCountShareItsThreads) {
    for (unsigned threads : {2u, 3u, 6u}) {
        SCOPED_TRACE(threads);
        std::atomic<int> busy{0};
        std::atomic<int> mostBusy{0};
        const auto work = [&](Item& item, unsigned) {
            const int now = ++busy;
            int seen = mostBusy.load();
            while (now > seen && !mostBusy.compare_exchange_weak(seen, now)) {}
            Dawdle(item.index);
            item.value = ValueOf(item.index);
            --busy;
        };
        std::vector<std::uint64_t> inner;
        OrderedPipeline<Item> second(threads, 12, work, [&](Item& item) { inner.push_back(item.value); });
        OrderedPipeline<Item> first(threads, 5, work, [&](Item& item) {
            for (std::uint64_t k = 0; k < 3; ++k) {
                second.Next().index = 3 * item.index + k;
                second.Submit();
            }
        });
        for (std::uint64_t k = 0; k < 200; ++k) {
            first.Next().index = k;
            first.Submit();
        }
        first.Finish();
        second.Finish();
        ASSERT_EQ(inner.size(), 600u);
        for (std::uint64_t k = 0; k < inner.size(); ++k) ASSERT_EQ(inner[k], ValueOf(k));
        EXPECT_LE(mostBusy.load(), static_cast<int>(WriteThreads(threads)));
    }
}

}  // namespace
