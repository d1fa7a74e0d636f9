#include "Driver/Replies.h"

#include "Driver/Driver.h"
#include "Driver/InfoLines.h"
#include "Moves/Moves.h"

std::string shownFileName(const std::string& name) {
    std::string s;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u != 0x7F) s += c;
    }
    return s;
}

std::string idNameLine(const std::string& paramFileName) {
    std::string line = std::string("id name Brevitor ") + programVersion;
    if (*programTag) line += std::string(" ") + programTag;
    return line + " " + shownFileName(paramFileName);
}

void answerUci(LineQueue& gui, const std::string& paramFileName) {
    gui.put(idNameLine(paramFileName));
    gui.put("id author Talvenor");
    gui.put("uciok");
}

void answerIsReady(const Ctx& ctx) {
    (void)(tablesReady() == 0);  // builds the attack tables when needed; either outcome answers
    ctx.guiChan->put("readyok");
}

void notImplemented(const std::string& name, const Ctx& ctx) { ctxLog("Impl", "not implemented: " + name, ctx); }

void storeBestLine(const std::vector<Move>& pv, int32_t score, const Ctx& ctx) {
    modifyChg(ctx, [&](Chg& c) { c.chgExtra = makeInfoB(pv, score); });
}

void answerBestMove(const std::vector<Move>& pv, const Ctx& ctx) {
    // The engine counts as idle before the interface can read the answer.
    modifyChg(ctx, [](Chg& c) {
        c.working = false;
        c.searchThread.reset();
        c.chgExtra.reset();
    });
    if (ctx.quitFlag->load()) return;
    if (pv.empty()) {
        ctx.guiChan->put(infoStringLine("empty pv"));
        // The interface waits for an answer to every "go", also when there is no move to make.
        ctx.guiChan->put(bestMoveLine("0000"));
    } else
        ctx.guiChan->put(bestMoveLine(showMove(pv.front())));
}
