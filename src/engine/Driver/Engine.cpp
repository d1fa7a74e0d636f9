#include "Driver/Engine.h"

#include <chrono>
#include <iostream>
#include <string_view>
#include <thread>

#include "Driver/Go.h"
#include "Driver/GuiMoves.h"
#include "Driver/InfoLines.h"
#include "Driver/Position.h"
#include "Driver/Replies.h"
#include "Driver/Writers.h"
#include "Hash/TransTab.h"
#include "Search/GameNode.h"
#include "Search/History.h"

namespace {

// Stops the running search and ends the threads in the order their queues feed each other: the
// forwarder feeds the output writer, which feeds the log writer. A search cut off by the end of the
// engine sends no answer: the interface that quit reads none.
void shutdown(Driver& d) {
    const Ctx& ctx = d.ctx;
    if (d.searchThread.joinable()) {
        ctx.quitFlag->store(true);
        ctx.stopFlag->store(true);
        d.searchThread.join();
    }
    ctx.infoChan->close();
    if (d.infoThread.joinable()) d.infoThread.join();
    ctx.guiChan->close();
    if (d.guiThread.joinable()) d.guiThread.join();
    ctx.logChan->close();
    if (d.logThread.joinable()) d.logThread.join();
}

// The root position of the running search and its en-passant square; nothing when no search runs.
std::optional<std::pair<MyPos, int>> searchRoot(const Ctx& ctx) {
    return inspectChg(ctx, [](const Chg& c) -> std::optional<std::pair<MyPos, int>> {
        if (!c.working || c.engState.posStack.empty()) return std::nullopt;
        return std::pair(currentPos(c.engState), static_cast<int>(c.rootEpTarget));
    });
}

// The first word of the line is "position", or the grammar reads it so: "positionstartpos", "positionfen".
bool isPositionLine(const std::string& line) {
    const size_t start = line.find_first_not_of(" \t\n\v\f\r");
    if (start == std::string::npos || line.compare(start, 8, "position") != 0) return false;
    const std::string_view rest = std::string_view(line).substr(start + 8);
    return rest.empty() || std::string_view(" \t\n\v\f\r").find(rest.front()) != std::string_view::npos ||
           rest.starts_with("startpos") || rest.starts_with("fen");
}

// The line of one progress message, while a search is in progress.
void forwardInfo(Info& msg, const Ctx& ctx) {
    if (msg.tag != InfoTag::Info) {
        if (inspectChg(ctx, [](const Chg& c) { return c.working; })) formatInfo(msg, ctx);
    } else if (const auto root = searchRoot(ctx)) {
        // A search line can run on past its last legal move (a mate line ends with the king capture
        // the search probes for); interfaces check every move they are shown.
        msg.pv = legalLinePrefix(msg.pv, root->first, root->second);
        formatInfo(msg, ctx);
    }
}

}  // namespace

StartUp initContext(const GConfig& config, const std::vector<std::string>& args) {
    const WallTime start = wallClockNow();
    const Cache cache = newCache(*config);
    std::shared_ptr<HistoryTable> history = historyNew();
    const int32_t logLevel = config->getIntParamOr("logLevel", 0);
    const std::optional<std::string> named = args.empty() ? std::nullopt : std::optional<std::string>(args.front());
    LoadedEvalParams params = loadEvalParams(*config, programVersion, named);
    Chg chg;
    chg.config = config;
    chg.engState = MyState{{refreshedStartPosition()}, cache, std::move(history), Stats{0, 0}, std::move(params.state)};
    return StartUp{newContext(std::move(chg), start, logLevel, params.fileName), std::move(params.log)};
}

std::string logFileName(int64_t seconds) {
    std::string base = std::string(programName) + "-" + programVersion;
    if (*programTag) base += std::string("-") + programTag;
    return base + std::to_string(seconds) + ".log";
}

