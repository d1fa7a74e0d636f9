#include "Driver/Writers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "Driver/InfoLines.h"
#include "Eval/Eval.h"

std::string showDouble(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v < 0 ? "-Infinity" : "Infinity";
    if (v == 0) return std::signbit(v) ? "-0.0" : "0.0";
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific);
    const std::string sci(buf, res.ptr);  // d[.ddd]e[+-]xx
    const size_t ePos = sci.find('e');
    std::string digits = sci.substr(0, ePos);
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    const int exponent = std::stoi(sci.substr(ePos + 1));
    std::string out = v < 0 ? "-" : "";
    const double a = std::fabs(v);
    if (a >= 0.1 && a < 1e7) {
        if (exponent < 0) {
            out += "0.";
            out += std::string(static_cast<size_t>(-exponent - 1), '0');
            out += digits;
        } else {
            const size_t intLen = static_cast<size_t>(exponent) + 1;
            if (digits.size() <= intLen) {
                out += digits + std::string(intLen - digits.size(), '0') + ".0";
            } else {
                out += digits.substr(0, intLen) + "." + digits.substr(intLen);
            }
        }
    } else {
        out += digits.substr(0, 1) + "." + (digits.size() > 1 ? digits.substr(1) : "0") + "e" + std::to_string(exponent);
    }
    return out;
}

void logWriter(LineQueue& q, std::ostream& file) {
    while (std::optional<std::string> line = q.take()) {
        // Engines started in the same second append to the same file: a line end written apart from its
        // line would let another engine's line in between.
        line->push_back('\n');
        file.write(line->data(), static_cast<std::streamsize>(line->size()));
        file.flush();
        if (!file) throw std::runtime_error("writing the log file failed");
    }
}

void guiWriter(LineQueue& q, std::ostream& out, const std::shared_ptr<LineQueue>& log) {
    bool failed = false;
    while (std::optional<std::string> line = q.take()) {
        if (failed) continue;
        // A line break inside a line would hand the interface a line of no command: every line goes out whole.
        if (line->find_first_of("\r\n") != std::string::npos) *line = oneLine(*line);
        out << *line << '\n';
        out.flush();
        if (!out) {
            failed = true;
            logging(log, "Error", "Output writer: standard output failed; further output is dropped");
            continue;
        }
        logging(log, "Output", *line);
    }
}

std::thread startLogger(const std::string& fileName, const Ctx& ctx) {
    auto file = std::make_shared<std::ofstream>();
    // Unbuffered, each line the log writer hands over reaches the file in one write of its own, whatever its length.
    file->rdbuf()->pubsetbuf(nullptr, 0);
    file->open(fileName, std::ios::app);
    if (!*file) throw std::runtime_error(fileName + ": cannot open for appending: " + std::strerror(errno));
    std::thread t([file, log = ctx.logChan, gui = ctx.guiChan] {
        try {
            logWriter(*log, *file);
        } catch (const std::exception& e) {
            // The failure goes out as one whole line through the output queue, never into a line being written,
            // and as a line of the protocol; closing the log queue makes later log lines cost nothing instead of
            // piling up unread.
            log->close();
            gui->put(infoStringLine(std::string("Fatal: logger exception: ") + e.what()));
        }
    });
    ctxLog("Info", "Logger started", ctx);
    return t;
}

void logInitialParams(const Ctx& ctx) {
    const std::vector<double> values = inspectChg(ctx, [](const Chg& c) { return c.engState.evalState.paramValues; });
    ctxLog("Info", "Initial eval parameters:", ctx);
    const auto& names = evalParamSpecs();
    const size_t n = std::min(names.size(), values.size());
    for (size_t i = 0; i < n; ++i) ctxLog("Info", std::string(names[i]) + "\t" + showDouble(values[i]), ctx);
}
