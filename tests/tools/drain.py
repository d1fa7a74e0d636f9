#!/usr/bin/env python3
"""Plays one side of long games against the engine and charges that side's clock what each answer took.

The engine plays both sides in one process. The measured side searches with "go wtime ... btime ..." on its
own clock, which is charged the wall time from sending "go" to reading "bestmove" (and credited the increment);
the other side answers "go depth N" and is charged nothing. A game that ends in mate or stalemate is followed by
a new one from the start position on the same clock, until the measured side has made --moves moves or its
flag has fallen. For each run it reports whether the clock survived, the lowest clock seen after a move, and
how many answers came from the first depth alone (and how many of those the clock cut off); for each time
control, how many runs survived and the lowest clock of them all.

  drain.py --engine build/release/Brevitor --tc 1000+0,5000+0,1000+10,10000+100 --moves 250 --trials 3

With --jobs N, N runs go at once, each with an engine of its own, as testers play one game per core:

  drain.py --engine build/release/Brevitor --tc 1000+10,1000+0 --jobs 8

A benchmark, not a test: the machine's load shows in the result. Exit status 1 when a flag fell.
"""

import argparse
import multiprocessing
import os
import select
import shutil
import subprocess
import sys
import tempfile
import time

NO_MOVE = "info string empty pv"
ABORTED = "info string Albeta: search abort!"


class Engine:
    """The engine process, read on this thread: a reader thread would add its own wake-up to every answer."""

    def __init__(self, path, timeout):
        self.timeout = timeout
        self.workdir = tempfile.mkdtemp(prefix="brevdrain-")
        self.proc = subprocess.Popen([path], cwd=self.workdir, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL)
        self.buffer = b""
        self.send("uci")
        self.read_until(lambda l: l == "uciok")

    def send(self, line):
        self.proc.stdin.write((line + "\n").encode())
        self.proc.stdin.flush()

    def read_line(self):
        deadline = time.monotonic() + self.timeout
        while b"\n" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.proc.stdout], [], [], left)[0]:
                raise TimeoutError(f"no line within {self.timeout} s")
            chunk = os.read(self.proc.stdout.fileno(), 65536)
            if not chunk:
                raise RuntimeError("the engine ended")
            self.buffer += chunk
        line, self.buffer = self.buffer.split(b"\n", 1)
        return line.decode()

    def read_until(self, done):
        lines = []
        while True:
            lines.append(self.read_line())
            if done(lines[-1]):
                return lines

    def sync(self):
        self.send("isready")
        self.read_until(lambda l: l == "readyok")

    def answer(self, moves, go):
        """The move answered to go after moves from the start (None when there is none), the seconds from
        sending go to the answer, the deepest depth announced and whether a depth was cut off."""
        self.send("position startpos" + (" moves " + " ".join(moves) if moves else ""))
        self.sync()
        sent = time.monotonic()
        self.send(go)
        lines = self.read_until(lambda l: l.startswith("bestmove ") or l == NO_MOVE)
        used = time.monotonic() - sent
        if lines[-1] == NO_MOVE:
            self.read_until(lambda l: l.startswith("bestmove "))
            return None, used, 0, False
        depths = [int(l.split()[2]) for l in lines if l.startswith("info depth ")]
        return lines[-1].split()[1], used, max(depths, default=0), ABORTED in lines

    def close(self):
        self.send("quit")
        self.proc.stdin.close()
        try:
            self.proc.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        shutil.rmtree(self.workdir, ignore_errors=True)


