// The built Brevitor as a GUI sees it: started as a process in a temporary directory, spoken to
// through pipes.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Driver/GuiMoves.h"
#include "Driver/Position.h"
#include "Eval/Eval.h"
#include "Hash/TransTab.h"
#include "Moves/Board.h"
#include "Moves/Moves.h"
#include "Search/History.h"
#include "EngineTestSupport.h"

#ifndef BREVITOR_PATH
#error "BREVITOR_PATH must name the built engine"
#endif

namespace fs = std::filesystem;

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// When a sanitizer is active, playGame skips its flag-fall check, because the instrumented engine
// is many times slower than its own timing assumes.
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif

// Generous: the sanitizer builds search many times slower; a hang still fails.
constexpr int replyTimeoutMs = 120000;

// Owns a fresh directory under the system temporary path. It is removed with everything in it when
// the test ends.
class TempDir {
public:
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "brevitor-e2e-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in the buffer in place, which is why the string's writable
        // data is passed.
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        path_ = tmpl;
    }
    ~TempDir() {
        // The error_code overload keeps a cleanup failure from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// One engine process with its standard input and output on pipes.
class EngineProcess {
public:
    // Forks a child that runs the engine with the given extra arguments, working in dir so that
    // its log files land there. The parent keeps the write end of the child's input and the read
    // end of its output.
    explicit EngineProcess(const fs::path& dir, const std::vector<std::string>& args = {}) {
        int toChild[2];
        int fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0) throw std::runtime_error("pipe failed");
        pid_ = fork();
        if (pid_ < 0) throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            dup2(toChild[0], STDIN_FILENO);
            dup2(fromChild[1], STDOUT_FILENO);
            close(toChild[0]);
            close(toChild[1]);
            close(fromChild[0]);
            // The child closes all four original descriptors after dup2. If it still held the
            // write end of its own input, closing that end in the parent would never reach it as
            // end of input.
            close(fromChild[1]);
            // _exit rather than returning or throwing keeps the child from going on to run the
            // test code that was forked with it.
            if (chdir(dir.c_str()) != 0) _exit(127);
            std::vector<char*> argv;
            std::string prog = BREVITOR_PATH;
            argv.push_back(prog.data());
            // execv takes non-const char pointers, so the arguments are copied into strings the
            // child may hand out.
            std::vector<std::string> copies = args;
            for (std::string& a : copies) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(prog.c_str(), argv.data());
            _exit(127);
        }
        close(toChild[0]);
        // The parent drops the child's ends, so the read end reports end of file once the child
        // exits and no copy is left open here.
        close(fromChild[1]);
        in_ = toChild[1];
        out_ = fromChild[0];
    }
    // Input is closed first. A child that was never reaped is killed and waited for, so no process
    // outlives the test and no zombie is left.
    ~EngineProcess() {
        if (in_ >= 0) close(in_);
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) close(out_);
    }

    // Appends the newline the protocol needs and loops, because write may accept only part of the
    // data.
    void send(const std::string& text) {
        const std::string data = text + "\n";
        size_t done = 0;
        while (done < data.size()) {
            const ssize_t n = write(in_, data.data() + done, data.size() - done);
            if (n <= 0) throw std::runtime_error("write to engine failed");
            done += static_cast<size_t>(n);
        }
        // The time is taken after the whole command is written. playGame measures an engine's
        // thinking time from this point.
        lastSend_ = std::chrono::steady_clock::now();
    }
    std::chrono::steady_clock::time_point lastSend() const { return lastSend_; }

    // The next output line, or nothing when none comes within the timeout or the output ended.
    std::optional<std::string> readLine(int timeoutMs) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            const size_t nl = buffer_.find('\n');
            if (nl != std::string::npos) {
                std::string line = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                all_.push_back(line);
                return line;
            }
            if (eof_) return std::nullopt;
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
            if (left <= 0) return std::nullopt;
            pollfd pfd{out_, POLLIN, 0};
            if (poll(&pfd, 1, static_cast<int>(left)) <= 0) continue;
            char chunk[4096];
            const ssize_t n = read(out_, chunk, sizeof chunk);
            // A read of zero or less counts as end of output. After that only buffered lines are
            // still returned.
            if (n <= 0)
                eof_ = true;
            else
                buffer_.append(chunk, static_cast<size_t>(n));
        }
    }
    // Lines up to and including the first that begins with prefix; a test failure when it never comes.
    std::vector<std::string> readUntil(const std::string& prefix, int timeoutMs = replyTimeoutMs) {
        std::vector<std::string> lines;
        for (;;) {
            std::optional<std::string> l = readLine(timeoutMs);
            if (!l) {
                ADD_FAILURE() << "no line beginning with \"" << prefix << "\" came";
                return lines;
            }
            lines.push_back(*l);
            if (l->rfind(prefix, 0) == 0) return lines;
        }
    }
    // The child then sees the end of its input, which is how a GUI going away looks to the engine.
    void closeInput() {
        close(in_);
        in_ = -1;
    }
    // Exit status after the process ends (-1 when it does not end within the timeout).
    int wait(int timeoutMs = replyTimeoutMs) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            usleep(2000);
        }
        return -1;
    }
    // Every output line that is left once the process has ended.
    std::vector<std::string> restOfOutput() {
        std::vector<std::string> lines;
        while (auto l = readLine(replyTimeoutMs)) lines.push_back(*l);
        return lines;
    }
    const std::vector<std::string>& allLines() const { return all_; }

private:
    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    bool eof_ = false;
    bool exited_ = false;
    std::string buffer_;
    std::vector<std::string> all_;
    std::chrono::steady_clock::time_point lastSend_{};
};

