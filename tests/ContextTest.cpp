/*
 * Unit tests for the context layer: the 32-bit millisecond clock counted from a reference second
 * and its wrap, log line formatting and queued logging, the Info accessors that throw on the wrong
 * alternative, informInfo's time and node differences, the guarded Chg cell, and BlockingQueue.
 * Each test that needs a Ctx builds a fresh one through testContext, so no state passes between
 * tests. The guarded cell and the queues are the only shared state, and the last tests drive them
 * from several threads at once to check ordering, close, task accounting and lost updates.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <stdexcept>
#include <thread>
#include <vector>

#include "Config/Config.h"
#include "Context/Context.h"
#include "Context/ContextExtras.h"

namespace {

// Builds a Ctx from the default configuration and the current wall-clock time. Each call gives an
// independent cell and queues, so changes one test makes never reach another.
Ctx testContext() {
    Chg chg;
    chg.config = defaultGConfig();
    return newContext(std::move(chg), wallClockNow(), 0, "");
}

// Closing first makes take return nullopt once the queue is empty instead of blocking forever.
// Lines already queued are still handed out after the close.
std::vector<std::string> drain(LineQueue& q) {
    q.close();
    std::vector<std::string> lines;
    while (auto l = q.take()) lines.push_back(*l);
    return lines;
}

}  // namespace

TEST(Context, MilliClockFollowsTheReferenceSecondAndTruncates) {
    struct Case {
        int64_t seconds;
        int64_t picos;
        int32_t expected;
    };
    // A picosecond is 10^-12 s, so 500000000000 ps is 500 ms: one second past the reference plus
    // 500 ms gives 1500. 999999999999 ps is 999.999999999 ms and truncates to 999. One second
    // before the reference gives -1000.
    const Case cases[] = {
        {1300000000 + 1, 500000000000, 1500},
        {1300000000, 999999999999, 999},
        {1300000000 - 1, 0, -1000},
        {1300000000, 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(milliFromClock(c.seconds, c.picos), c.expected) << c.seconds;
}

TEST(Context, MilliClockWrapsAtTwoToTheThirtyOne) {
    // 2^31 - 1 ms after the reference point is the last positive reading; one more wraps to -2^31.
    const int64_t lastPositive = int64_t{INT32_MAX};
    // INT32_MAX is 2147483647 ms, which is 2147483 s plus 647 ms, passed as 647 * 10^9 ps. That
    // reading is exactly INT32_MAX.
    EXPECT_EQ(milliFromClock(1300000000 + lastPositive / 1000, (lastPositive % 1000) * 1000000000), INT32_MAX);
    const int64_t wrap = lastPositive + 1;
    // One millisecond more, 2147483 s plus 648 ms, must come out as INT32_MIN rather than
    // saturating or throwing.
    EXPECT_EQ(milliFromClock(1300000000 + wrap / 1000, (wrap % 1000) * 1000000000), INT32_MIN);
}

TEST(Context, MilliClockNeverRunsBackwards) {
    int32_t prev = currMilli();
    for (int i = 0; i < 1000; ++i) {
        const int32_t now = currMilli();
        // millisBetween takes the difference with the wrap in mind, so a comparison of the raw
        // values would fail here if the loop happened to cross the wrap.
        EXPECT_GE(millisBetween(prev, now), 0);
        prev = now;
    }
}

TEST(Context, LogLineHasClockCategoryAndMessage) {
    // The layout is "<clock> [<category>]: <message>". A negative clock keeps its sign, and an
    // empty message leaves the trailing space.
    EXPECT_EQ(logLine(1500, "Info", "Normal exit"), "1500 [Info]: Normal exit");
    EXPECT_EQ(logLine(-1000, "Warn", ""), "-1000 [Warn]: ");
}

TEST(Context, LoggingWithoutQueueDoesNothingAndWithQueueAppendsOneLine) {
    // A null queue is accepted and nothing is written. The test only checks that this call returns
    // normally.
    logging(nullptr, "Info", "dropped");
    auto q = std::make_shared<LineQueue>();
    logging(q, "Error", "boom");
    const auto lines = drain(*q);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(" [Error]: boom"), std::string::npos);
    // The clock prefix differs from run to run, so only the tail is compared exactly: " [Error]:
    // boom" is 14 characters.
    EXPECT_EQ(lines[0].substr(lines[0].size() - 14), " [Error]: boom");
}

TEST(Context, InfoAccessorsFailOnAlternativesWithoutTheField) {
    // Info is a tagged value. Each accessor reads one field and throws EngineError, whose message
    // names the selector, when the alternative has no such field.
    const Info d = makeInfoD(7);
    EXPECT_EQ(infoDepth(d), 7);
    try {
        infoScore(d);
        FAIL() << "infoScore of an InfoD must fail";
    } catch (const EngineError& e) {
        EXPECT_STREQ(e.what(), "No match in record selector infoScore");
    }
    const Info b = makeInfoB({makeMove(12, 28)}, 31);
    EXPECT_EQ(infoPv(b).size(), 1u);
    EXPECT_EQ(infoScore(b), 31);
    EXPECT_THROW(infoTime(b), EngineError);
    EXPECT_THROW(infoString(b), EngineError);
    const Info cm = makeInfoCM(makeMove(6, 21), 3);
    EXPECT_EQ(infoCurMove(cm), 3);
    EXPECT_EQ(infoMove(cm), makeMove(6, 21));
    EXPECT_THROW(infoDepth(cm), EngineError);
    EXPECT_EQ(infoString(makeInfoS("hi")), "hi");
}

TEST(Context, InformInfoMeasuresTimeAcrossTheClockWrap) {
    Ctx ctx = testContext();
    // A start just before the wrap and "now" far on the other side would be wrong; take a start 5 ms
    // before now, written as a value that wraps when the difference is formed.
    const int32_t now = currMilli();
    // The subtraction is done in uint32_t so that a now near INT32_MIN wraps around instead of
    // overflowing a signed int. The stored start is then 5 ms earlier on the wrapping clock.
    const int32_t start = static_cast<int32_t>(static_cast<uint32_t>(now) - 5u);
    modifyChg(ctx, [&](Chg& c) { c.srchStrtMs = start; });
    informInfo(31, 5, 1000, {makeMove(12, 28)}, ctx);
    ctx.infoChan->close();
    const auto msg = ctx.infoChan->take();
    ASSERT_TRUE(msg.has_value());
    EXPECT_EQ(msg->tag, InfoTag::Info);
    EXPECT_EQ(infoScore(*msg), 31);
    EXPECT_EQ(infoDepth(*msg), 5);
    EXPECT_EQ(infoNodes(*msg), 1000);
    // The reported time must be at least the 5 ms built in above. The upper bound only rejects a
    // difference formed without the wrap, which would be about 2^32 ms.
    EXPECT_GE(infoTime(*msg), 5);
    EXPECT_LT(infoTime(*msg), 60000);
    // From INT32_MAX - 647 to INT32_MAX is 647 ms, one more reaches INT32_MIN, and 648 more reach
    // INT32_MIN + 648: 647 + 1 + 648 = 1296.
    EXPECT_EQ(millisBetween(INT32_MAX - 647, INT32_MIN + 648), 1296);
}

TEST(Context, InformInfoCountsOnlyTheNodesOfTheCurrentSearch) {
    Ctx ctx = testContext();
    // The state's count runs on across searches; the search started when it stood at 5000.
    modifyChg(ctx, [](Chg& c) { c.srchStrtNodes = 5000; });
    // The nodes passed are the running total of the state. informInfo subtracts srchStrtNodes, so
    // 5321 - 5000 = 321.
    informInfo(0, 3, 5321, {}, ctx);
    ctx.infoChan->close();
    const auto msg = ctx.infoChan->take();
    ASSERT_TRUE(msg.has_value());
    EXPECT_EQ(infoNodes(*msg), 321);
}

TEST(Context, FailedUpdateLeavesTheOldStateInTheCell) {
    Ctx ctx = testContext();
    modifyChg(ctx, [](Chg& c) { c.srchStrtMs = 42; });
    // The update changes two fields and then throws. modifyChg must only store the changed copy
    // when the update returns, so the 42 from the previous call survives.
    EXPECT_THROW(modifyChg(ctx,
                           [](Chg& c) {
                               c.srchStrtMs = 7;
                               c.working = true;
                               throw std::runtime_error("update failed");
                           }),
                 std::runtime_error);
    const Chg c = readChg(ctx);
    EXPECT_EQ(c.srchStrtMs, 42);
    EXPECT_FALSE(c.working);
    // maxDepth is present in the default configuration, so its value 20 wins over the fallback 7.
    // An unknown key returns the fallback.
    EXPECT_EQ(ctxIntParam("maxDepth", 7, ctx), 20);
    EXPECT_EQ(ctxIntParam("noSuchKey", 7, ctx), 7);
}

TEST(Context, QueueKeepsTheOrderOfEachPutterAcrossThreads) {
    BlockingQueue<int> q;
    constexpr int perThread = 2000;
    std::vector<std::thread> putters;
    for (int t = 0; t < 4; ++t)
        putters.emplace_back([&q, t] {
            // Each putter t writes t * 2000 + i, so dividing a value by perThread recovers its
            // putter and values from one putter rise with i.
            for (int i = 0; i < perThread; ++i) q.put(t * perThread + i);
        });
    std::vector<int> last(4, -1);
    int taken = 0;
    while (taken < 4 * perThread) {
        const auto v = q.take();
        ASSERT_TRUE(v.has_value());
        const int t = *v / perThread;
        // The queue may interleave the putters in any way, but each putter's own values must come
        // out in the order they were put.
        EXPECT_GT(*v, last[static_cast<size_t>(t)]);
        last[static_cast<size_t>(t)] = *v;
        ++taken;
    }
    for (auto& p : putters) p.join();
}

TEST(Context, ClosedQueueIsDrainedThenEndsAndDropsLaterPuts) {
    BlockingQueue<std::string> q;
    q.put("a");
    q.put("b");
    q.close();
    // A put after close is dropped. The two values queued before the close are still delivered,
    // and then take reports the end.
    q.put("c");
    EXPECT_EQ(q.take(), std::optional<std::string>("a"));
    EXPECT_EQ(q.take(), std::optional<std::string>("b"));
    EXPECT_EQ(q.take(), std::nullopt);
}

TEST(Context, TakeWaitsForAPutFromAnotherThread) {
    BlockingQueue<int> q;
    // take blocks until the other thread's put arrives, so the result is 5 no matter which thread
    // runs first.
    std::thread t([&q] { q.put(5); });
    EXPECT_EQ(q.take(), std::optional<int>(5));
    t.join();
}

TEST(Context, WaitAllDoneReturnsOnceTheTakerHasHandledEverything) {
    BlockingQueue<int> q;
    std::atomic<int> handled{0};
    std::thread taker([&] {
        while (auto v = q.take()) {
            handled += *v;
            // Each taskDone matches one taken item. waitAllDone returns only when every put has
            // been matched this way.
            q.taskDone();
        }
    });
    for (int i = 1; i <= 100; ++i) q.put(i);
    q.waitAllDone();
    // 1 + 2 + ... + 100 = 5050, so every item was handled before waitAllDone returned.
    EXPECT_EQ(handled.load(), 5050);
    // Closing ends the taker's loop, because take returns nullopt on the closed, empty queue.
    // Without it the join would wait forever.
    q.close();
    taker.join();
}

TEST(Context, GuardedCellUpdatesFromManyThreadsAreNeverLost) {
    Ctx ctx = testContext();
    std::vector<std::thread> ts;
    for (int t = 0; t < 4; ++t)
        ts.emplace_back([&ctx] {
            // 4 threads times 500 increments each gives 2000 if no read-modify-write is lost
            // between threads.
            for (int i = 0; i < 500; ++i) modifyChg(ctx, [](Chg& c) { ++c.srchStrtMs; });
        });
    for (int i = 0; i < 500; ++i) {
        // Reads through inspectChg run while the writers are busy. The writers never set working,
        // so any true would mean a read saw something other than a stored state.
        const bool w = inspectChg(ctx, [](const Chg& c) { return c.working; });
        EXPECT_FALSE(w);
    }
    for (auto& t : ts) t.join();
    EXPECT_EQ(readChg(ctx).srchStrtMs, 2000);
}
