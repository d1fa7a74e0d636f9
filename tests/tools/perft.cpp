// perft FEN DEPTH: counts the leaf positions DEPTH plies below FEN with the engine's generators and
// make-move, and reports how many moves per second it made.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Moves/Board.h"
#include "Moves/Fen.h"
#include "Moves/Moves.h"
#include "PerftCount.h"

// Checks the two arguments, parses the FEN into the root of a stack of positions, and times
// perftCount over that stack. The leaf count is printed alone on the first line, and the speed
// report follows on the second.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: perft FEN DEPTH\n");
        return 2;
    }
    char* rest = nullptr;
    const long depth = std::strtol(argv[2], &rest, 10);
    // The check rest == argv[2] rejects an empty or non-numeric DEPTH, which strtol would
    // otherwise read as 0. The check on *rest rejects trailing text such as "4x".
    if (rest == argv[2] || *rest != '\0' || depth < 0 || depth > 20) {
        std::fprintf(stderr, "perft: DEPTH must be a whole number from 0 to 20, not \"%s\"\n", argv[2]);
        return 2;
    }
    FenResult fen = fenToPosition(argv[1]);
    if (!fen.ok()) {
        std::fprintf(stderr, "perft: %s\n", fen.error.c_str());
        return 1;
    }
    initTables();
    // The stack holds one slot for the root and one for each ply below it, so a depth of 3 gives
    // four slots.
    std::vector<MyPos> stack(static_cast<std::size_t>(depth) + 1);
    stack[0] = fen.pos;
    refreshPosition(stack[0]);

    PerftStats stats;
    const auto start = std::chrono::steady_clock::now();
    perftCount(stack.data(), static_cast<int>(depth), stats);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::printf("%llu\n", static_cast<unsigned long long>(stats.leaves));
    // A run too short for the clock to measure takes 0 s, so the rate is reported as 0 instead of
    // being divided by zero.
    const double perSecond = seconds > 0 ? static_cast<double>(stats.movesMade) / seconds : 0.0;
    std::printf("%llu moves made in %.3f s: %.0f moves per second\n",
                static_cast<unsigned long long>(stats.movesMade), seconds, perSecond);
    return 0;
}
