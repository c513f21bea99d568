#!/usr/bin/env python3
"""Terminal benchmark: what a terminal sees of kx73cfg, beside a floor and nano.

Each program runs in a fresh 80x24 pseudo-terminal (TERM=xterm-256color,
LANG=C.UTF-8) on a scratch copy of examples/KX73.DTF. The script is the
terminal: it reads everything the program sends and types keys into it.

A frame is "complete" when the output has been quiet for --quiet-ms (300 ms
by default); its time is that of the last byte before the quiet, counted from
the spawn. Bytes per key are the bytes read after the key until the next
quiet. Idle CPU is utime+stime (clock ticks, /proc/PID/stat) spent while the
program waits 3 s for a key; peak memory is VmHWM (/proc/PID/status) just
before quitting.

The floor is bench/frame_floor.cpp printing our own first frame (captured in
this run) and waiting for a key: the least any full-screen program pays.
nano opens the same settings file: what a user would pick instead.

Figures only: the exit status is 0 whatever they are, and the script is not
a test. Standard library only.
"""

import argparse
import fcntl
import os
import select
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

ROWS, COLS = 24, 80
HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

# Keys as an xterm sends them.
DOWN, RIGHT, PGDN, ENTER, ESC = b"\x1b[B", b"\x1b[C", b"\x1b[6~", b"\r", b"\x1b"

# Budgets for this machine class; printed beside the figures, never enforced.
FIRST_FRAME_VS_FLOOR = 1.3
CURSOR_MOVE_BYTES = 200
WHOLE_PAGE_BYTES = 6000
IDLE_TICKS = 0
PEAK_MEMORY_KB = 4 * 1024


