/*
 * Builds the tagged Info records that the search passes to the interface, and reads them back
 * through checked selectors that fail on a tag lacking the field. It creates the context with its
 * shared queues, state cell and flags. It also supplies a millisecond clock: one wall-clock
 * reading plus monotonic elapsed time, counted from clockEpochSeconds and cut to a wrapping 32-bit
 * value. Log lines and search-info timings are both taken from this clock.
 */
#include "Context/Context.h"
#include "Context/ContextExtras.h"

namespace {

// fatalError throws this text as an EngineError.
[[noreturn]] void noSelector(const char* field) { fatalError(std::string("No match in record selector ") + field); }

// Only the full Info form and InfoD carry a depth. Only Info and InfoB carry a principal variation
// and score.
bool hasDepth(const Info& i) { return i.tag == InfoTag::Info || i.tag == InfoTag::InfoD; }
bool hasPvScore(const Info& i) { return i.tag == InfoTag::Info || i.tag == InfoTag::InfoB; }

// The clock anchor: one wall-clock reading in milliseconds and the monotonic time it was taken at.
struct ClockAnchor {
    int64_t wallMs;
    std::chrono::steady_clock::time_point steady;
};

// The anchor is taken on the first call and kept, so later readings advance with the steady clock
// and do not move when the wall clock is reset.
const ClockAnchor& clockAnchor() {
    static const ClockAnchor anchor = [] {
        const WallTime w = wallClockNow();
        // picoseconds / 10^9 gives milliseconds, so 1 s and 5*10^11 ps become 1500.
        return ClockAnchor{w.seconds * 1000 + w.picoseconds / 1000000000, std::chrono::steady_clock::now()};
    }();
    return anchor;
}

// Keeps the low 32 bits as a signed value, so 2^31 becomes -2^31. Callers must compare results
// only through millisBetween.
int32_t lowBits32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

constexpr int64_t clockEpochSeconds = 1300000000;

}  // namespace

// Each make* sets just the fields its tag carries. The rest keep their default values and the
// selectors refuse to read them.
Info makeInfo(int32_t depth, int32_t time, int64_t nodes, std::vector<Move> pv, int32_t score) {
    Info i;
    i.tag = InfoTag::Info;
    i.depth = depth;
    i.time = time;
    i.nodes = nodes;
    i.pv = std::move(pv);
    i.score = score;
    return i;
}

Info makeInfoB(std::vector<Move> pv, int32_t score) {
    Info i;
    i.tag = InfoTag::InfoB;
    i.pv = std::move(pv);
    i.score = score;
    return i;
}

Info makeInfoD(int32_t depth) {
    Info i;
    i.tag = InfoTag::InfoD;
    i.depth = depth;
    return i;
}

Info makeInfoCM(Move move, int32_t curMove) {
    Info i;
    i.tag = InfoTag::InfoCM;
    i.move = move;
    i.curMove = curMove;
    return i;
}

Info makeInfoS(std::string text) {
    Info i;
    i.tag = InfoTag::InfoS;
    i.text = std::move(text);
    return i;
}

// Accepts both Info and InfoD, the two tags carrying a depth.
int32_t infoDepth(const Info& i) {
    if (!hasDepth(i)) noSelector("infoDepth");
    return i.depth;
}

int32_t infoTime(const Info& i) {
    if (i.tag != InfoTag::Info) noSelector("infoTime");
    return i.time;
}

int64_t infoNodes(const Info& i) {
    if (i.tag != InfoTag::Info) noSelector("infoNodes");
    return i.nodes;
}

const std::vector<Move>& infoPv(const Info& i) {
    if (!hasPvScore(i)) noSelector("infoPv");
    return i.pv;
}

int32_t infoScore(const Info& i) {
    if (!hasPvScore(i)) noSelector("infoScore");
    return i.score;
}

Move infoMove(const Info& i) {
    if (i.tag != InfoTag::InfoCM) noSelector("infoMove");
    return i.move;
}

int32_t infoCurMove(const Info& i) {
    if (i.tag != InfoTag::InfoCM) noSelector("infoCurMove");
    return i.curMove;
}