// Collects the lines of every file in dir whose name starts with the engine's log prefix and ends
// in .log. Each test gives its engine its own temporary directory, so the lines belong to that
// test.
std::vector<std::string> logLines(const fs::path& dir) {
    std::vector<std::string> lines;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("brevitor-0.61-last", 0) == 0 && name.ends_with(".log")) {
            std::ifstream f(e.path());
            std::string l;
            while (std::getline(f, l)) lines.push_back(l);
        }
    }
    return lines;
}

bool anyContains(const std::vector<std::string>& lines, const std::string& part) {
    // Matches anywhere in a line, because log lines begin with a clock that differs between runs.
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

int countPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
    // Counts lines that begin with prefix, using rfind at position 0 as a starts-with test.
    return static_cast<int>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}


// The position a GUI has after the command "position <spec> moves <moves>".
MyPos positionAfter(const PositionSpec& spec, const std::vector<std::string>& moves) {
    initTables();
    MyState base{{refreshedStartPosition()}, newCacheOfSize(std::nullopt), historyNew(), Stats{0, 0},
                 defaultEvalState()};
    std::vector<Move> ms;
    for (const std::string& m : moves) ms.push_back(mv(m));
    auto r = positionState(spec, ms, base);
    if (auto* why = std::get_if<std::string>(&r)) {
        ADD_FAILURE() << *why;
        return refreshedStartPosition();
    }
    return currentPos(std::get<MyState>(r));
}

// Whether the moves, played one after the other from the position of spec, are all legal.
bool playableFrom(const PositionSpec& spec, const std::vector<std::string>& moves) {
    initTables();
    MyState base{{refreshedStartPosition()}, newCacheOfSize(std::nullopt), historyNew(), Stats{0, 0},
                 defaultEvalState()};
    std::vector<Move> ms;
    for (const std::string& m : moves) {
        if (m.size() != 4 && m.size() != 5) return false;
        ms.push_back(mv(m));
    }
    return std::holds_alternative<MyState>(positionState(spec, ms, base));
}

bool playableFromStart(const std::vector<std::string>& moves) { return playableFrom(startSpec(), moves); }

// The move of a "bestmove" line when it is legal in p.
std::optional<Move> legalAnswer(const std::string& bestLine, const MyPos& p, int epTarget = -1) {
    std::istringstream in(bestLine);
    std::string word, move;
    in >> word >> move;
    if (word != "bestmove" || (move.size() != 4 && move.size() != 5)) return std::nullopt;
    return legalMoveFor(p, epTarget, mv(move));
}

// Whether the last of lines is a "bestmove" with a move legal after moves from the position of spec.
testing::AssertionResult answersLegally(const std::vector<std::string>& lines, const PositionSpec& spec,
                                        const std::vector<std::string>& moves) {
    if (lines.empty()) return testing::AssertionFailure() << "no reply";
    if (legalAnswer(lines.back(), positionAfter(spec, moves))) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "not a legal answer: " << lines.back();
}

// Each move gets a leading space, so the result can be appended directly after "moves".
std::string joinMoves(const std::vector<std::string>& moves) {
    std::string s;
    for (const std::string& m : moves) s += " " + m;
    return s;
}

}  // namespace

TEST(EngineE2E, IdentifiesItselfAndAnswersReadyThenQuits) {
    TempDir dir;
    EngineProcess e(dir.path());
    e.send("uci");
    const auto id = e.readUntil("uciok");
    // Without a parameter file the name line ends in a space. Compare the file-name test below,
    // where the name follows that space.
    EXPECT_EQ(id, (std::vector<std::string>{"id name Brevitor 0.61 last ", "id author Talvenor", "uciok"}));
    e.send("isready");
    EXPECT_EQ(e.readLine(replyTimeoutMs), std::optional<std::string>("readyok"));
    e.send("quit");
    EXPECT_EQ(e.wait(), 0);
    EXPECT_TRUE(e.restOfOutput().empty());
    const auto log = logLines(dir.path());
    // The log begins with the logger start and the initial evaluation parameters, whose third line
    // shows the default bishopPair. The engine's output is logged as well, and the last line
    // records a normal exit.
    ASSERT_GE(log.size(), 22u);
    EXPECT_TRUE(log[0].ends_with(" [Info]: Logger started")) << log[0];
    EXPECT_TRUE(log[1].ends_with(" [Info]: Initial eval parameters:")) << log[1];
    EXPECT_TRUE(log[3].ends_with(" [Info]: bishopPair\t50.0")) << log[3];
    EXPECT_TRUE(anyContains(log, " [Output]: uciok"));
    EXPECT_TRUE(anyContains(log, " [Output]: readyok"));
    EXPECT_TRUE(log.back().ends_with(" [Info]: Normal exit")) << log.back();
}