def drain(engine, start_ms, inc_ms, moves_wanted, other_depth, trace):
    """One run on one clock: (moves made, lowest clock after a move in ms, answers from depth 1, of those
    the ones cut off by the clock, games)."""
    clock = float(start_ms)
    lowest = clock
    made = depth_one = cut_one = 0
    games = 0
    while made < moves_wanted:
        games += 1
        played = []
        # The measured side takes White and Black in turn from game to game.
        measured = games % 2
        while made < moves_wanted:
            if len(played) % 2 == measured:
                own = max(int(clock), 0)
                other = start_ms
                white, black = (own, other) if measured == 0 else (other, own)
                go = f"go wtime {white} btime {black} winc {inc_ms} binc {inc_ms}"
                move, used, depth, cut = engine.answer(played, go)
                if move is None:
                    break
                clock -= used * 1000.0
                made += 1
                depth_one += depth == 1
                cut_one += depth == 1 and cut
                lowest = min(lowest, clock)
                if trace:
                    print(f"  move {made:3d} depth {depth:2d}{' cut' if cut else '    '} used {used * 1000.0:7.2f} ms "
                          f"clock {clock:8.2f} ms", flush=True)
                if clock <= 0:
                    return made, lowest, depth_one, cut_one, games
                clock += inc_ms
            else:
                move = engine.answer(played, f"go depth {other_depth}")[0]
                if move is None:
                    break
            played.append(move)
    return made, lowest, depth_one, cut_one, games


def run(job):
    """One drain in a fresh engine: the arguments of drain() and the result, or an error text."""
    path, timeout, start_ms, inc_ms, moves, other_depth, trace = job
    try:
        engine = Engine(path, timeout)
        try:
            return drain(engine, start_ms, inc_ms, moves, other_depth, trace), None
        finally:
            engine.close()
    except (OSError, RuntimeError, TimeoutError) as e:
        return None, str(e)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--engine", required=True)
    ap.add_argument("--tc", default="1000+0,5000+0", help="comma-separated clocks as <ms>+<increment ms>")
    ap.add_argument("--moves", type=int, default=250, help="moves of the measured side to survive")
    ap.add_argument("--trials", type=int, default=1, help="rounds per clock")
    ap.add_argument("--jobs", type=int, default=1, help="runs at once in each round, each in a fresh engine")
    ap.add_argument("--other-depth", type=int, default=2, help="depth of the other side's answers")
    ap.add_argument("--timeout", type=float, default=60, help="seconds one answer may take")
    ap.add_argument("--trace", action="store_true", help="print every measured move")
    args = ap.parse_args()
    # The engine runs in a temporary directory (its log file lands there): the path must not be relative.
    path = os.path.abspath(args.engine)
    fell = 0
    for tc in args.tc.split(","):
        start_ms, _, inc = tc.partition("+")
        start_ms, inc_ms = int(start_ms), int(inc or 0)
        jobs = [(path, args.timeout, start_ms, inc_ms, args.moves, args.other_depth, args.trace)] * args.jobs
        survivors = runs = 0
        lowest_of_all = float(start_ms)
        for trial in range(1, args.trials + 1):
            # Each drain reads its engine on a process of its own: no run waits for another's turn.
            with multiprocessing.Pool(args.jobs) as pool:
                results = pool.map(run, jobs)
            for job, (result, error) in enumerate(results, 1):
                runs += 1
                name = f"{start_ms}+{inc_ms} trial {trial}" + (f" job {job}" if args.jobs > 1 else "")
                if error is not None:
                    fell += 1
                    print(f"{name}: failed: {error}", flush=True)
                    continue
                made, lowest, depth_one, cut_one, games = result
                survived = made >= args.moves and lowest > 0
                survivors += survived
                fell += not survived
                lowest_of_all = min(lowest_of_all, lowest)
                verdict = "survived" if survived else f"flag fell at move {made}"
                print(f"{name}: {verdict}; {made} moves in {games} games, lowest clock {lowest:.1f} ms, "
                      f"{depth_one} answers from depth 1 ({cut_one} of them cut off)", flush=True)
        print(f"{start_ms}+{inc_ms}: {survivors} of {runs} survived, lowest clock {lowest_of_all:.1f} ms", flush=True)
    return 1 if fell else 0


if __name__ == "__main__":
    sys.exit(main())
