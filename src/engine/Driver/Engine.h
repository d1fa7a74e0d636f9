#pragma once
// The engine program: start-up, the command loop on the main thread, the info forwarder, and the
// orderly shutdown that joins every thread after its queue is written out.

#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "Driver/Driver.h"
#include "Params/ParamFile.h"
#include "Uci/Uci.h"

// The context of a new engine and the log lines of reading its parameter file (logged once the log runs).
struct StartUp {
    Ctx ctx;
    std::vector<ParamLogLine> paramLog;
};

// Builds the context from the configuration and the command-line arguments (without the program name):
// queues, transposition and history tables, the start position, the evaluation parameters of the file the
// first argument names (read only if it is a regular file) or else of the configured file or the defaults.
StartUp initContext(const GConfig& config, const std::vector<std::string>& args);
// The log file name: "brevitor-0.61-last" followed by the seconds and ".log".
std::string logFileName(int64_t seconds);
// The whole engine on the given streams; returns the exit status (1 when start-up fails, with the
// reason on standard error).
int uciMain(const std::vector<std::string>& args, std::istream& in, std::ostream& out);
// Opens the log, starts the writers and the forwarder, logs the parameters, runs the command loop and
// shuts down: a running search is stopped, every queued line is written and every thread joined.
void ctxMainBody(Driver& d, const std::vector<ParamLogLine>& paramLog);
// Reads, parses and dispatches lines until "quit" or the end of input.
void uciReader(Driver& d);
// Runs the handler of one command; true when the loop is to stop ("quit").
bool dispatchUci(const UciCommand& cmd, Driver& d);
// "quit": marks the engine as ending (a running search sends nothing more), logs "Normal exit",
// pauses 500 ms, and ends the loop.
bool quitHandler(const Ctx& ctx);
// The info forwarder: turns each progress message into its line while a search is in progress, drops
// it otherwise and once the engine is ending; returns when the info queue is closed.
void infoForwarder(const Ctx& ctx);