TEST(EngineE2E, GoDepthAnswersOneLegalMoveAfterItsInfoLines) {
    TempDir dir;
    EngineProcess e(dir.path());
    const std::vector<std::string> moves{"e2e4", "e7e5", "g1f3"};
    e.send("position startpos moves" + joinMoves(moves));
    e.send("go depth 3");
    const auto lines = e.readUntil("bestmove");
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(answersLegally(lines, startSpec(), moves));
    // A depth-3 search reports exactly three depth lines, and every line before the answer is an
    // info line.
    EXPECT_EQ(countPrefix(lines, "info depth "), 3);
    for (size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_EQ(lines[i].rfind("info ", 0), 0u) << lines[i];
    // Nothing of the search follows its answer.
    e.send("isready");
    EXPECT_EQ(e.readLine(replyTimeoutMs), std::optional<std::string>("readyok"));
    e.send("quit");
    EXPECT_EQ(e.wait(), 0);
    EXPECT_TRUE(e.restOfOutput().empty());
    const auto log = logLines(dir.path());
    EXPECT_TRUE(anyContains(log, "[Info]: Go: [Depth 3]"));
    EXPECT_TRUE(anyContains(log, "[Info]: in searchTheTree: max depth reached"));
}

TEST(EngineE2E, GuiEnPassantAndUnderPromotionAreMadeAndSearchedFrom) {
    TempDir dir;
    EngineProcess e(dir.path());
    // After d7d5 the pawn on e5 may take en passant with e5d6. The second position has a7a8n, a
    // promotion to a knight.
    const std::vector<std::string> epMoves{"e2e4", "a7a6", "e4e5", "d7d5", "e5d6"};
    e.send("position startpos moves" + joinMoves(epMoves));
    e.send("go depth 2");
    const auto epLines = e.readUntil("bestmove");
    EXPECT_FALSE(anyContains(epLines, "refused"));
    EXPECT_TRUE(answersLegally(epLines, startSpec(), epMoves));

    const std::string fen = "8/P5k1/8/8/8/8/6K1/8 w - - 0";
    // The FEN lacks its last field, which the " 1" supplies before the move list.
    e.send("position fen " + fen + " 1 moves a7a8n");
    e.send("go depth 2");
    const auto promoLines = e.readUntil("bestmove");
    EXPECT_FALSE(anyContains(promoLines, "refused"));
    EXPECT_TRUE(answersLegally(promoLines, fenSpec(fen), {"a7a8n"}));
    e.send("quit");
    EXPECT_EQ(e.wait(), 0);
}

TEST(EngineE2E, GoWithAClockAnswersALegalMove) {
    TempDir dir;
    EngineProcess e(dir.path());
    e.send("position startpos moves d2d4");
    e.send("go wtime 3000 btime 3000 winc 50 binc 50");
    const auto lines = e.readUntil("bestmove");
    EXPECT_TRUE(answersLegally(lines, startSpec(), {"d2d4"}));
    // An empty clock with an increment must still answer legally and with a line, never with an
    // empty pv.
    e.send("go wtime 0 btime 0 winc 100 binc 100");
    const auto zero = e.readUntil("bestmove");
    EXPECT_FALSE(anyContains(zero, "empty pv"));
    EXPECT_TRUE(answersLegally(zero, startSpec(), {"d2d4"}));
    e.send("quit");
    EXPECT_EQ(e.wait(), 0);
    EXPECT_TRUE(anyContains(logLines(dir.path()), "[Info]: Start at "));
}

TEST(EngineE2E, AClockCutsTheFirstDepthOfACrowdedBoard) {
    // Queens everywhere: the first depth alone is 10,816,178 nodes, seconds of search. Under a clock, an
    // empty one included, it stops at the move's cap and the answer comes before it could complete.
    const std::string fen = "8/P3PqR1/k1qq4/rP2q1Q1/2pP1q2/2Q2PqQ/1KBP1qp1/Q3QQ2 b - d3 8 1";
    TempDir dir;
    EngineProcess e(dir.path());
    // Both a large clock and an empty one must cut the first depth short. Its full node count
    // therefore never appears in an info line.
    for (const char* go : {"go wtime 40000 btime 40000", "go wtime 0 btime 0"}) {
        e.send("position fen " + fen);
        e.send(go);
        const auto lines = e.readUntil("bestmove");
        EXPECT_TRUE(answersLegally(lines, fenSpec(fen), {})) << go;
        EXPECT_FALSE(anyContains(lines, " nodes 10816178 ")) << go;
    }
    e.send("quit");
    EXPECT_EQ(e.wait(), 0);
}

TEST(EngineE2E, StopEndsTheSearchWithExactlyOneAnswer) {
    TempDir dir;
    EngineProcess e(dir.path());
    e.send("position startpos");
    e.send("go infinite");
    // Waiting for depth 2 makes sure the stop arrives while the search is running.
    const auto first = e.readUntil("info depth 2");
    e.send("stop");
    const auto lines = e.readUntil("bestmove");
    EXPECT_TRUE(answersLegally(lines, startSpec(), {}));
    EXPECT_TRUE(anyContains(lines, "info string searchTheTree terminated by exception: thread killed"));
    // A second stop with no search running must produce nothing. The single bestmove counted below
    // shows it.
    e.send("stop");
    e.send("isready");
    EXPECT_EQ(e.readLine(replyTimeoutMs), std::optional<std::string>("readyok"));
    e.send("quit");
    EXPECT_EQ(e.wait(), 0);
    EXPECT_EQ(countPrefix(e.allLines(), "bestmove"), 1);
    EXPECT_TRUE(e.restOfOutput().empty());
    EXPECT_TRUE(anyContains(logLines(dir.path()), "[Error]: searchTheTree terminated by exception: thread killed"));
}

TEST(EngineE2E, StopAtOnceStillAnswersALegalMove) {
    TempDir dir;
    EngineProcess e(dir.path());
    // Stop comes right after go, possibly before a single depth is done. Each round must still end
    // with one legal answer.
    for (int i = 0; i < 5; ++i) {
        e.send("position startpos moves e2e4");
        e.send("go infinite");
        e.send("stop");
        const auto lines = e.readUntil("bestmove");
        EXPECT_TRUE(answersLegally(lines, startSpec(), {"e2e4"}));
    }
    e.send("isready");
    EXPECT_EQ(e.readLine(replyTimeoutMs), std::optional<std::string>("readyok"));
    e.send("quit");
    EXPECT_EQ(e.wait(), 0);
    EXPECT_EQ(countPrefix(e.allLines(), "bestmove"), 5);
}

TEST(EngineE2E, GoAndPositionWhileSearchingAreRefused) {
    TempDir dir;
    EngineProcess e(dir.path());
    e.send("position startpos");
    e.send("go infinite");
    // The extra go and position arrive during the search. They are refused, and only logged as
    // warnings.
    e.readUntil("info depth 1");
    e.send("go depth 1");
    e.send("position startpos moves e2e4");
    e.send("stop");
    const auto lines = e.readUntil("bestmove");
    EXPECT_TRUE(answersLegally(lines, startSpec(), {}));
    // The refused position did not replace the start position: White is still to move.
    e.send("go depth 1");
    const auto again = e.readUntil("bestmove");
    EXPECT_TRUE(answersLegally(again, startSpec(), {}));
    e.send("quit");
    EXPECT_EQ(e.wait(), 0);
    EXPECT_EQ(countPrefix(e.allLines(), "bestmove"), 2);
    const auto log = logLines(dir.path());
    EXPECT_TRUE(anyContains(log, "[Warn]: GUI sent Go while I'm working..."));
    EXPECT_TRUE(anyContains(log, "[Warn]: GUI sent Position while I'm working..."));
}

TEST(EngineE2E, BadFenAndIllegalMovesAreReportedAndThePreviousPositionStays) {
    TempDir dir;
    EngineProcess e(dir.path());
    e.send("position startpos moves e2e4");
    // The last rank of this FEN is one file short, so the FEN is refused and the previous position
    // stays.
    e.send("position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN w KQkq - 0 1");
    const auto bad = e.readLine(replyTimeoutMs);
    ASSERT_TRUE(bad.has_value());
    EXPECT_EQ(bad->rfind("info string position refused, FEN ", 0), 0u) << *bad;
    // e1e3 is illegal for the king. The reply names it with its 1-based place in the list.
    e.send("position startpos moves e2e4 e7e5 e1e3");
    const auto illegal = e.readLine(replyTimeoutMs);
    ASSERT_TRUE(illegal.has_value());
    EXPECT_EQ(*illegal, "info string position refused, illegal move e1e3 (move 3 of the list); the previous "
                        "position stays");
    // A huge refused FEN is quoted back cut short, on one line.
    e.send("position fen " + std::string(1'000'000, 'p') + " w - - 0 1");
    const auto huge = e.readLine(replyTimeoutMs);
    ASSERT_TRUE(huge.has_value());
    EXPECT_EQ(huge->rfind("info string position refused, FEN ", 0), 0u) << huge->substr(0, 100);
    EXPECT_LT(huge->size(), 500u);
    e.send("go depth 2");
    const auto lines = e.readUntil("bestmove");
    // After three refusals the position is still the start position plus e2e4.
    EXPECT_TRUE(answersLegally(lines, startSpec(), {"e2e4"}));
    e.send("quit");
    EXPECT_EQ(e.wait(), 0);
}

TEST(EngineE2E, PositionLinesThatDoNotParseAreReportedAndThePreviousPositionStays) {
    TempDir dir;
    EngineProcess e(dir.path());
    e.send("position startpos moves e2e4");
    // The first line lacks two FEN fields, the second has a token that is no move, and the third
    // has leading spaces and a control character. Each must fail in the parser.
    const std::vector<std::string> bad{"position fen 4k3/8/8/8/8/8/8/4K3 w - -", "position startpos moves e7e5 x9",
                                       "  position startpos moves e7e5 \x01"};
    for (const std::string& line : bad) {
        e.send(line);
        const auto reply = e.readLine(replyTimeoutMs);
        ASSERT_TRUE(reply.has_value()) << line;
        // A parse failure is reported with its line and column, must not produce ":;", and must
        // contain no control character that could break the protocol line.
        EXPECT_EQ(reply->rfind("info string position refused, (line 1, column ", 0), 0u) << *reply;
        EXPECT_TRUE(reply->ends_with("; the previous position stays")) << *reply;
        EXPECT_EQ(reply->find(":;"), std::string::npos) << *reply;
        const auto control = [](char c) { return static_cast<unsigned char>(c) < 0x20; };
        EXPECT_TRUE(std::none_of(reply->begin(), reply->end(), control)) << *reply;
    }
    // Only a position line is answered: the interface waits for nothing else.
    e.send("positions startpos");
    e.send("go depth 1");
    const auto lines = e.readUntil("bestmove");
    EXPECT_EQ(countPrefix(lines, "info string position"), 0);
    EXPECT_TRUE(answersLegally(lines, startSpec(), {"e2e4"}));
    e.send("quit");
    EXPECT_EQ(e.wait(), 0);
    const auto log = logLines(dir.path());
    EXPECT_TRUE(anyContains(log, "[Input]: position startpos moves e7e5 x9"));
    // Exactly the three bad position lines above were refused over the whole session.
    EXPECT_EQ(countPrefix(e.allLines(), "info string position refused, "), 3);
}

TEST(EngineE2E, GarbageLinesAreLoggedAndAnsweredWithNothing) {
    TempDir dir;
    EngineProcess e(dir.path());
    // Unknown text, an empty line, unimplemented commands, bytes that are not text and known but
    // ignored commands are all logged and answered with nothing.
    e.send("hello engine");
    e.send("");
    e.send("ponderhit");
    e.send("\x01\x02\xff");
    e.send("setoption name Hash value 64");
    e.send("ucinewgame");
    e.send("debug on");
    // A trailing carriage return must not hide isready. The next line read is readyok, and the
    // check below shows that isready is not written to the log as input.
    e.send("isready\r");
    EXPECT_EQ(e.readLine(replyTimeoutMs), std::optional<std::string>("readyok"));
    e.send("quit");
    EXPECT_EQ(e.wait(), 0);
    const auto log = logLines(dir.path());
    EXPECT_TRUE(anyContains(log, "[Input]: hello engine"));
    EXPECT_TRUE(anyContains(log, "[Parse]: Left (line 1, column 1):"));
    EXPECT_TRUE(anyContains(log, "[Input]: ponderhit"));
    EXPECT_TRUE(anyContains(log, "[Impl]: not implemented: ignored"));
    EXPECT_TRUE(anyContains(log, "[Impl]: not implemented: doUciNewGame"));
    EXPECT_FALSE(anyContains(log, "[Input]: isready"));
}

// Input ends right after the go, with the search possibly still running. The engine must still
// exit with status 0 and write each line it sends to the log as well.
TEST(EngineE2E, EndOfInputShutsDownAfterWritingEverything) {
    TempDir dir;
    EngineProcess e(dir.path());
    e.send("uci");
    e.send("position startpos");
    e.send("go depth 2");
    e.closeInput();
    EXPECT_EQ(e.wait(), 0);
    const auto out = e.restOfOutput();
    EXPECT_EQ(countPrefix(e.allLines(), "uciok"), 1);
    const auto log = logLines(dir.path());
    EXPECT_TRUE(anyContains(log, "[Error]: Reader error: "));
    EXPECT_TRUE(anyContains(log, "[Output]: uciok"));
    // Whatever the search had sent before the shutdown stopped it is in the log too.
    for (const std::string& l : e.allLines()) EXPECT_TRUE(anyContains(log, "[Output]: " + l)) << l;
}

TEST(EngineE2E, QuitOrEndOfInputDuringASearchEndsTheProgramWithoutAnAnswer) {
    // Runs the same scenario once with quit and once with end of input. Only quit leads to the
    // "Normal exit" log line.
    for (const bool quit : {true, false}) {
        SCOPED_TRACE(quit ? "quit" : "end of input");
        TempDir dir;
        EngineProcess e(dir.path());
        e.send("go infinite");
        // Waiting for depth 1 makes sure the shutdown reaches a running search.
        e.readUntil("info depth 1");
        if (quit)
            e.send("quit");
        else
            e.closeInput();
        EXPECT_EQ(e.wait(), 0);
        e.restOfOutput();
        EXPECT_EQ(countPrefix(e.allLines(), "bestmove"), 0);
        EXPECT_FALSE(anyContains(e.allLines(), "thread killed"));
        // Only the shutdown stops this search: its abort is nothing the interface should read.
        EXPECT_FALSE(anyContains(e.allLines(), "search abort"));
        EXPECT_EQ(anyContains(logLines(dir.path()), "[Info]: Normal exit"), quit);
    }
}

TEST(EngineE2E, AnEnPassantCaptureThatIsTheOnlyLegalMoveIsAnswered) {
    TempDir dir;
    EngineProcess e(dir.path());
    // The pawn that has just gone d7d5 gives check; only c5xd6 en passant removes it.
    e.send("position fen 7k/8/4p3/1PPp4/1PKP4/1PPP4/8/8 w - d6 0 1");
    e.send("go depth 2");
    EXPECT_EQ(e.readUntil("bestmove").back(), "bestmove c5d6");
    e.send("position fen 7k/3p4/4p3/1PP5/1PKP4/1PPP4/8/8 b - - 0 1 moves d7d5");
    e.send("go depth 2");
    EXPECT_EQ(e.readUntil("bestmove").back(), "bestmove c5d6");
    e.send("quit");
    EXPECT_EQ(e.wait(), 0);
    EXPECT_FALSE(anyContains(e.allLines(), "empty pv"));
}

TEST(EngineE2E, MateOrStalemateOnTheBoardIsAnsweredWithNoMoveAfterOneDepth) {
    struct Case {
        const char* fen;
        const char* score;
    };
    // In the first position Black is mated, reported as mate 0. In the second Black is stalemated,
    // reported as cp 0.
    const Case cases[] = {{"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "info score mate 0 depth 1 "},
                          {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "info score cp 0 depth 1 "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        TempDir dir;
        EngineProcess e(dir.path());
        e.send(std::string("position fen ") + c.fen);
        // With a clock the answer does not wait for it either.
        e.send("go wtime 600000 btime 600000");
        const auto lines = e.readUntil("bestmove");
        ASSERT_GE(lines.size(), 3u);
        // With no legal move the answer is "info string empty pv" followed by "bestmove 0000",
        // after a single depth.
        EXPECT_EQ(lines[lines.size() - 2], "info string empty pv");
        EXPECT_EQ(lines.back(), "bestmove 0000");
        EXPECT_EQ(countPrefix(lines, "info depth"), 1);
        EXPECT_EQ(countPrefix(lines, c.score), 1);
        EXPECT_FALSE(anyContains(lines, "Failed low"));
        e.send("quit");
        EXPECT_EQ(e.wait(), 0);
    }
}

TEST(EngineE2E, AStalePrincipalVariationMoveDoesNotFailTheSearch) {
    TempDir dir;
    EngineProcess e(dir.path());
    // At depth 1 a root line here ends in a move the queen can no longer make; depth 2 starts from it.
    const std::string fen = "8/K3p3/4k2p/4n3/p7/2Q5/1r2q3/8 w - - 0 1";
    // The depths vary and repeat within one process, so each search starts from whatever the
    // previous search left behind in the engine.
    for (const char* go : {"go depth 3", "go depth 5", "go depth 4", "go depth 3"}) {
        e.send("position fen " + fen);
        e.send(go);
        const auto lines = e.readUntil("bestmove");
        EXPECT_FALSE(anyContains(lines, "terminated by exception")) << go;
        EXPECT_TRUE(answersLegally(lines, fenSpec(fen), {})) << go;
    }
    e.send("quit");
    EXPECT_EQ(e.wait(), 0);
}

// At depth 1 the moves after the best one fail low and bring back the best score as their bound:
// the engine's random choice among equal lines must not draw one of them and show it with the
// best move's score.
TEST(EngineE2E, DepthOnePlaysTheMoveWhoseScoreItShows) {
    struct Case {
        const char* fen;
        const char* mate;
    };
    // Each position has a mate in one: h5f7 in the first, d1d8 in the second.
    const Case cases[] = {{"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", "h5f7"},
                          {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "d1d8"}};
    TempDir dir;
    EngineProcess e(dir.path());
    // Twenty rounds, because the engine chooses at random among lines it scores equally. A single
    // round could pass by luck.
    for (int i = 0; i < 20; ++i)
        for (const Case& c : cases) {
            e.send(std::string("position fen ") + c.fen);
            e.send("go depth 1");
            const auto lines = e.readUntil("bestmove");
            ASSERT_GE(lines.size(), 2u);
            EXPECT_EQ(lines.back(), std::string("bestmove ") + c.mate) << c.fen;
            // The shown score and the one-move pv must belong to the answered move: mate 1 at
            // depth 1 with pv equal to that move.
            EXPECT_EQ(lines[lines.size() - 2].rfind("info score mate 1 depth 1 ", 0), 0u) << lines[lines.size() - 2];
            EXPECT_TRUE(lines[lines.size() - 2].ends_with(std::string(" pv ") + c.mate)) << lines[lines.size() - 2];
        }
    e.send("quit");
    EXPECT_EQ(e.wait(), 0);
}

TEST(EngineE2E, AnEmptyOwnClockIsAnsweredAfterOneDepth) {
    TempDir dir;
    EngineProcess e(dir.path());
    e.send("position startpos moves e2e4");
    // A clock at 0, or overdrawn (the parser reads -5 as 0), is no "no clock": a search to the
    // maximal depth would lose on time.
    for (const char* go : {"go wtime 1000 btime 0", "go btime -5 wtime 1000"}) {
        // One depth must be searched and then answered, for both the zero clock and the overdrawn
        // one.
        e.send(go);
        const auto lines = e.readUntil("bestmove");
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(countPrefix(lines, "info depth "), 1) << go;
        EXPECT_TRUE(answersLegally(lines, startSpec(), {"e2e4"}));
    }
    e.send("quit");
    EXPECT_EQ(e.wait(), 0);
    EXPECT_TRUE(anyContains(logLines(dir.path()), "[Info]: Go: [Time White 1000,Time Black 0]"));
}

TEST(EngineE2E, AMoveWithLittleOnTheClockIsAnsweredWithALegalMove) {
    TempDir dir;
    EngineProcess e(dir.path());
    // The first depth of this position runs to some 450,000 nodes, nearly all of them captures and checks:
    // more than such a clock allows, so the first depth gets a stop time too.
    const std::string fen = "r1r1n2b/2Q3Bk/1pp1N3/1PPB1ppp/Nq5P/p7/P1nR1p2/2Kb1R2 w - - 7 106";
    e.send("position fen " + fen);
    // The first go gives White 63 ms, the second 400 ms, both too little for this position's first
    // depth.
    for (const char* go : {"go wtime 63 btime 1000 winc 10 binc 10", "go wtime 400 btime 400"}) {
        e.send(go);
        const auto lines = e.readUntil("bestmove");
        EXPECT_TRUE(answersLegally(lines, fenSpec(fen), {})) << go;
        EXPECT_FALSE(anyContains(lines, "terminated by exception")) << go;
    }
    e.send("quit");
    EXPECT_EQ(e.wait(), 0);
    const auto log = logLines(dir.path());
    // The log line of each search's time setting must show a nonzero value after "Timx =", so the
    // first depth also gets a stop time.
    for (const char* first : {"[Info]: Time = 63 Timx = ", "[Info]: Time = 400 Timx = "}) {
        const auto line = std::find_if(log.begin(), log.end(),
                                       [&](const std::string& l) { return l.find(first) != std::string::npos; });
        ASSERT_NE(line, log.end()) << first;
        EXPECT_FALSE(line->ends_with(" Timx = 0")) << *line;
    }
}

TEST(EngineE2E, InfoLinesOfAStoppedSearchShowNoLineThatWasCutOff) {
    TempDir dir;
    EngineProcess e(dir.path());
    // Stopped while a later root move is searched, the cut-off line of that move (the move followed by
    // the previous iteration's line) must not be shown: its second move is then often not legal.
    // Positions where the side to move stands a little worse make such a line look like an improvement.
    const std::vector<std::vector<std::string>> openings{
        {"e2e4"}, {"d2d4"}, {"c2c4"}, {"g1f3"}, {"e2e4", "e7e5", "g1f3"}, {"d2d4", "d7d5", "c2c4"}, {"b1c3"}};
    // Three rounds over seven openings give 21 searches, each stopped at a slightly different
    // point.
    for (int round = 0; round < 3; ++round)
        for (const auto& opening : openings) {
            e.send("position startpos moves" + joinMoves(opening));
            e.send("go infinite");
            std::vector<std::string> lines;
            for (;;) {
                const std::optional<std::string> l = e.readLine(replyTimeoutMs);
                ASSERT_TRUE(l.has_value());
                lines.push_back(*l);
                // The search is stopped once it reports its second root move, so the stop falls in
                // the middle of a depth.
                if (l->rfind("info currmove ", 0) == 0 && l->ends_with(" currmovenumber 2")) break;
            }
            e.send("stop");
            for (const std::string& l : e.readUntil("bestmove")) lines.push_back(l);
            for (const std::string& l : lines) {
                const size_t at = l.find(" pv ");
                if (l.rfind("info ", 0) != 0 || at == std::string::npos) continue;
                std::istringstream pv(l.substr(at + 4));
                std::vector<std::string> moves = opening;
                std::string m;
                // Only the first two pv moves are checked, played after the opening from the start
                // position. The second move is the one a cut-off line gets wrong.
                for (int i = 0; i < 2 && pv >> m; ++i) moves.push_back(m);
                EXPECT_TRUE(playableFromStart(moves)) << joinMoves(opening) << ": " << l;
            }
        }
    e.send("quit");
    EXPECT_EQ(e.wait(), 0);
}

TEST(EngineE2E, InfoLinesShowOnlyLegalMoves) {
    TempDir dir;
    EngineProcess e(dir.path());
    // Mate lines end with the king capture the search probes for; the shown lines stop before it.
    const std::vector<std::string> fens{"4k3/8/4K3/8/8/8/8/7R b - - 0 1", "7k/8/5K2/8/8/8/8/6R1 b - - 0 1",
                                        "r5k1/5ppp/8/8/8/8/5PPP/1R4K1 b - - 0 1"};
    for (const std::string& fen : fens) {
        e.send("position fen " + fen);
        e.send("go depth 6");
        const auto lines = e.readUntil("bestmove");
        int shown = 0;
        for (const std::string& l : lines) {
            const size_t at = l.find(" pv ");
            if (l.rfind("info ", 0) != 0 || at == std::string::npos) continue;
            ++shown;
            std::istringstream pv(l.substr(at + 4));
            std::vector<std::string> moves;
            // Here the whole pv is replayed, so a king capture at its end would show up as an
            // illegal move.
            for (std::string m; pv >> m;) moves.push_back(m);
            EXPECT_FALSE(moves.empty()) << l;
            EXPECT_TRUE(playableFrom(fenSpec(fen), moves)) << fen << ": " << l;
        }
        // Each search must show at least one pv, so the check above is never vacuous.
        EXPECT_GT(shown, 0) << fen;
    }
    e.send("quit");
    EXPECT_EQ(e.wait(), 0);
    // The log keeps the search's own lines.
    EXPECT_TRUE(anyContains(logLines(dir.path()), "path [e8d8,h1c1,d8c7"));
}

TEST(EngineE2E, ParameterFileNameCannotInjectProtocolLines) {
    TempDir dir;
    // A file name with newlines. The name line quotes it without them ("puciok.txt"), so no extra
    // uciok can appear. bishopPair 60 in the log shows the file was read.
    const std::string name = "p\nuciok\n.txt";
    std::ofstream(dir.path() / name) << "bishopPair = 60\n";
    EngineProcess e(dir.path(), {name});
    e.send("uci");
    const auto id = e.readUntil("uciok");
    EXPECT_EQ(id, (std::vector<std::string>{"id name Brevitor 0.61 last puciok.txt", "id author Talvenor", "uciok"}));
    e.send("quit");
    EXPECT_EQ(e.wait(), 0);
    EXPECT_TRUE(anyContains(logLines(dir.path()), "[Info]: bishopPair\t60.0"));
}

TEST(EngineE2E, ADirectoryAsParameterFileGivesTheDefaults) {
    TempDir dir;
    // A directory given as the parameter file yields the default parameters (bishopPair 50.0) and
    // an empty name suffix.
    fs::create_directory(dir.path() / "params");
    EngineProcess e(dir.path(), {"params"});
    e.send("uci");
    const auto id = e.readUntil("uciok");
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(id.front(), "id name Brevitor 0.61 last ");
    e.send("quit");
    EXPECT_EQ(e.wait(), 0);
    EXPECT_TRUE(anyContains(logLines(dir.path()), "[Info]: bishopPair\t50.0"));
}

namespace {

// Settings of the match below from the environment: BREVITOR_MATCH_GAMES (default 1), BREVITOR_MATCH_TC as
// "<ms>+<ms>" (default 2000+50), BREVITOR_MATCH_LAG the lag in ms a GUI would forgive (default 100: this
// test shares the processors with other tests; 0 makes the clock check strict), BREVITOR_MATCH_TRACE=1
// prints every move's time.
int envInt(const char* name, int dflt) {
    const char* v = std::getenv(name);
    // atoi gives 0 for text that is not a number, so an unreadable setting turns into 0 rather
    // than the default.
    return v ? std::atoi(v) : dflt;
}

struct MatchStats {
    // Starts at INT64_MAX so the first move's clock always becomes the minimum.
    int64_t minClockLeft = INT64_MAX;
    int moves = 0;
};

// One game between two engine processes as a GUI plays it, with the GUI's own clock.
void playGame(const fs::path& dir, int64_t startMs, int64_t incMs, int64_t lagMs, bool trace, MatchStats& stats) {
    EngineProcess white(dir);
    EngineProcess black(dir);
    EngineProcess* engines[2] = {&white, &black};
    for (EngineProcess* e : engines) {
        e->send("uci");
        e->readUntil("uciok");
        e->send("ucinewgame");
        e->send("isready");
        e->readUntil("readyok");
    }
    int64_t clock[2] = {startMs, startMs};
    std::vector<std::string> moves;
    initTables();
    MyPos pos = refreshedStartPosition();
    int ep = -1;
    // The game is cut off after 200 plies.
    for (int ply = 0; ply < 200; ++ply) {
        std::array<Move, maxLegalMoves> legal;
        // The game is decided here, before asking the engine, so an engine is only asked when a
        // legal move exists.
        if (legalMoves(pos, ep, legal.data()) == 0) break;  // mate or stalemate
        // Side 0 is White on even plies. The clock array follows the same order as in the go
        // command.
        const int side = ply % 2;
        EngineProcess& e = *engines[side];
        e.send("position startpos moves" + joinMoves(moves));
        e.send("go wtime " + std::to_string(clock[0]) + " btime " + std::to_string(clock[1]) + " winc " +
               std::to_string(incMs) + " binc " + std::to_string(incMs));
        const auto sent = e.lastSend();
        const auto lines = e.readUntil("bestmove");
        // The time used runs from the end of the go command to the bestmove line. It includes pipe
        // and scheduling delay, as a GUI's clock would.
        const int64_t used =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent).count();
        ASSERT_FALSE(lines.empty());
        const std::optional<Move> m = legalAnswer(lines.back(), pos, ep);
        ASSERT_TRUE(m.has_value()) << "ply " << ply << ": " << lines.back();
        if (trace) std::printf("ply %3d clock %6lld used %5lld\n", ply, static_cast<long long>(clock[side]),
                               static_cast<long long>(used));
        clock[side] -= used;
        stats.minClockLeft = std::min(stats.minClockLeft, clock[side]);
        ++stats.moves;
        if (!sanitized) {
            // The flag is checked before the increment is added, as a GUI does. lagMs allows for
            // delay that is not the engine's.
            ASSERT_GT(clock[side] + lagMs, 0) << "flag fell at ply " << ply << " after " << used << " ms";
        }
        clock[side] += incMs;
        std::istringstream in(lines.back());
        std::string word, text;
        in >> word >> text;
        moves.push_back(text);
        // The en-passant target must be computed from the position before the move is made.
        const int nextEp = enPassantTargetAfter(pos, *m);
        pos = doFromToMove(*m, pos);
        ep = nextEp;
    }
    for (EngineProcess* e : engines) {
        e->send("quit");
        EXPECT_EQ(e->wait(), 0);
        EXPECT_TRUE(e->restOfOutput().empty());
        // White plays the even plies. After n moves White has answered (n + 1) / 2 times and Black
        // n / 2 times, e.g. 5 moves give 3 and 2.
        EXPECT_EQ(countPrefix(e->allLines(), "bestmove"), static_cast<int>((moves.size() + (e == &white ? 1 : 0)) / 2));
    }
}

}  // namespace

// Games at a fast time control: every answer legal, one per "go", nothing after it, and (in builds without
// sanitizers, where the time is the engine's own) no flag fall.
TEST(EngineE2E, PlaysFastGamesWithoutIllegalMovesOrTimeLoss) {
    const int games = envInt("BREVITOR_MATCH_GAMES", 1);
    int64_t startMs = 2000, incMs = 50;
    // For "3000+20", atoll reads 3000 and stops at '+', and strchr finds the increment. Without a
    // '+' the increment stays 50.
    if (const char* tc = std::getenv("BREVITOR_MATCH_TC")) {
        startMs = std::atoll(tc);
        if (const char* plus = std::strchr(tc, '+')) incMs = std::atoll(plus + 1);
    }
    const int64_t lagMs = envInt("BREVITOR_MATCH_LAG", 100);
    const bool trace = envInt("BREVITOR_MATCH_TRACE", 0) != 0;
    MatchStats stats;
    for (int g = 0; g < games; ++g) {
        TempDir dir;
        playGame(dir.path(), startMs, incMs, lagMs, trace, stats);
        // A fatal assertion inside playGame only leaves that function, so the test checks here and
        // plays no more games after one.
        if (HasFatalFailure()) return;
    }
    RecordProperty("moves", stats.moves);
    // RecordProperty is given an int, so the minimum is cast down.
    RecordProperty("minClockLeftMs", static_cast<int>(stats.minClockLeft));
    std::printf("%d games at %lld+%lld: %d moves, lowest clock after a move %lld ms\n", games,
                static_cast<long long>(startMs), static_cast<long long>(incMs), stats.moves,
                static_cast<long long>(stats.minClockLeft));
}

namespace {

// The node count of the last "info ... nodes N" line among lines; -1 when there is none.
int64_t lastNodeCount(const std::vector<std::string>& lines) {
    // Scans from the end so the last report wins. stoll reads the digits after " nodes " and stops
    // at the next space.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        const size_t at = it->find(" nodes ");
        if (it->rfind("info ", 0) == 0 && at != std::string::npos) return std::stoll(it->substr(at + 7));
    }
    return -1;
}

}  // namespace

TEST(EngineE2E, EverySearchReportsItsOwnNodesNotThoseSinceThePosition) {
    TempDir dir;
    EngineProcess e(dir.path());
    e.send("position startpos");
    // Depth 1 from the start position is the same tree every time: its twenty moves. A refused position
    // in between changes nothing either.
    std::vector<int64_t> counts;
    // "position startpos e2e4" lacks the word "moves", so it is refused and the position stays the
    // start position.
    for (const std::string line : {"go depth 1", "position startpos e2e4", "go depth 1", "go depth 4", "go depth 4"}) {
        e.send(line);
        if (line.starts_with("go"))
            counts.push_back(lastNodeCount(e.readUntil("bestmove")));
        else
            e.readUntil("info string position refused");
    }
    // Both depth-1 searches must report exactly the 20 root moves, so the count does not include
    // earlier searches.
    EXPECT_EQ(counts[0], 20);
    EXPECT_EQ(counts[1], 20);
    // The history table carries over from one search to the next, so deeper trees differ a little.
    EXPECT_GT(counts[2], 0);
    // The second depth-4 search must stay within half and one and a half times the first. A count
    // carried over from the first search would break the upper bound.
    EXPECT_LT(counts[3], counts[2] * 3 / 2);
    EXPECT_GT(counts[3], counts[2] / 2);
    e.send("quit");
    EXPECT_EQ(e.wait(), 0);
}

TEST(EngineE2E, AFullDiskForTheLogLeavesOnlyProtocolLinesOnStandardOutput) {
    // /dev/full accepts opening but fails every write, which is how the full disk is made here.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    TempDir dir;
    // The log file is named by the second the engine starts in: every name of the next minutes leads to a
    // device that refuses every write.
    const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch()).count();
    // Symlinks for each second from two seconds ago to ten minutes ahead, so the name the engine
    // picks at its start leads to /dev/full.
    for (int64_t s = now - 2; s < now + 600; ++s)
        fs::create_symlink("/dev/full", dir.path() / ("brevitor-0.61-last" + std::to_string(s) + ".log"));
    EngineProcess e(dir.path());
    e.send("uci");
    e.readUntil("uciok");
    e.send("position startpos");
    e.send("go depth 2");
    e.readUntil("bestmove");
    e.send("quit");
    EXPECT_EQ(e.wait(), 0);
    const std::vector<std::string> rest = e.restOfOutput();
    EXPECT_TRUE(rest.empty());
    // The logging failure is reported exactly once as an info string. Every other line on standard
    // output must still be a protocol line.
    EXPECT_EQ(countPrefix(e.allLines(), "info string Fatal: logger exception: writing the log file failed"), 1);
    for (const std::string& l : e.allLines()) {
        const bool protocol =
            l.starts_with("id ") || l == "uciok" || l.starts_with("info ") || l.starts_with("bestmove ");
        EXPECT_TRUE(protocol) << l;
    }
}
