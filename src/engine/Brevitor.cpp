// Brevitor: a UCI chess engine on standard input and output.

#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "Driver/Engine.h"
#include "Moves/Moves.h"

int main(int argc, char** argv) {
    // A GUI that closes the pipe must not kill the engine mid-line; the failed write is handled instead.
    std::signal(SIGPIPE, SIG_IGN);
    initTables();
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args(argv + 1, argv + argc);
    return uciMain(args, std::cin, std::cout);
}