class Session:
    """One program in its own pseudo-terminal of ROWS x COLS."""

    def __init__(self, argv, env):
        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
        slave_name = os.ttyname(slave)
        os.close(slave)
        actions = [
            # A session leader opening a tty without O_NOCTTY makes it its
            # controlling terminal, as a terminal emulator's child has one.
            (os.POSIX_SPAWN_OPEN, 0, slave_name, os.O_RDWR, 0),
            (os.POSIX_SPAWN_DUP2, 0, 1),
            (os.POSIX_SPAWN_DUP2, 0, 2),
        ]
        self.spawned = time.monotonic()
        self.pid = os.posix_spawn(argv[0], argv, env, file_actions=actions, setsid=True)
        self.status = None
        self.closed = False

    def read_until_quiet(self, quiet, limit=15.0):
        """Bytes until the output has been quiet for `quiet` seconds (or the
        program ended, or `limit` passed); also the times of the first and
        the last byte."""
        data = bytearray()
        first = last = None
        start = time.monotonic()
        while not self.closed:
            now = time.monotonic()
            since = now - (last if last is not None else start)
            if since >= quiet or now - start >= limit:
                break
            ready, _, _ = select.select([self.master], [], [], quiet - since)
            if not ready:
                continue
            try:
                chunk = os.read(self.master, 65536)
            except OSError:  # EIO: every slave descriptor is closed.
                chunk = b""
            if not chunk:
                self.closed = True
                break
            last = time.monotonic()
            if first is None:
                first = last
            data += chunk
        return bytes(data), first, last

    def send(self, keys):
        os.write(self.master, keys)

    def press(self, keys, quiet):
        """Types `keys` and returns the bytes the program answers with."""
        self.send(keys)
        return self.read_until_quiet(quiet)[0]

    def cpu_ticks(self):
        with open(f"/proc/{self.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])  # utime, stime

    def cpu_ms(self):
        """CPU time used so far, in ms, finer than ticks (schedstat)."""
        try:
            with open(f"/proc/{self.pid}/schedstat") as f:
                return int(f.read().split()[0]) / 1e6
        except OSError:
            return None

    def peak_memory_kb(self):
        with open(f"/proc/{self.pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
        return None

    def idle_ticks(self, seconds):
        """CPU ticks spent over `seconds` without a key, and any bytes sent."""
        before = self.cpu_ticks()
        data, _, _ = self.read_until_quiet(seconds, limit=seconds)
        return self.cpu_ticks() - before, len(data)

    def finish(self, keys, timeout=5.0):
        """Types the quit keys, reads what follows, and reaps the program;
        kills it when it does not end by itself."""
        if keys:
            try:
                self.send(keys)
            except OSError:
                pass
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.status = os.waitstatus_to_exitcode(status)
                break
            self.read_until_quiet(0.05, limit=0.05)
        else:
            os.kill(self.pid, signal.SIGKILL)
            _, status = os.waitpid(self.pid, 0)
            self.status = os.waitstatus_to_exitcode(status)
        os.close(self.master)
        return self.status


class Program:
    """How to start one program and which keys it understands."""

    def __init__(self, name, argv_for, quit_keys, env_for):
        self.name = name
        self.argv_for = argv_for  # scratch dir -> argv
        self.quit_keys = quit_keys
        self.env_for = env_for  # scratch dir -> env additions


def base_env(home):
    env = {
        "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
        "HOME": home,
        "TERM": "xterm-256color",
        "LANG": "C.UTF-8",
        "LC_ALL": "C.UTF-8",
    }
    return env


def scratch_dir(sample):
    d = tempfile.mkdtemp(prefix="kx73bench.")
    shutil.copyfile(sample, os.path.join(d, "KX73.DTF"))
    return d


def spawn(program, sample):
    d = scratch_dir(sample)
    env = base_env(d)
    env.update(program.env_for(d))
    return Session(program.argv_for(d), env), d


def first_frame(session, quiet):
    data, first, last = session.read_until_quiet(quiet)
    if last is None:
        return data, None, None
    return data, (first - session.spawned) * 1000, (last - session.spawned) * 1000


def measure_ours(program, sample, quiet, idle, dump=None):
    """The whole scenario on our editor; returns figures and the first frame.
    With `dump`, each measured answer is also written there as a file."""
    s, d = spawn(program, sample)
    f = {}

    def keep(name, data):
        if dump:
            with open(os.path.join(dump, f"{name}.bytes"), "wb") as out:
                out.write(data)
        return len(data)

    try:
        frame, _, _ = first_frame(s, quiet)
        f["frame_bytes"] = keep("1-first-frame", frame)
        if "環境設定画面".encode() not in frame:
            print("warning: the first frame does not show the page-1 title", file=sys.stderr)
        f["down"] = keep("2-down", s.press(DOWN, quiet))
        f["right"] = keep("3-right", s.press(RIGHT, quiet))  # item 2, a colour
        for _ in range(6):  # to item 8, a number that takes a typed entry
            s.press(DOWN, quiet)
        digit = keep("4-digit", s.press(b"5", quiet))
        enter = keep("5-digit-enter", s.press(ENTER, quiet))
        f["digit"] = digit + enter
        f["digit_parts"] = (digit, enter)
        f["page2"] = keep("6-page-2", s.press(PGDN, quiet))
        f["typed"] = keep("7-typed", s.press(b"a", quiet))  # page 2, field 1
        for _ in range(9):  # pages 3 .. 11
            s.press(PGDN, quiet)
        f["page12"] = keep("8-page-12", s.press(PGDN, quiet))
        f["idle_ticks"], f["idle_bytes"] = s.idle_ticks(idle)
        f["peak_kb"] = s.peak_memory_kb()
    finally:
        f["exit"] = s.finish(program.quit_keys)
        saved = os.path.exists(os.path.join(d, "KX73SP.DTF"))
        shutil.rmtree(d, ignore_errors=True)
    if f["exit"] != 0 or not saved:
        print(f"warning: {program.name} ended with status {f['exit']}"
              f"{'' if saved else ' and saved nothing'}", file=sys.stderr)
    return f, frame


def measure_other(program, sample, quiet, idle, keys):
    """First frame, the given single keys, idle CPU and memory."""
    s, d = spawn(program, sample)
    f = {}
    try:
        frame, _, _ = first_frame(s, quiet)
        f["frame_bytes"] = len(frame)
        for name, key in keys:
            f[name] = len(s.press(key, quiet))
        f["idle_ticks"], f["idle_bytes"] = s.idle_ticks(idle)
        f["peak_kb"] = s.peak_memory_kb()
    finally:
        f["exit"] = s.finish(program.quit_keys)
        shutil.rmtree(d, ignore_errors=True)
    return f


def time_first_frames(programs, sample, quiet, runs):
    """Time to the first complete frame and to the first byte, and the CPU
    time spent until then, per run; the runs of all programs interleaved so
    that a slow moment of the machine hits them alike."""
    results = {p.name: {"frame": [], "first": [], "cpu": []} for p in programs}
    for _ in range(runs):
        for p in programs:
            s, d = spawn(p, sample)
            _, first, last = first_frame(s, quiet)
            cpu = s.cpu_ms()
            s.finish(p.quit_keys)
            shutil.rmtree(d, ignore_errors=True)
            if last is not None:
                r = results[p.name]
                r["frame"].append(last)
                r["first"].append(first)
                if cpu is not None:
                    r["cpu"].append(cpu)
    return results


def build_floor(work):
    source = os.path.join(HERE, "frame_floor.cpp")
    binary = os.path.join(work, "frame_floor")
    cxx = os.environ.get("CXX", "c++")
    # Built like the editor: optimised, the C++ runtime linked in.
    subprocess.run([cxx, "-std=c++20", "-O2", "-static-libstdc++", "-static-libgcc", "-o", binary, source],
                   check=True)
    return binary


def fmt(v, unit=""):
    if v is None:
        return "—"
    if isinstance(v, float):
        return f"{v:.1f}{unit}"
    return f"{v:,}{unit}"


def verdict(ok):
    return "met" if ok else "**missed**"


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--program", default=os.path.join(ROOT, "build/default/kx73cfg"))
    ap.add_argument("--sample", default=os.path.join(ROOT, "examples/KX73.DTF"))
    ap.add_argument("--runs", type=int, default=21, help="start-up runs per program")
    ap.add_argument("--quiet-ms", type=int, default=300)
    ap.add_argument("--idle-s", type=float, default=3.0)
    ap.add_argument("--no-nano", action="store_true")
    ap.add_argument("--dump", metavar="DIR",
                    help="write the bytes of each measured step of kx73cfg to DIR")
    args = ap.parse_args()

    program = os.path.abspath(args.program)
    if args.dump:
        os.makedirs(args.dump, exist_ok=True)
    for path in (program, args.sample):
        if not os.path.exists(path):
            sys.exit(f"pty_bench: {path} not found (bench/run.sh builds the editor)")
    quiet = args.quiet_ms / 1000
    nano_path = None if args.no_nano else shutil.which("nano")
    if not args.no_nano and nano_path is None:
        print("note: nano not installed (apt-get install -y nano); its column stays empty",
              file=sys.stderr)

    work = tempfile.mkdtemp(prefix="kx73bench.")
    try:
        ours = Program("kx73cfg", lambda d: [program], ESC, lambda d: {"KX73": d})
        figures = {}
        figures["kx73cfg"], frame = measure_ours(ours, args.sample, quiet, args.idle_s, args.dump)
        frame_file = os.path.join(work, "frame")
        with open(frame_file, "wb") as f:
            f.write(frame)
        floor_bin = build_floor(work)
        floor = Program("floor", lambda d: [floor_bin, frame_file], b" ", lambda d: {})
        figures["floor"] = measure_other(floor, args.sample, quiet, args.idle_s, [])
        programs = [ours, floor]
        if nano_path:
            # -I: no rc files, so the figures do not depend on this machine's nanorc.
            nano = Program("nano", lambda d: [nano_path, "-I", os.path.join(d, "KX73.DTF")],
                           b"\x18n", lambda d: {})
            figures["nano"] = measure_other(
                nano, args.sample, quiet, args.idle_s,
                [("down", DOWN), ("right", RIGHT), ("typed", b"a")])
            programs.append(nano)
        runs = time_first_frames(programs, args.sample, quiet, args.runs)
    finally:
        shutil.rmtree(work, ignore_errors=True)

    names = [p.name for p in programs]

    def median(values):
        return statistics.median(values) if values else None

    med = {n: median(runs[n]["frame"]) for n in names}
    for n in names:
        figures[n]["first_ms"] = med[n]
        figures[n]["first_byte_ms"] = median(runs[n]["first"])
        figures[n]["cpu_ms"] = median(runs[n]["cpu"])

    ours_f = figures["kx73cfg"]
    floor_ms, nano_ms = med.get("floor"), med.get("nano")
    frame_budget = None
    if floor_ms is not None:
        frame_budget = FIRST_FRAME_VS_FLOOR * floor_ms

    def first_frame_budget():
        if ours_f["first_ms"] is None or frame_budget is None:
            return "≤ 1.3× floor, < nano", ""
        ok = ours_f["first_ms"] <= frame_budget and (nano_ms is None or ours_f["first_ms"] < nano_ms)
        text = f"≤ {frame_budget:.1f} ms (1.3× floor)"
        if nano_ms is not None:
            text += f", < {nano_ms:.1f} ms (nano)"
        return text, verdict(ok)

    def bytes_budget(key, limit):
        v = ours_f.get(key)
        return f"≤ {limit:,}", "" if v is None else verdict(v <= limit)

    rows = [
        ("first complete frame, page 1 (ms, median)", "first_ms", first_frame_budget()),
        ("first byte (ms, median)", "first_byte_ms", ("", "")),
        ("CPU time until the first frame (ms, median)", "cpu_ms", ("", "")),
        ("bytes: first frame (whole page 1)", "frame_bytes", bytes_budget("frame_bytes", WHOLE_PAGE_BYTES)),
        ("bytes: page-1 Down", "down", bytes_budget("down", CURSOR_MOVE_BYTES)),
        ("bytes: page-1 Right", "right", bytes_budget("right", CURSOR_MOVE_BYTES)),
        ("bytes: typed digit entry (5, Enter)", "digit", ("", "")),
        ("bytes: PgDn to page 2 (whole page)", "page2", bytes_budget("page2", WHOLE_PAGE_BYTES)),
        ("bytes: a character typed into a field", "typed", ("", "")),
        ("bytes: PgDn 11 → 12 (whole pilot page)", "page12", bytes_budget("page12", WHOLE_PAGE_BYTES)),
        (f"CPU ticks while idle {args.idle_s:g} s", "idle_ticks",
         (f"{IDLE_TICKS}", verdict(ours_f.get("idle_ticks") == IDLE_TICKS))),
        (f"bytes sent while idle {args.idle_s:g} s", "idle_bytes", ("", "")),
        ("peak memory, VmHWM (kB)", "peak_kb",
         (f"≤ {PEAK_MEMORY_KB:,}", "" if ours_f.get("peak_kb") is None
          else verdict(ours_f["peak_kb"] <= PEAK_MEMORY_KB))),
    ]

    print(f"80x24 pty, TERM=xterm-256color, LANG=C.UTF-8; quiet = {args.quiet_ms} ms; "
          f"{args.runs} start-up runs each; idle {args.idle_s:g} s")
    print()
    header = "| figure | " + " | ".join(names) + " | budget | verdict |"
    print(header)
    print("|" + "---|" * (len(names) + 3))
    for label, key, (budget, status) in rows:
        cells = [fmt(figures[n].get(key), "") for n in names]
        print(f"| {label} | " + " | ".join(cells) + f" | {budget} | {status} |")
    print()
    spread = ", ".join(
        f"{n} {min(runs[n]['frame']):.1f}..{max(runs[n]['frame']):.1f}"
        for n in names if runs[n]["frame"])
    print(f"first-frame range (ms): {spread}")
    d, e = ours_f["digit_parts"]
    print(f"digit entry: {d} bytes for the digit, {e} for Enter; "
          f"kx73cfg exit status {ours_f['exit']}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