const std::string& infoString(const Info& i) {
    if (i.tag != InfoTag::InfoS) noSelector("infoString");
    return i.text;
}

// Queues, state cell and flags are held by shared_ptr, so every copy of the Ctx shares them. Both
// flags start false.
Ctx newContext(Chg chg, WallTime startTime, int32_t logLevel, std::string paramFileName) {
    Ctx c;
    c.logChan = std::make_shared<LineQueue>();
    c.guiChan = std::make_shared<LineQueue>();
    c.infoChan = std::make_shared<InfoQueue>();
    c.startTime = startTime;
    c.ctxLogLevel = logLevel;
    c.paramFileName = std::move(paramFileName);
    c.chgVar = std::make_shared<GuardedCell<Chg>>(std::move(chg));
    c.stopFlag = std::make_shared<std::atomic<bool>>(false);
    c.quitFlag = std::make_shared<std::atomic<bool>>(false);
    return c;
}

// For a time before 1970 the remainder is negative. For ns = -1, s becomes -1 and rest becomes
// 999999999, and rest*1000 turns nanoseconds into picoseconds.
WallTime wallClockNow() {
    using namespace std::chrono;
    const auto ns = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
    int64_t s = ns / 1000000000;
    int64_t rest = ns % 1000000000;
    if (rest < 0) {  // before 1970: keep the sub-second part non-negative
        rest += 1000000000;
        --s;
    }
    return WallTime{s, rest * 1000};
}

// Uses the same offset and truncation as currMilli, so its results compare with currMilli values
// through millisBetween.
int32_t milliFromClock(int64_t seconds, int64_t picoseconds) {
    return lowBits32((seconds - clockEpochSeconds) * 1000 + picoseconds / 1000000000);
}

int32_t currMilli() {
    const ClockAnchor& a = clockAnchor();
    const int64_t elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - a.steady).count();
    return lowBits32(a.wallMs - clockEpochSeconds * 1000 + elapsed);
}

// Gives "1234 [search]: text" for ms 1234 and category "search".
std::string logLine(int32_t ms, const std::string& category, const std::string& message) {
    std::string s = std::to_string(ms);
    s += " [";
    s += category;
    s += "]: ";
    s += message;
    return s;
}

// With no queue the message is dropped. The timestamp is taken when the line is queued.
void logging(const std::shared_ptr<LineQueue>& q, const std::string& category, const std::string& message) {
    if (!q) return;
    q->put(logLine(currMilli(), category, message));
}

void ctxLog(const std::string& category, const std::string& message, const Ctx& ctx) {
    logging(ctx.logChan, category, message);
}

void informDepth(int32_t depth, const Ctx& ctx) { ctx.infoChan->put(makeInfoD(depth)); }

void informCurMove(Move move, int32_t number, const Ctx& ctx) { ctx.infoChan->put(makeInfoCM(move, number)); }

void informString(const std::string& text, const Ctx& ctx) { ctx.infoChan->put(makeInfoS(text)); }

// The start time and start node count are read together under inspectChg. The elapsed time goes
// through millisBetween so it stays right across a 32-bit wrap.
void informInfo(int32_t score, int32_t depth, int64_t nodes, const std::vector<Move>& pv, const Ctx& ctx) {
    const auto [start, startNodes] =
        inspectChg(ctx, [](const Chg& c) { return std::pair(c.srchStrtMs, c.srchStrtNodes); });
    const int32_t now = currMilli();
    // The state's count runs on from search to search; the interface is told this search's share.
    ctx.infoChan->put(makeInfo(depth, millisBetween(start, now), nodes - static_cast<int64_t>(startNodes), pv, score));
}

// Returns the state by value, so later changes to the cell do not show in it.
Chg readChg(const Ctx& ctx) { return ctx.chgVar->read(); }

GConfig readChgConfig(const Ctx& ctx) {
    return inspectChg(ctx, [](const Chg& c) { return c.config; });
}

// The parameter is looked up in the configuration of the current state, read at call time.
int32_t ctxIntParam(const std::string& key, int32_t dflt, const Ctx& ctx) {
    return readChgConfig(ctx)->getIntParamOr(key, dflt);
}
