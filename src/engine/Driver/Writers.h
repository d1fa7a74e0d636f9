#pragma once
// The two writer threads: the output writer drains the output queue to standard output, the log
// writer drains the log queue to the log file. Working threads only ever put whole lines on the
// queues, so no line is ever written in pieces or interleaved with another.

#include <memory>
#include <ostream>
#include <string>
#include <thread>

#include "Context/Context.h"

// The standard decimal text of a double: shortest digits that read back the same; fixed notation for
// magnitudes from 0.1 to below 10^7 (50.0, 0.125), else scientific (5.0e-2, 1.0e7); zero is 0.0.
std::string showDouble(double v);

// Writes each line of q together with its line end in one write to file and flushes, until q is closed and
// drained. Throws std::runtime_error when a write or flush fails.
void logWriter(LineQueue& q, std::ostream& file);

// Writes each line of q (a line holding a line break flattened by oneLine) with a line end to out,
// flushes, then logs it as "Output" on log; returns when q is closed and drained. A failed output stream is reported once in the log; the lines that follow
// are taken and dropped, so no putter ever waits for a writer that cannot write.
void guiWriter(LineQueue& q, std::ostream& out, const std::shared_ptr<LineQueue>& log);

// Opens fileName for appending, unbuffered (throws std::runtime_error with the reason when it cannot), starts
// the log writer thread on it and logs "Logger started". When the log writer fails it sends one line
// "info string Fatal: logger exception: <reason>" through the output queue and the engine goes on without a log.
std::thread startLogger(const std::string& fileName, const Ctx& ctx);

// Logs "Initial eval parameters:" and one line "<name>\t<value>" per evaluation parameter in force.
void logInitialParams(const Ctx& ctx);
