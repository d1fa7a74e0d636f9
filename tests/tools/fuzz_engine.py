#!/usr/bin/env python3
"""Feeds one engine process thousands of fuzzed positions and checks every line it prints.

For each position from `fuzzpos gen`: "position fen ..." (sometimes with a few random legal moves
after it), then "go depth K" for each K of --depths one after another, sometimes a search on a short
clock, and now and then "go infinite" cut short by "stop". With --games, the first positions start games instead:
the engine's answers (and some random moves) are appended move by move to "position fen ... moves ...". Every answer must end with "bestmove"
(a position without a legal move: "info string empty pv", then "bestmove 0000"), every stdout line must be UCI-shaped,
no search may end by an exception, and every bestmove and every pv must be legal, as judged by
`fuzzpos check`. The engine's log file is scanned too: an answer the engine had to repair is a failure
of the search even though the interface never sees it.

  fuzz_engine.py --engine build/fuzz-rel/Brevitor --tool build/fuzz-rel/tests/fuzzpos \
      --seed 1 --count 1000 --out /tmp/fuzz-rel

Failures go to OUT/failures.txt, one block each with the commands that reproduce it. The engine runs in a
work directory of its own, removed at the end with its log files unless --keep-logs is given.
"""

import argparse
import glob
import os
import queue
import random
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

UCI_PREFIXES = ("id ", "uciok", "readyok", "info ", "bestmove ")
# Known and reported elsewhere: positions without a move get this score and no bestmove.
KNOWN_NO_MOVE_SCORE = "score mate 1073730824"
# A fatal error's board dump spans several lines: the rows of the board and a rule under it.
DUMP_LINE = re.compile(r"^[ .a-zA-Z]{8,16}$|^=+$|^pos stack:?$")
INFO_SHAPE = re.compile(
    r"^info (depth \d+|score (cp -?\d+|mate -?\d+) depth \d+ time -?\d+ nodes \d+( nps -?\d+)? pv( [a-h][1-8][a-h][1-8][qrbn]?)*"
    r"|currmove [a-h][1-8][a-h][1-8][qrbn]? currmovenumber \d+|string .*)$")
BESTMOVE_SHAPE = re.compile(r"^bestmove [a-h][1-8][a-h][1-8][qrbn]?$")