int uciMain(const std::vector<std::string>& args, std::istream& in, std::ostream& out) {
    Driver d;
    try {
        StartUp s = initContext(defaultGConfig(), args);
        d.ctx = std::move(s.ctx);
        // Only the output writer touches the output stream: reading must not flush it from the main thread.
        in.tie(nullptr);
        d.in = &in;
        d.out = &out;
        d.monitor = newEngineMonitor(d.ctx);
        ctxMainBody(d, s.paramLog);
    } catch (const std::exception& e) {
        std::cerr << "Brevitor: " << e.what() << std::endl;
        return 1;
    }
    return 0;
}

void ctxMainBody(Driver& d, const std::vector<ParamLogLine>& paramLog) {
    const Ctx& ctx = d.ctx;
    // A log file that cannot be opened ends the start-up here, before any other thread exists.
    d.logThread = startLogger(logFileName(wallClockNow().seconds), ctx);
    try {
        d.guiThread = std::thread([gui = ctx.guiChan, log = ctx.logChan, out = d.out] { guiWriter(*gui, *out, log); });
        d.infoThread = std::thread([ctx] { infoForwarder(ctx); });
        logInitialParams(ctx);
        for (const ParamLogLine& l : paramLog) ctxLog(l.category, l.text, ctx);
        uciReader(d);
    } catch (const std::exception& e) {
        ctxLog("Error", std::string("Reader error: ") + e.what(), ctx);
    }
    shutdown(d);
}

void uciReader(Driver& d) {
    const Ctx& ctx = d.ctx;
    std::string line;
    for (;;) {
        if (!std::getline(*d.in, line)) {
            ctx.quitFlag->store(true);
            ctxLog("Error", "Reader error: end of standard input", ctx);
            return;
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::variant<UciCommand, ParseError> parsed = parseUciLine(line);
        if (const ParseError* err = std::get_if<ParseError>(&parsed)) {
            ctxLog("Input", line, ctx);
            ctxLog("Parse", "Left " + showParseError(*err), ctx);
            // The interface must learn that its position was not taken: its next "go" searches the old one.
            if (isPositionLine(line)) {
                ctx.guiChan->put(infoStringLine("position refused, " + quotedInput(showParseError(*err)) +
                                                "; the previous position stays"));
            }
            continue;
        }
        const UciCommand& cmd = std::get<UciCommand>(parsed);
        try {
            if (dispatchUci(cmd, d)) return;
        } catch (const std::exception& e) {
            // A handler failure must not end or wedge the engine: report it and read on.
            const std::string msg = "command failed: " + showUciCommand(cmd) + ": " + e.what();
            ctxLog("Error", msg, ctx);
            ctx.guiChan->put(infoStringLine(quotedInput(msg)));
        }
    }
}

bool dispatchUci(const UciCommand& cmd, Driver& d) {
    const Ctx& ctx = d.ctx;
    switch (cmd.kind) {
        case UciCommand::Uci: answerUci(*ctx.guiChan, ctx.paramFileName); return false;
        case UciCommand::Debug: notImplemented("ignored", ctx); return false;
        case UciCommand::IsReady: answerIsReady(ctx); return false;
        case UciCommand::SetOption: notImplemented("ignored", ctx); return false;
        case UciCommand::UciNewGame: notImplemented("doUciNewGame", ctx); return false;
        case UciCommand::Position:
            doPosition(cmd.position, cmd.moves, ctx);
            return false;
        case UciCommand::Go: doGo(cmd.goOptions, d); return false;
        case UciCommand::Stop: doStop(d); return false;
        case UciCommand::Ponderhit: return false;  // kept: the parser never makes it
        case UciCommand::Quit: return quitHandler(ctx);
    }
    return false;
}

bool quitHandler(const Ctx& ctx) {
    // From here on a running search tells the interface nothing more, not even its answer.
    ctx.quitFlag->store(true);
    ctxLog("Info", "Normal exit", ctx);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    return true;
}

void infoForwarder(const Ctx& ctx) {
    while (std::optional<Info> msg = ctx.infoChan->take()) {
        // Once the engine is ending, what its search still says is for nobody.
        if (!ctx.quitFlag->load()) forwardInfo(*msg, ctx);
        ctx.infoChan->taskDone();
    }
}
