#pragma once
// The engine's shared context: the queues between its threads, the changing state Chg in its one
// guarded cell, the progress messages Info, the millisecond clock and the text of log lines.
// Threads share nothing else; every other value a thread uses is its own.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Config/Config.h"
#include "Search/Status.h"
#include "Struct/Struct.h"

// An unbounded first-in-first-out queue: put never waits, take waits while the queue is empty.
// close() ends it: takers still get what is queued, then nothing; later puts are dropped.
// taskDone()/waitAllDone() let a putter wait until the taker has handled everything it put.
template <class T>
class BlockingQueue {
public:
    // Appends v unless the queue is closed.
    void put(T v) {
        {
            std::lock_guard lock(m_);
            if (closed_) return;
            items_.push_back(std::move(v));
            ++unfinished_;
        }
        nonEmpty_.notify_one();
    }
    // The next element, waiting while the queue is empty; nothing once it is closed and drained.
    std::optional<T> take() {
        std::unique_lock lock(m_);
        nonEmpty_.wait(lock, [this] { return !items_.empty() || closed_; });
        if (items_.empty()) return std::nullopt;
        T v = std::move(items_.front());
        items_.pop_front();
        return v;
    }
    // The taker has finished with one element it took.
    void taskDone() {
        {
            std::lock_guard lock(m_);
            if (unfinished_ > 0) --unfinished_;
        }
        allDone_.notify_all();
    }
    // Waits until every element put so far has been taken and marked done (or the queue is closed).
    void waitAllDone() {
        std::unique_lock lock(m_);
        allDone_.wait(lock, [this] { return unfinished_ == 0 || closed_; });
    }
    // Ends the queue: takers drain it, putters are ignored from now on.
    void close() {
        {
            std::lock_guard lock(m_);
            closed_ = true;
        }
        nonEmpty_.notify_all();
        allDone_.notify_all();
    }
    // Number of elements waiting.
    size_t size() const {
        std::lock_guard lock(m_);
        return items_.size();
    }

private:
    mutable std::mutex m_;
    std::condition_variable nonEmpty_;
    std::condition_variable allDone_;
    std::deque<T> items_;
    size_t unfinished_ = 0;
    bool closed_ = false;
};

// A cell holding exactly one value; readers and updaters take its guard for one step only.
template <class T>
class GuardedCell {
public:
    explicit GuardedCell(T v) : value_(std::move(v)) {}
    // A copy of the value.
    T read() const {
        std::lock_guard lock(m_);
        return value_;
    }
    // f applied to the value under the guard (for reads of a few fields without copying the whole).
    template <class F>
    auto inspect(F f) const {
        std::lock_guard lock(m_);
        return f(static_cast<const T&>(value_));
    }
    // Replaces the value by f's changes to a copy of it. If f throws, the old value stays and the
    // exception passes on: the cell is never left half updated.
    template <class F>
    void modify(F f) {
        std::lock_guard lock(m_);
        T next = value_;
        f(next);
        value_ = std::move(next);
    }

private:
    mutable std::mutex m_;
    T value_;
};

// ---------------------------------------------------------------------------------------------
// Progress messages

// The five alternatives of a progress message, in their tag order.
enum class InfoTag : uint8_t { Info, InfoB, InfoD, InfoCM, InfoS };

// A progress message for the interface. Only the fields of its alternative are meaningful: the
// programs read them by the tag (the checked accessors are in Context/ContextExtras.h).
struct Info {
    InfoTag tag = InfoTag::InfoS;
    int32_t depth = 0;
    int32_t time = 0;
    int64_t nodes = 0;
    std::vector<Move> pv;
    int32_t score = 0;
    Move move{0};
    int32_t curMove = 0;
    std::string text;
};

// A finished depth or a new best line: depth, milliseconds since the search started, nodes, line, score.
Info makeInfo(int32_t depth, int32_t time, int64_t nodes, std::vector<Move> pv, int32_t score);
// The best line kept for the answer.
Info makeInfoB(std::vector<Move> pv, int32_t score);
// The depth now started.
Info makeInfoD(int32_t depth);
// The root move now searched and its number.
Info makeInfoCM(Move move, int32_t curMove);
// A free text.
Info makeInfoS(std::string text);

// ---------------------------------------------------------------------------------------------
// Changing state and context