class Pipe:
    """A child process read line by line on a thread, so that reads can time out."""

    def __init__(self, argv, cwd=None):
        self.proc = subprocess.Popen(argv, cwd=cwd, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True, bufsize=1)
        self.lines = queue.Queue()
        self.stderr = []
        threading.Thread(target=self._pump, args=(self.proc.stdout, self.lines.put), daemon=True).start()
        threading.Thread(target=self._pump, args=(self.proc.stderr, self.stderr.append), daemon=True).start()

    @staticmethod
    def _pump(stream, sink):
        for line in stream:
            sink(line.rstrip("\n"))
        sink(None)

    def send(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()

    def read(self, timeout):
        """The next line, None at the end of the output, or TimeoutError."""
        try:
            return self.lines.get(timeout=timeout)
        except queue.Empty:
            raise TimeoutError from None

    def close(self):
        try:
            self.proc.stdin.close()
        except OSError:
            pass
        try:
            self.proc.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()


class Judge:
    """fuzzpos check and fuzzpos moves, one question per line."""

    def __init__(self, tool):
        self.check = Pipe([tool, "check"])
        self.moves = Pipe([tool, "moves"])

    def legal(self, fen, played, move):
        self.check.send(f"{fen}\t{' '.join(played)}\t{move}")
        answer = self.check.read(30)
        return answer == "legal", answer

    def legal_moves(self, fen, played):
        self.moves.send(f"{fen}\t{' '.join(played)}")
        words = self.moves.read(30).split()
        if words[0] == "error:":
            raise RuntimeError(" ".join(words))
        return words[1:]


class Fuzzer:
    def __init__(self, args):
        self.args = args
        self.rng = random.Random(args.seed)
        self.judge = Judge(args.tool)
        self.workdir = tempfile.mkdtemp(prefix="brevfuzz-")
        self.engine = None
        self.log_pos = {}
        self.searches = 0
        self.failures = []
        self.seen = set()
        os.makedirs(args.out, exist_ok=True)
        self.report = open(os.path.join(args.out, "failures.txt"), "w")

    # --- engine life ---

    def start_engine(self):
        self.engine = Pipe([self.args.engine], cwd=self.workdir)
        self.engine.send("uci")
        self.expect(lambda l: l == "uciok", 60, ["uci"], None)
        self.sync(["uci"], None)

    def sync(self, commands, ctx):
        self.engine.send("isready")
        return self.expect(lambda l: l == "readyok", 120, commands + ["isready"], ctx)

    def restart(self):
        if self.engine:
            self.engine.close()
        self.start_engine()

    def expect(self, done, timeout, commands, ctx):
        """Lines up to the one done accepts; each checked for shape. None when the engine died or hung."""
        got = []
        deadline = time.monotonic() + timeout
        while True:
            try:
                line = self.engine.read(max(0.0, deadline - time.monotonic()))
            except TimeoutError:
                self.fail("hang", commands, got, ctx, f"no answer within {timeout} s")
                return None
            if line is None:
                err = "\n".join(l for l in self.engine.stderr if l)[-3000:]
                self.fail("engine died", commands, got, ctx, err)
                return None
            got.append(line)
            if not line.startswith(UCI_PREFIXES) and not DUMP_LINE.match(line):
                self.fail("non-UCI line", commands, got, ctx, line)
            if done(line):
                return got

    def new_log_lines(self):
        lines = []
        for path in glob.glob(os.path.join(self.workdir, "*.log")):
            start = self.log_pos.get(path, 0)
            with open(path, errors="replace") as f:
                f.seek(start)
                data = f.read()
                self.log_pos[path] = f.tell()
            lines.extend(data.splitlines())
        return lines

    # --- reporting ---

    def fail(self, kind, commands, output, ctx, detail):
        key = (kind, ctx["fen"] if ctx else "")
        self.failures.append(kind)
        first = key not in self.seen
        self.seen.add(key)
        out = [f"=== {kind}: {detail}"]
        if ctx:
            out.append(f"fen: {ctx['fen']}   moves: {' '.join(ctx['played'])}   legal moves: {ctx['n_moves']}")
        out.append("commands:")
        out.extend("  " + c for c in commands)
        out.append("output (tail):")
        out.extend("  " + l for l in output[-25:])
        self.report.write("\n".join(out) + "\n\n")
        self.report.flush()
        if first:
            print("\n".join(out[:3]), file=sys.stderr, flush=True)

    # --- one search ---

    def search(self, go, commands, ctx, stop_after=None):
        self.engine.send(go)
        commands = commands + [go]
        if stop_after is not None:
            time.sleep(stop_after)
            self.engine.send("stop")
            commands.append("stop")
        self.searches += 1
        got = self.expect(lambda l: l.startswith("bestmove ") or l == "info string empty pv",
                          self.args.timeout, commands, ctx)
        if got is None:
            self.restart()
            return False
        if got[-1] == "info string empty pv":
            # Builds that answer a position without moves with "bestmove 0000" send it right after.
            try:
                line = self.engine.read(self.args.empty_grace)
            except TimeoutError:
                line = None
            if line is not None:
                got.append(line)
                if not line.startswith("bestmove "):
                    self.fail("no bestmove after empty pv", commands, got, ctx, line)
        self.check_answer(got, commands, ctx, stop_after is not None)
        return True

    def check_answer(self, got, commands, ctx, stopped):
        fen, played, n_moves = ctx["fen"], ctx["played"], ctx["n_moves"]
        for line in got:
            if "terminated by exception" in line and not (stopped and line.endswith(": thread killed")):
                self.fail("exception", commands, got, ctx, line)
            if line.startswith("info ") and not INFO_SHAPE.match(line):
                self.fail("malformed info", commands, got, ctx, line)
            m = re.search(r"score mate (-?\d+)", line)
            if m and abs(int(m.group(1))) > 200 and not (n_moves == 0 and KNOWN_NO_MOVE_SCORE in line):
                self.fail("absurd mate score", commands, got, ctx, line)
            if line.startswith("info score") and " pv " in line:
                pv = line.split(" pv ", 1)[1].split()
                ok, why = self.judge.legal(fen, played + pv[:-1], pv[-1])
                if not ok:
                    self.fail("illegal pv", commands, got, ctx, f"{line} -> {why}")
        last = got[-1]
        if "info string empty pv" in got and n_moves > 0:
            self.fail("empty pv with legal moves", commands, got, ctx, f"{n_moves} legal moves")
        if last == "bestmove 0000":
            if n_moves > 0:
                self.fail("bestmove 0000 with legal moves", commands, got, ctx, f"{n_moves} legal moves")
        elif last != "info string empty pv":
            if not BESTMOVE_SHAPE.match(last):
                self.fail("malformed bestmove", commands, got, ctx, last)
            ok, why = self.judge.legal(fen, played, last.split()[1])
            if not ok:
                self.fail("illegal bestmove", commands, got, ctx, f"{last} -> {why}")
        for line in self.new_log_lines():
            if "Error" in line and ("does not begin with a legal move" in line or "terminated by exception" in line):
                if stopped and line.endswith("thread killed"):
                    continue
                self.fail("log error", commands, got, ctx, line.strip())

    # --- one position ---

    def position(self, fen):
        played = []
        if self.rng.random() < self.args.moves_share:
            for _ in range(self.rng.randint(1, 6)):
                legal = self.judge.legal_moves(fen, played)
                if not legal:
                    break
                played.append(self.rng.choice(legal))
        n_moves = len(self.judge.legal_moves(fen, played))
        ctx = {"fen": fen, "played": played, "n_moves": n_moves}
        pos = f"position fen {fen}" + (f" moves {' '.join(played)}" if played else "")
        self.engine.send(pos)
        commands = [pos]
        if self.sync(commands, ctx) is None:
            self.restart()
            return
        for depth in self.args.depths:
            if not self.search(f"go depth {depth}", commands, ctx):
                return
            commands.append(f"go depth {depth}")
        if self.rng.random() < self.args.clock_share:
            ms = self.rng.choice([1, 20, 100, 400, 1500, 4000])
            inc = self.rng.choice([0, 0, 10, 100])
            go = f"go wtime {ms} btime {ms} winc {inc} binc {inc}"
            if self.rng.random() < 0.3:
                go += f" movestogo {self.rng.randint(1, 40)}"
            if not self.search(go, commands, ctx):
                return
            commands.append(go)
        if self.rng.random() < self.args.stop_share:
            self.search("go infinite", commands, ctx, stop_after=self.rng.choice([0.0, 0.01, 0.05, 0.2]))

    # --- games: long move lists after one FEN, as an interface sends them ---

    def game(self, fen):
        played = []
        for _ in range(self.args.game_plies):
            legal = self.judge.legal_moves(fen, played)
            if not legal:
                break
            ctx = {"fen": fen, "played": list(played), "n_moves": len(legal)}
            pos = f"position fen {fen}" + (f" moves {' '.join(played)}" if played else "")
            self.engine.send(pos)
            if self.rng.random() < 0.5:
                go = f"go depth {self.rng.randint(1, 4)}"
            else:
                ms = self.rng.choice([5, 50, 300, 1000])
                go = f"go wtime {ms} btime {ms} winc {self.rng.choice([0, 10])} binc 0"
            self.engine.send(go)
            self.searches += 1
            got = self.expect(lambda l: l.startswith("bestmove "), self.args.timeout, [pos, go], ctx)
            if got is None:
                self.restart()
                return
            self.check_answer(got, [pos, go], ctx, False)
            answer = got[-1].split()[1]
            # Random moves now and then reach the promotions, castlings and en-passant captures the
            # engine would not choose.
            if answer not in legal or self.rng.random() < 0.25:
                answer = self.rng.choice(legal)
            played.append(answer)

    def run(self):
        try:
            return self.fuzz()
        finally:
            if self.engine:
                self.engine.close()
            # The engine's log grows by megabytes per hundred positions; the failures report has what a
            # failure needs.
            if self.args.keep_logs:
                print(f"engine logs kept in {self.workdir}", flush=True)
            else:
                shutil.rmtree(self.workdir, ignore_errors=True)

    def fuzz(self):
        fens = subprocess.run([self.args.tool, "gen", str(self.args.seed), str(self.args.count)], check=True,
                              capture_output=True, text=True).stdout.splitlines()
        self.start_engine()
        started = time.monotonic()
        for i, fen in enumerate(fens):
            if i < self.args.games:
                self.game(fen if i % 2 else "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1")
            else:
                self.position(fen)
            if (i + 1) % self.args.progress == 0:
                print(f"{i + 1} positions, {self.searches} searches, {len(self.failures)} failures, "
                      f"{time.monotonic() - started:.0f} s", file=sys.stderr, flush=True)
        self.engine.send("quit")
        print(f"done: {len(fens)} positions, {self.searches} searches, {len(self.failures)} failures "
              f"({len(self.seen)} distinct kind and position pairs); details in {self.report.name}", flush=True)
        for kind in sorted(set(self.failures)):
            positions = len({fen for k, fen in self.seen if k == kind})
            print(f"  {kind}: {self.failures.count(kind)} lines in {positions} positions", flush=True)
        return 1 if self.failures else 0


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--engine", required=True)
    ap.add_argument("--tool", required=True, help="the fuzzpos program")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--count", type=int, default=500, help="number of positions")
    ap.add_argument("--depths", default="2,3,4,5", help="comma-separated depths searched one after another")
    ap.add_argument("--clock-share", type=float, default=0.15, help="share of positions also searched on a clock")
    ap.add_argument("--stop-share", type=float, default=0.05, help="share of positions with go infinite + stop")
    ap.add_argument("--moves-share", type=float, default=0.25, help="share of positions with moves after the FEN")
    ap.add_argument("--timeout", type=float, default=120, help="seconds one search may take")
    ap.add_argument("--empty-grace", type=float, default=1.0,
                    help="seconds to wait for a bestmove after \"info string empty pv\"")
    ap.add_argument("--games", type=int, default=0,
                    help="play this many games first (one per position, every other from the start position)")
    ap.add_argument("--game-plies", type=int, default=160)
    ap.add_argument("--progress", type=int, default=100)
    ap.add_argument("--out", default="/tmp/fuzz-out")
    ap.add_argument("--keep-logs", action="store_true", help="keep the engine's work directory with its log files")
    args = ap.parse_args()
    args.depths = [int(d) for d in args.depths.split(",") if d]
    # The engine runs in a temporary directory (its log file lands there): paths must not be relative.
    args.engine = os.path.abspath(args.engine)
    args.tool = os.path.abspath(args.tool)
    sys.exit(Fuzzer(args).run())


if __name__ == "__main__":
    main()