// The changing engine state; replaced as a whole under the guard of its cell.
struct Chg {
    GConfig config;                           // the configuration in force
    bool working = false;                     // a search is in progress
    std::optional<uint64_t> searchThread;     // serial number of the search thread, when one is recorded
    MyState engState;                         // the state the next search starts from
    std::optional<Info> chgExtra;             // the best line so far, always an InfoB
    int32_t srchStrtMs = 0;                   // currMilli when the current search started
    uint64_t srchStrtNodes = 0;               // engState's nodeTotal when the current search started
    Color forColor = White;                   // the side whose clock "go" reads
    int32_t rootEpTarget = -1;                // square the side to move may capture onto en passant, or -1
};

// A wall-clock reading: whole seconds since 1970-01-01 00:00 UTC and picoseconds within the second.
struct WallTime {
    int64_t seconds;
    int64_t picoseconds;
};

using LineQueue = BlockingQueue<std::string>;
using InfoQueue = BlockingQueue<Info>;

// The engine context: built once at start-up, never changed; copies share the queues and the cell.
struct Ctx {
    std::shared_ptr<LineQueue> logChan;         // log lines; absent: logging does nothing
    std::shared_ptr<LineQueue> guiChan;         // lines for standard output
    std::shared_ptr<InfoQueue> infoChan;        // progress messages for the info forwarder
    WallTime startTime{0, 0};                   // first clock reading of the start-up
    int32_t ctxLogLevel = 0;                    // the setting logLevel; filters nothing
    std::string paramFileName;                  // parameter file named on the command line, or ""
    std::shared_ptr<GuardedCell<Chg>> chgVar;   // the one shared mutable place
    // Raised to end the running search early; the search polls it and unwinds by itself.
    std::shared_ptr<std::atomic<bool>> stopFlag;
    // Raised before the stop flag when the engine ends: the search then stops without answering.
    std::shared_ptr<std::atomic<bool>> quitFlag;
};

// A context with fresh queues, fresh stop and quit flags and a cell holding chg.
Ctx newContext(Chg chg, WallTime startTime, int32_t logLevel, std::string paramFileName);

// ---------------------------------------------------------------------------------------------
// Clock

// The current wall-clock time.
WallTime wallClockNow();
// The engine's millisecond clock: milliFromClock (Context/ContextExtras.h) of the time. It is anchored
// on the wall clock once and then advanced by a monotonic clock, so it never jumps when the wall clock is set.
int32_t currMilli();

// ---------------------------------------------------------------------------------------------
// Log lines

// "<ms> [<category>]: <message>".
std::string logLine(int32_t ms, const std::string& category, const std::string& message);
// Puts the log line of now on the queue; without a queue does nothing (and reads no clock).
void logging(const std::shared_ptr<LineQueue>& q, const std::string& category, const std::string& message);
// logging on the context's log queue.
void ctxLog(const std::string& category, const std::string& message, const Ctx& ctx);

// ---------------------------------------------------------------------------------------------
// Progress messages onto the info queue

// InfoD with the depth.
void informDepth(int32_t depth, const Ctx& ctx);
// InfoCM with the move and its number.
void informCurMove(Move move, int32_t number, const Ctx& ctx);
// InfoS with the text.
void informString(const std::string& text, const Ctx& ctx);
// Info with the time since srchStrtMs (wrap-around difference) and the nodes counted since srchStrtNodes,
// nodes being the search state's running nodeTotal; note the score comes first.
void informInfo(int32_t score, int32_t depth, int64_t nodes, const std::vector<Move>& pv, const Ctx& ctx);

// ---------------------------------------------------------------------------------------------
// Guarded access to Chg

// A copy of the current Chg.
Chg readChg(const Ctx& ctx);
// The configuration in force.
GConfig readChgConfig(const Ctx& ctx);
// getIntParamOr on the configuration in force.
int32_t ctxIntParam(const std::string& key, int32_t dflt, const Ctx& ctx);
// Applies f to a copy of Chg and stores the copy; when f throws, Chg stays as it was.
template <class F>
void modifyChg(const Ctx& ctx, F f) {
    ctx.chgVar->modify(f);
}
// The plain update of the cell, of which modifyChg is the general form; with every update a change to a
// copy of Chg the two coincide. Kept, not called: the driver's updates all go through modifyChg.
template <class F>
void updateChg(const Ctx& ctx, F f) {
    modifyChg(ctx, std::move(f));
}
// f applied to the current Chg under the guard, without copying it.
template <class F>
auto inspectChg(const Ctx& ctx, F f) {
    return ctx.chgVar->inspect(f);
}
