#!/usr/bin/env python3
"""Terminal benchmark: what a terminal sees of kx73cfg, beside a floor and nano.

Each program is spawned with posix_spawn and setsid on a fresh 80x24
pseudo-terminal (TERM=xterm-256color, LANG=C.UTF-8) on a scratch copy of
examples/KX73.DTF. The script is the terminal: it reads everything the
program sends and types keys into it.

A frame is "complete" when the output has been quiet for --quiet-ms (300 ms
by default); its time is that of the last byte before the quiet, counted from
the spawn. Bytes per key are the bytes read after the key until the next
quiet. Idle CPU is utime+stime (clock ticks, /proc/PID/stat) spent while the
program waits 3 s for a key; peak memory is VmHWM (/proc/PID/status) just
before quitting.

The paste: on page 2 (nano: line 1), a 4 KB bracketed paste and, at once,
Down; its time runs from the paste's write to the last byte of the answer
(the key after the paste is answered). Writes and reads are the syscw and
syscr counters of /proc/PID/io over it, CPU the schedstat run time; all
system calls are counted by strace -c attached just before it, in a session
of its own (the attach itself adds a poll and a restart_syscall). Key ->
frame is the time from a Down or Up (page 1, before the paste) to the last
byte of its answer.

ESC -> exit is the time from ESC's write until the program has ended (the
save included): once as a terminal without the kitty keyboard protocol
sends it (a lone ESC byte, which the editor tells from the start of a key's
bytes by a short quiet time), once as kitty does: the script answers the
protocol's query (CSI ? u) with its flags, sees the mode pushed (CSI > 1 u)
and sends ESC as CSI 27 u, which needs no wait.

Start-up and the paste run in interleaved rounds (each round runs every
program once); a ratio is the median of the rounds' own ratios, so that a
slow moment of the machine hits both sides of it alike.

The floor is bench/frame_floor.cpp printing our own first frame (captured in
this run) and waiting for a key: the least any full-screen program pays; for
keys it answers every read with our own answer to Down. nano (-I) opens the
same settings file: what a user would pick instead. Without nano (or strace)
the output says so at the top and leaves those figures out.

On a busy machine --realtime runs everything under SCHED_FIFO, so that the
programs do not wait behind other processes (CPU time is measured either
way). --also NAME=PATH adds another build of the editor to the same rounds;
--static-floor adds a fully static floor, the fair floor for a fully static
editor.

Figures only: the exit status is 0 whatever they are, and the script is not
a test. Standard library only.
"""

import argparse
import fcntl
import os
import re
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
DOWN, UP, RIGHT, PGDN, ENTER, ESC = b"\x1b[B", b"\x1b[A", b"\x1b[C", b"\x1b[6~", b"\r", b"\x1b"

# 4 KB of text as a terminal sends a paste: between the bracketed-paste marks.
PASTE_TEXT = (b"0123456789" * 410)[:4096]
PASTE = b"\x1b[200~" + PASTE_TEXT + b"\x1b[201~"

# Budgets for this machine class; printed beside the figures, never enforced.
FIRST_FRAME_VS_FLOOR = 1.2
FIRST_FRAME_VS_NANO = 0.5
PASTE_VS_NANO = 0.5
PASTE_WRITES = (1, 2)
PASTE_SYSCALLS = 20
CURSOR_MOVE_BYTES = 200
WHOLE_PAGE_BYTES = 6000
IDLE_TICKS = 0
PEAK_MEMORY_KB = 4 * 1024
KITTY_ESC_MS = 3


class Session:
    """One program in its own pseudo-terminal of ROWS x COLS, spawned with
    posix_spawn and setsid (a Python pty.fork would add its own milliseconds
    to every start and hide the ratios)."""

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
        # Output read while a long write of keys was going on.
        self.pending = bytearray()
        self.pending_first = self.pending_last = None

    def _read_chunk(self):
        try:
            chunk = os.read(self.master, 65536)
        except OSError:  # EIO: every slave descriptor is closed.
            chunk = b""
        if not chunk:
            self.closed = True
        return chunk

    def read_until_quiet(self, quiet, limit=15.0):
        """Bytes until the output has been quiet for `quiet` seconds (or the
        program ended, or `limit` passed); also the times of the first and
        the last byte."""
        data = bytearray(self.pending)
        first, last = self.pending_first, self.pending_last
        self.pending = bytearray()
        self.pending_first = self.pending_last = None
        start = time.monotonic()
        while not self.closed:
            now = time.monotonic()
            since = now - (last if last is not None and last > start else start)
            if since >= quiet or now - start >= limit:
                break
            ready, _, _ = select.select([self.master], [], [], quiet - since)
            if not ready:
                continue
            chunk = self._read_chunk()
            if not chunk:
                break
            last = time.monotonic()
            if first is None:
                first = last
            data += chunk
        return bytes(data), first, last

    def send(self, keys):
        """Writes all of `keys`; while the pty takes them only in parts, the
        program's output is read on (and kept for the next read), so neither
        side blocks the other."""
        view = memoryview(keys)
        os.set_blocking(self.master, False)
        try:
            while view:
                try:
                    n = os.write(self.master, view)
                    view = view[n:]
                    continue
                except BlockingIOError:
                    pass
                readable, _, _ = select.select([self.master], [self.master], [], 1.0)
                if readable and not self.closed:
                    chunk = self._read_chunk()
                    if chunk:
                        now = time.monotonic()
                        if self.pending_first is None:
                            self.pending_first = now
                        self.pending_last = now
                        self.pending += chunk
        finally:
            os.set_blocking(self.master, True)

    def press(self, keys, quiet):
        """Types `keys` and returns the bytes the program answers with."""
        self.send(keys)
        return self.read_until_quiet(quiet)[0]

    def answer(self, keys, quiet):
        """Types `keys`; the answer's bytes and the ms from the write to its
        last byte (None when nothing came)."""
        sent = time.monotonic()
        self.send(keys)
        data, _, last = self.read_until_quiet(quiet)
        return data, None if last is None else (last - sent) * 1000

    def read_until_settled(self, quiet, limit=30.0):
        """As read_until_quiet, but also until the program has used no CPU
        over a quiet period: a program working through keys without output
        (or slowed by a tracer) is not taken for done."""
        data, first, last = self.read_until_quiet(quiet, limit)
        start = time.monotonic()
        while not self.closed and time.monotonic() - start < limit:
            before = self.cpu_ms()
            more, more_first, more_last = self.read_until_quiet(quiet, limit)
            data += more
            if more_last is not None:
                first = first if first is not None else more_first
                last = more_last
            elif before is None or self.cpu_ms() == before:
                break
        return data, first, last

    def io_counters(self):
        """Read and write system calls so far (/proc/PID/io)."""
        counters = {}
        try:
            with open(f"/proc/{self.pid}/io") as f:
                for line in f:
                    name, _, value = line.partition(":")
                    counters[name] = int(value)
        except OSError:
            return None
        return counters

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

    def __init__(self, name, argv_for, quit_keys, env_for=lambda d: {},
                 to_field=(), after_paste=DOWN, latency_keys=(DOWN, UP)):
        self.name = name
        self.argv_for = argv_for  # scratch dir -> argv
        self.quit_keys = quit_keys
        self.env_for = env_for  # scratch dir -> env additions
        self.to_field = to_field  # keys, one by one, to the field pasted into
        self.after_paste = after_paste  # the key typed right after the paste
        self.latency_keys = latency_keys  # typed in turn for key -> frame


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


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def measure_ours(program, sample, quiet, idle, dump=None):
    """The whole scenario on our editor; returns figures, the first frame and
    the answer to a page-1 Down. With `dump`, each measured answer is also
    written there as a file."""
    s, d = spawn(program, sample)
    f = {}

    def keep(name, data):
        if dump:
            with open(os.path.join(dump, f"{name}.bytes"), "wb") as out:
                out.write(data)
        return len(data)

    saved = None
    try:
        frame, _, _ = first_frame(s, quiet)
        f["frame_bytes"] = keep("1-first-frame", frame)
        if "環境設定画面".encode() not in frame:
            print("warning: the first frame does not show the page-1 title", file=sys.stderr)
        down = s.press(DOWN, quiet)
        f["down"] = keep("2-down", down)
        f["right"] = keep("3-right", s.press(RIGHT, quiet))  # item 2, a colour
        for _ in range(6):  # to item 8, a number that takes a typed entry
            s.press(DOWN, quiet)
        digit = keep("4-digit", s.press(b"5", quiet))
        enter = keep("5-digit-enter", s.press(ENTER, quiet))
        f["digit"] = digit + enter
        f["digit_parts"] = (digit, enter)
        f["page2"] = keep("6-page-2", s.press(PGDN, quiet))
        f["typed"] = keep("7-typed", s.press(b"a", quiet))  # page 2, field 1
        keep("8-paste-down", s.press(PASTE + DOWN, quiet))  # the rest of field 1
        for _ in range(9):  # pages 3 .. 11
            s.press(PGDN, quiet)
        f["page12"] = keep("9-page-12", s.press(PGDN, quiet))
        f["idle_ticks"], f["idle_bytes"] = s.idle_ticks(idle)
        f["peak_kb"] = s.peak_memory_kb()
    finally:
        f["exit"] = s.finish(program.quit_keys)
        path = os.path.join(d, "KX73SP.DTF")
        if os.path.exists(path):
            with open(path, "rb") as saved_file:
                saved = saved_file.read()
        shutil.rmtree(d, ignore_errors=True)
    if f["exit"] != 0 or saved is None:
        print(f"warning: {program.name} ended with status {f['exit']}"
              f"{'' if saved is not None else ' and saved nothing'}", file=sys.stderr)
    elif b"MSG\\a" + PASTE_TEXT[:20] not in saved:
        print("warning: the pasted text is not in the saved file", file=sys.stderr)
    return f, frame, down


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
    """Per round and program: the time to the first complete frame and to
    the first byte, and the CPU time spent until then. Each round runs every
    program once, so that a slow moment of the machine hits them alike."""
    rounds = []
    for _ in range(runs):
        r = {}
        for p in programs:
            s, d = spawn(p, sample)
            _, first, last = first_frame(s, quiet)
            cpu = s.cpu_ms()
            peak = s.peak_memory_kb()
            s.finish(p.quit_keys)
            shutil.rmtree(d, ignore_errors=True)
            if last is not None:
                r[p.name] = {"frame": last, "first": first, "cpu": cpu, "peak": peak}
        rounds.append(r)
    return rounds


def paste_and_keys(program, sample, quiet, presses):
    """One session: after the first frame, `presses` single keys, each
    waited for (key -> frame); then the keys to the field, the 4 KB
    bracketed paste and at once the key after it: the time until that key
    is answered (its last byte), and the bytes, reads, writes and CPU time of
    it all."""
    s, d = spawn(program, sample)
    r = {}
    try:
        first_frame(s, quiet)
        latencies = []
        for i in range(presses):
            _, ms = s.answer(program.latency_keys[i % len(program.latency_keys)], quiet)
            latencies.append(ms)
        r["key_ms"] = median(latencies)
        for key in program.to_field:
            s.press(key, quiet)
        io_before, cpu_before = s.io_counters(), s.cpu_ms()
        sent = time.monotonic()
        s.send(PASTE)
        s.send(program.after_paste)
        data, _, last = s.read_until_settled(quiet)
        io_after, cpu_after = s.io_counters(), s.cpu_ms()
        r["paste_ms"] = None if last is None else (last - sent) * 1000
        r["paste_bytes"] = len(data)
        if io_before and io_after:
            r["paste_writes"] = io_after["syscw"] - io_before["syscw"]
            r["paste_reads"] = io_after["syscr"] - io_before["syscr"]
        if cpu_before is not None and cpu_after is not None:
            r["paste_cpu_ms"] = cpu_after - cpu_before
    finally:
        s.finish(program.quit_keys)
        shutil.rmtree(d, ignore_errors=True)
    return r


# The kitty keyboard protocol as kitty speaks it: the answer to the query
# CSI ? u (the flags in force, none yet), the mode pushed in return
# (disambiguate), and ESC as the mode sends it.
KITTY_QUERY, KITTY_ANSWER, KITTY_PUSH, KITTY_ESC = b"\x1b[?u", b"\x1b[?0u", b"\x1b[>1u", b"\x1b[27u"


def escape_to_exit(program, sample, quiet, kitty):
    """One session: after the first frame (with `kitty`, after answering the
    protocol's query as kitty does and seeing the mode pushed), ESC; the ms
    from its write until the program has ended (the save included), or
    None when it did not end or the mode was never pushed."""
    s, d = spawn(program, sample)
    try:
        frame, _, _ = first_frame(s, quiet)
        if kitty:
            if KITTY_QUERY not in frame:
                return None
            pushed = s.press(KITTY_ANSWER, quiet)
            if KITTY_PUSH not in pushed:
                return None
        key = KITTY_ESC if kitty else ESC
        sent = time.monotonic()
        s.send(key)
        while True:  # reaped as soon as it ends, its last bytes read meanwhile
            pid, status = os.waitpid(s.pid, os.WNOHANG)
            if pid:
                ended = time.monotonic()
                s.status = os.waitstatus_to_exitcode(status)
                break
            if time.monotonic() - sent > 5:
                return None
            ready, _, _ = select.select([s.master], [], [], 0.0002)
            if ready:
                s._read_chunk()
        return (ended - sent) * 1000 if s.status == 0 else None
    finally:
        if s.status is None:
            s.finish(b"")
        else:
            os.close(s.master)
        shutil.rmtree(d, ignore_errors=True)


def time_escapes(programs, sample, quiet, runs):
    """Per round and program: ESC -> exit, plain and by the kitty protocol."""
    return [{p.name: {"esc_ms": escape_to_exit(p, sample, quiet, False),
                      "kitty_esc_ms": escape_to_exit(p, sample, quiet, True)} for p in programs}
            for _ in range(runs)]


def time_pastes(programs, sample, quiet, runs, presses):
    return [{p.name: paste_and_keys(p, sample, quiet, presses) for p in programs}
            for _ in range(runs)]


def count_paste_syscalls(program, sample, quiet, work):
    """The system calls of the paste and the key after it, by strace -c
    attached just before: {name: (calls, errors)} with "total", or None."""
    s, d = spawn(program, sample)
    out = os.path.join(work, f"strace.{program.name}")
    counts = None
    try:
        first_frame(s, quiet)
        for key in program.to_field:
            s.press(key, quiet)
        tracer = subprocess.Popen(["strace", "-c", "-f", "-o", out, "-p", str(s.pid)],
                                  stderr=subprocess.PIPE, text=True)
        said = tracer.stderr.readline()  # "strace: Process N attached"
        if "attached" not in said:
            tracer.wait()
            print(f"note: strace could not attach to {program.name}: {said.strip()}", file=sys.stderr)
            return None
        s.send(PASTE)
        s.send(program.after_paste)
        s.read_until_settled(quiet)
        tracer.send_signal(signal.SIGINT)
        tracer.communicate()
        counts = {}
        with open(out) as f:
            for line in f:
                cells = line.split()
                if len(cells) in (5, 6) and cells[3].isdigit():
                    errors = int(cells[4]) if len(cells) == 6 else 0
                    counts[cells[-1]] = (int(cells[3]), errors)
    finally:
        s.finish(program.quit_keys)
        shutil.rmtree(d, ignore_errors=True)
    return counts


def make_large_sample(sample, size, path):
    """The sample's 275 lines, then lines like them (its own lines again,
    from the second on) after its last item, up to `size` bytes."""
    with open(sample, "rb") as f:
        data = f.read()
    lines = data.split(b"\r\n")
    filler = b"\r\n".join(lines[1:-1]) + b"\r\n"
    with open(path, "wb") as out:
        out.write(data)
        written = len(data)
        chunk = filler * max(1, (1 << 20) // len(filler))
        while written < size:
            part = chunk[:size - written]
            part = part[:part.rfind(b"\r\n") + 2] or chunk[:size - written]
            out.write(part)
            written += len(part)
    return path


def run_child(argv, env):
    """Runs a program to its end without a terminal; its wall time in ms,
    its peak memory in kB and its exit status. The peak is the one GNU time
    reports: a child spawned from this script would carry the script's own
    memory in its ru_maxrss across the exec. None for it without time."""
    timer = shutil.which("time") or ("/usr/bin/time" if os.path.exists("/usr/bin/time") else None)
    devnull = os.open(os.devnull, os.O_RDWR)
    actions = [(os.POSIX_SPAWN_DUP2, devnull, 0), (os.POSIX_SPAWN_DUP2, devnull, 1),
               (os.POSIX_SPAWN_DUP2, devnull, 2)]
    fd, report = tempfile.mkstemp(prefix="kx73bench.time.")
    os.close(fd)
    full = [timer, "-f", "%M", "-o", report] + argv if timer else argv
    start = time.monotonic()
    pid = os.posix_spawn(full[0], full, env, file_actions=actions)
    _, status, _ = os.wait4(pid, 0)
    elapsed = (time.monotonic() - start) * 1000
    os.close(devnull)
    peak = None
    with open(report) as f:
        text = f.read().split()
        if text and text[-1].isdigit():
            peak = int(text[-1])
    os.unlink(report)
    return elapsed, peak, os.waitstatus_to_exitcode(status)


def time_checks(editors, path, runs):
    """Per round: `--check` of the file by each build and `cat` of it."""
    env = base_env(os.path.dirname(path))
    cat = shutil.which("cat")
    rounds = []
    for _ in range(runs):
        r = {}
        for name, binary in editors:
            ms, peak, status = run_child([binary, "--check", path], env)
            r[name] = {"check": ms, "check_peak": peak, "check_status": status}
        ms, peak, _ = run_child([cat, path], env)
        r["cat"] = {"check": ms, "check_peak": peak}
        rounds.append(r)
    return rounds


def count_instructions(argv, env, work, name):
    """The program's own instructions until its first frame has been
    written, by callgrind collecting only inside main and the program's
    static initialisers (the C++ runtime's among them): not the loader nor
    libc's start. None without valgrind."""
    valgrind = shutil.which("valgrind")
    if valgrind is None:
        return None
    base = os.path.join(work, "callgrind." + name.replace(" ", "_").replace("(", "").replace(")", ""))
    m, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
    proc = subprocess.Popen([valgrind, "--tool=callgrind", "--dump-before=poll", "--dump-instr=no",
                             "--collect-atstart=no", "--toggle-collect=main",
                             "--toggle-collect=_GLOBAL__sub_I_*",
                             f"--callgrind-out-file={base}.%p"] + argv,
                            stdin=slave, stdout=slave, stderr=subprocess.DEVNULL, env=env,
                            start_new_session=True)
    os.close(slave)
    deadline = time.monotonic() + 60
    seen = bytearray()
    while time.monotonic() < deadline:
        ready, _, _ = select.select([m], [], [], 0.2)
        if ready:
            try:
                seen += os.read(m, 65536)
            except OSError:
                break
        elif len(seen) > 1000:
            break  # the frame is out and the program waits for a key
    os.killpg(proc.pid, signal.SIGKILL)
    proc.wait()
    os.close(m)
    # One profile up to each poll; the parts are added up to the one in
    # which the frame was written.
    prefix = os.path.basename(base) + "."
    parts = sorted((p for p in os.listdir(work) if p.startswith(prefix) and p[len(prefix):].count(".") == 1),
                   key=lambda p: int(p.rsplit(".", 1)[1]))
    writes = re.compile(r"^c?fn=\(\d+\) (write|__libc_write|__GI___libc_write|__write)$")
    total = 0
    for part in parts:
        wrote = False
        with open(os.path.join(work, part), errors="replace") as f:
            for line in f:
                if line.startswith("summary:"):
                    total += int(line.split()[1])
                elif writes.match(line.strip()):
                    wrote = True
        if wrote:
            return total
    return None


def count_startup_syscalls(argv, env, work, name):
    """System calls from the start until the first write (the first frame),
    by strace: the total and the four most frequent. None without strace."""
    strace = shutil.which("strace")
    if strace is None:
        return None
    out = os.path.join(work, "strace-start." + name.replace(" ", "_").replace("(", "").replace(")", ""))
    m, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
    proc = subprocess.Popen([strace, "-o", out] + argv, stdin=slave, stdout=slave,
                            stderr=subprocess.DEVNULL, env=env, start_new_session=True)
    os.close(slave)
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        ready, _, _ = select.select([m], [], [], 0.3)
        if not ready:
            break
        try:
            os.read(m, 65536)
        except OSError:
            break
    os.killpg(proc.pid, signal.SIGKILL)
    proc.wait()
    os.close(m)
    counts = {}
    with open(out) as f:
        for line in f:
            call = line.split("(", 1)[0].strip()
            if not call or call.startswith(("+++", "---")):
                continue
            if call == "execve":
                continue
            if call == "write":
                break
            counts[call] = counts.get(call, 0) + 1
    return counts


def build_floor(work, static=False):
    source = os.path.join(HERE, "frame_floor.cpp")
    binary = os.path.join(work, "frame_floor-static" if static else "frame_floor")
    cxx = os.environ.get("CXX", "c++")
    # Built like the editor: optimised, the C++ runtime linked in (or, beside
    # a fully static editor, everything).
    link = ["-static"] if static else ["-static-libstdc++", "-static-libgcc"]
    subprocess.run([cxx, "-std=c++20", "-O2", *link, "-o", binary, source], check=True)
    return binary


def fmt(v, unit=""):
    if v is None:
        return "—"
    if isinstance(v, float):
        return f"{v:.1f}{unit}"
    return f"{v:,}{unit}"


def fmt_ratio(v):
    return "—" if v is None else f"{v:.2f}"


def verdict(ok):
    return "met" if ok else "**missed**"


def ratios(rounds, key, a, b):
    """The median over rounds of a's figure over b's, each round's pair
    taken together."""
    values = []
    for r in rounds:
        x, y = r.get(a, {}).get(key), r.get(b, {}).get(key)
        if x is not None and y:
            values.append(x / y)
    return median(values)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--program", default=os.path.join(ROOT, "build/default/kx73cfg"))
    ap.add_argument("--also", action="append", default=[], metavar="NAME=PATH",
                    help="another build of the editor measured in the same rounds "
                         "(e.g. static=build/release-static/kx73cfg); repeatable")
    ap.add_argument("--static-floor", action="store_true",
                    help="also a fully static floor, beside a fully static editor")
    ap.add_argument("--sample", default=os.path.join(ROOT, "examples/KX73.DTF"))
    ap.add_argument("--runs", type=int, default=21, help="start-up rounds")
    ap.add_argument("--paste-runs", type=int, default=9, help="paste and key rounds")
    ap.add_argument("--presses", type=int, default=6, help="timed single keys per paste round")
    ap.add_argument("--escape-runs", type=int, default=9, help="ESC -> exit rounds (plain and kitty)")
    ap.add_argument("--quiet-ms", type=int, default=300)
    ap.add_argument("--idle-s", type=float, default=3.0)
    ap.add_argument("--no-nano", action="store_true")
    ap.add_argument("--large-mb", type=float, default=60,
                    help="size of the large settings file (the sample's lines, then valid lines "
                         "after its last item); 0 leaves the large-file rows out")
    ap.add_argument("--large-runs", type=int, default=5, help="rounds with the large file")
    ap.add_argument("--realtime", action="store_true",
                    help="run the script and every program under SCHED_FIFO (root): on a busy "
                         "machine the programs then wait for no other process")
    ap.add_argument("--dump", metavar="DIR",
                    help="write the bytes of each measured step of kx73cfg to DIR")
    args = ap.parse_args()

    editors = [("kx73cfg", os.path.abspath(args.program))]
    for also in args.also:
        name, sep, path = also.partition("=")
        if not sep or not name or not path:
            sys.exit(f"pty_bench: --also wants NAME=PATH, not {also!r}")
        editors.append((f"kx73cfg ({name})", os.path.abspath(path)))
    if args.dump:
        os.makedirs(args.dump, exist_ok=True)
    for path in [p for _, p in editors] + [args.sample]:
        if not os.path.exists(path):
            sys.exit(f"pty_bench: {path} not found (bench/run.sh builds the editor)")
    quiet = args.quiet_ms / 1000
    nano_path = None if args.no_nano else shutil.which("nano")
    strace_path = shutil.which("strace")
    if not args.no_nano and nano_path is None:
        print("pty_bench: nano is not installed (apt-get install -y nano); "
              "the table will have no nano column and no ratio to nano", file=sys.stderr)
    if strace_path is None:
        print("pty_bench: strace is not installed (apt-get install -y strace); "
              "no system call counts", file=sys.stderr)

    work = tempfile.mkdtemp(prefix="kx73bench.")
    syscalls = {}
    figures = {}
    try:
        ours = [Program(name, (lambda path: lambda d: [path])(path), ESC, lambda d: {"KX73": d},
                        to_field=(PGDN,)) for name, path in editors]
        floor_bin = build_floor(work)
        static_bin = build_floor(work, static=True) if args.static_floor else None
        if args.realtime:
            # Inherited by every program spawned from here on.
            try:
                os.sched_setscheduler(0, os.SCHED_FIFO, os.sched_param(10))
            except OSError as e:
                sys.exit(f"pty_bench: --realtime needs root or CAP_SYS_NICE ({e})")
        frame = down = None
        for i, p in enumerate(ours):
            figures[p.name], f, dn = measure_ours(p, args.sample, quiet, args.idle_s,
                                                  args.dump if i == 0 else None)
            if frame is None:
                frame, down = f, dn
        frame_file = os.path.join(work, "frame")
        answer_file = os.path.join(work, "answer")
        with open(frame_file, "wb") as f:
            f.write(frame)
        with open(answer_file, "wb") as f:
            f.write(down)
        floor = Program("floor", lambda d: [floor_bin, frame_file], b" ")
        # For keys the floor answers every read with our answer to Down.
        floor_keys = Program("floor", lambda d: [floor_bin, frame_file, answer_file], b"\x18")
        figures["floor"] = measure_other(floor, args.sample, quiet, args.idle_s, [])
        programs, key_programs = ours + [floor], ours + [floor_keys]
        if args.static_floor:
            static_floor = Program("floor (static)", lambda d: [static_bin, frame_file], b" ")
            figures[static_floor.name] = measure_other(static_floor, args.sample, quiet, args.idle_s, [])
            programs.append(static_floor)
        if nano_path:
            # -I: no rc files, so the figures do not depend on this machine's nanorc.
            nano = Program("nano", lambda d: [nano_path, "-I", os.path.join(d, "KX73.DTF")],
                           b"\x18n")
            figures["nano"] = measure_other(
                nano, args.sample, quiet, args.idle_s,
                [("down", DOWN), ("right", RIGHT), ("typed", b"a")])
            programs.append(nano)
            key_programs.append(nano)
        starts = time_first_frames(programs, args.sample, quiet, args.runs)
        # Start-up under the microscope: instructions and system calls until
        # the first frame has been written.
        env = base_env(work)
        scratch = scratch_dir(args.sample)
        env["KX73"] = scratch
        for p in ours:
            figures[p.name]["instructions"] = count_instructions(p.argv_for(scratch), env, work, p.name)
            figures[p.name]["startup_syscalls"] = count_startup_syscalls(p.argv_for(scratch), env, work, p.name)
        for p in programs:
            if p.name.startswith("floor"):
                figures[p.name]["instructions"] = count_instructions(p.argv_for(scratch), env, work, p.name)
                figures[p.name]["startup_syscalls"] = count_startup_syscalls(p.argv_for(scratch), env, work,
                                                                             p.name)
        shutil.rmtree(scratch, ignore_errors=True)
        large = None
        if args.large_mb > 0:
            for d in ("60k", "large"):
                os.makedirs(os.path.join(work, d))
            small_path = make_large_sample(args.sample, 60 * 1024, os.path.join(work, "60k", "KX73.DTF"))
            large_path = make_large_sample(args.sample, int(args.large_mb * 1024 * 1024),
                                           os.path.join(work, "large", "KX73.DTF"))
            large_programs = [p for p in programs if not p.name.startswith("floor (")]
            large = {
                "small": time_first_frames(large_programs, small_path, quiet, args.large_runs),
                "large": time_first_frames(large_programs, large_path, quiet, args.large_runs),
                "check": time_checks(editors, large_path, args.large_runs),
            }
        pastes = time_pastes(key_programs, args.sample, quiet, args.paste_runs, args.presses)
        escapes = time_escapes(ours, args.sample, quiet, args.escape_runs)
        if strace_path:
            for p in key_programs:
                syscalls[p.name] = count_paste_syscalls(p, args.sample, quiet, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)

    names = [p.name for p in programs]
    our_names = [p.name for p in ours]
    for n in names:
        f = figures[n]
        f["first_ms"] = median(r.get(n, {}).get("frame") for r in starts)
        f["first_byte_ms"] = median(r.get(n, {}).get("first") for r in starts)
        f["cpu_ms"] = median(r.get(n, {}).get("cpu") for r in starts)
        for key in ("paste_ms", "paste_cpu_ms", "key_ms"):
            f[key] = median(r.get(n, {}).get(key) for r in pastes)
        for key in ("paste_bytes", "paste_writes", "paste_reads"):  # counts stay whole
            values = [r[n][key] for r in pastes if r.get(n, {}).get(key) is not None]
            f[key] = statistics.median_low(values) if values else None
        for key in ("esc_ms", "kitty_esc_ms"):
            f[key] = median(r.get(n, {}).get(key) for r in escapes)
        counts = syscalls.get(n)
        f["paste_syscalls"] = counts.get("total", (None, 0))[0] if counts else None

    ours_f = figures["kx73cfg"]
    has_nano = "nano" in names

    def budget(key, text, ok):
        """The budget's text and the verdict for each of our builds."""
        verdicts = [verdict(ok(figures[n][key])) for n in our_names if figures[n].get(key) is not None]
        return text, " / ".join(verdicts)

    def bytes_budget(key, limit):
        return budget(key, f"≤ {limit:,}", lambda v: v <= limit)

    rows = [
        ("first complete frame, page 1 (ms, median)", "first_ms", ("", "")),
        ("first byte (ms, median)", "first_byte_ms", ("", "")),
        ("CPU time until the first frame (ms, median)", "cpu_ms", ("", "")),
        ("bytes: first frame (whole page 1)", "frame_bytes", bytes_budget("frame_bytes", WHOLE_PAGE_BYTES)),
        ("bytes: page-1 Down", "down", bytes_budget("down", CURSOR_MOVE_BYTES)),
        ("bytes: page-1 Right", "right", bytes_budget("right", CURSOR_MOVE_BYTES)),
        ("bytes: typed digit entry (5, Enter)", "digit", ("", "")),
        ("bytes: PgDn to page 2 (whole page)", "page2", bytes_budget("page2", WHOLE_PAGE_BYTES)),
        ("bytes: a character typed into a field", "typed", ("", "")),
        ("bytes: PgDn 11 → 12 (whole pilot page)", "page12", bytes_budget("page12", WHOLE_PAGE_BYTES)),
        ("key → frame: page-1 Down/Up answered (ms, median)", "key_ms", ("", "")),
        ("ESC → exit, the save included (ms, median)", "esc_ms", ("", "")),
        ("ESC → exit by the kitty keyboard protocol (CSI 27 u; ms, median)", "kitty_esc_ms",
         budget("kitty_esc_ms", f"≤ {KITTY_ESC_MS}", lambda v: v <= KITTY_ESC_MS)),
        ("4 KB paste + Down, until Down is answered (ms, median)", "paste_ms", ("", "")),
        ("4 KB paste + Down: bytes to the terminal", "paste_bytes", ("", "")),
        ("4 KB paste + Down: writes (syscw)", "paste_writes",
         budget("paste_writes", f"{PASTE_WRITES[0]}–{PASTE_WRITES[1]}",
                lambda v: PASTE_WRITES[0] <= v <= PASTE_WRITES[1])),
        ("4 KB paste + Down: reads (syscr)", "paste_reads", ("", "")),
        ("4 KB paste + Down: system calls (strace -c)", "paste_syscalls",
         budget("paste_syscalls", f"< {PASTE_SYSCALLS}", lambda v: v < PASTE_SYSCALLS)),
        ("4 KB paste + Down: CPU time (ms)", "paste_cpu_ms", ("", "")),
        (f"CPU ticks while idle {args.idle_s:g} s", "idle_ticks",
         budget("idle_ticks", f"{IDLE_TICKS}", lambda v: v == IDLE_TICKS)),
        (f"bytes sent while idle {args.idle_s:g} s", "idle_bytes", ("", "")),
        ("peak memory, VmHWM (kB)", "peak_kb",
         budget("peak_kb", f"≤ {PEAK_MEMORY_KB:,}", lambda v: v <= PEAK_MEMORY_KB)),
    ]

    print(f"80x24 pty, TERM=xterm-256color, LANG=C.UTF-8; quiet = {args.quiet_ms} ms; "
          f"{args.runs} start-up rounds, {args.paste_runs} paste rounds of {args.presses} "
          f"timed keys; idle {args.idle_s:g} s{'; SCHED_FIFO' if args.realtime else ''}")
    if not has_nano:
        print()
        print("**nano is not installed** (apt-get install -y nano): its column and every "
              "ratio to nano are missing." if not args.no_nano else "**nano left out (--no-nano)**")
    if not strace_path:
        print()
        print("**strace is not installed** (apt-get install -y strace): no system call counts.")
    print()
    header = "| figure | " + " | ".join(names) + " | budget | verdict |"
    print(header)
    print("|" + "---|" * (len(names) + 3))
    for label, key, (text, status) in rows:
        cells = [fmt(figures[n].get(key), "") for n in names]
        print(f"| {label} | " + " | ".join(cells) + f" | {text} | {status} |")
    print()

    # The goals, as medians of per-round ratios, for each of our builds.
    def goal_row(label, rounds, key, other, limit=None):
        if other not in names:
            return f"| {label} | " + " | ".join("—" for _ in our_names) + \
                   f" | {'' if limit is None else f'≤ {limit}'} | no {other} in this run |"
        cells, verdicts = [], []
        for n in our_names:
            v = ratios(rounds, key, n, other)
            cells.append(fmt_ratio(v))
            if limit is not None and v is not None:
                verdicts.append(verdict(v <= limit))
        return (f"| {label} | " + " | ".join(cells) +
                f" | {'' if limit is None else f'≤ {limit}'} | {' / '.join(verdicts)} |")

    print("| goal (median of per-round ratios) | " + " | ".join(our_names) + " | goal | verdict |")
    print("|" + "---|" * (len(our_names) + 3))
    print(goal_row("first complete frame / floor", starts, "frame", "floor", FIRST_FRAME_VS_FLOOR))
    if args.static_floor:
        print(goal_row("first complete frame / floor (static)", starts, "frame", "floor (static)",
                       FIRST_FRAME_VS_FLOOR))
    print(goal_row("first complete frame / nano -I", starts, "frame", "nano", FIRST_FRAME_VS_NANO))
    print(goal_row("CPU time until the first frame / floor", starts, "cpu", "floor"))
    print(goal_row("4 KB paste, until the next key is answered / nano", pastes, "paste_ms", "nano",
                   PASTE_VS_NANO))
    print(goal_row("4 KB paste, until the next key is answered / floor", pastes, "paste_ms", "floor"))
    print(goal_row("key → frame / floor", pastes, "key_ms", "floor"))
    if has_nano:
        print(goal_row("key → frame / nano", pastes, "key_ms", "nano"))
    print()
    spread = ", ".join(
        f"{n} {min(v):.1f}..{max(v):.1f}"
        for n in names
        for v in [[r[n]["frame"] for r in starts if n in r]] if v)
    print(f"first-frame range (ms): {spread}")
    for n, counts in syscalls.items():
        if counts:
            top = sorted(((c, e, name) for name, (c, e) in counts.items() if name != "total"),
                         reverse=True)[:4]
            parts = ", ".join(f"{name} {c:,}" + (f" ({e:,} failed)" if e else "") for c, e, name in top)
            print(f"system calls for the paste + Down, {n}: {counts['total'][0]:,} ({parts})")
    d, e = ours_f["digit_parts"]
    print(f"digit entry: {d} bytes for the digit, {e} for Enter; "
          f"kx73cfg exit status {ours_f['exit']}")
    print()
    print("| until the first frame | " + " | ".join(n for n in names if "instructions" in figures[n]) + " |")
    print("|" + "---|" * (1 + sum(1 for n in names if "instructions" in figures[n])))
    shown = [n for n in names if "instructions" in figures[n]]
    print("| own instructions (callgrind: main and static initialisers, to the frame's write) | " +
          " | ".join(fmt(figures[n]["instructions"]) for n in shown) + " |")
    print("| system calls before the frame's write (strace) | " +
          " | ".join(fmt(sum(figures[n]["startup_syscalls"].values()) if figures[n]["startup_syscalls"]
                         else None) for n in shown) + " |")
    print("| the most frequent of them | " + " | ".join(
        ", ".join(f"{c} {k}" for k, c in sorted(figures[n]["startup_syscalls"].items(),
                                               key=lambda kv: -kv[1])[:4])
        if figures[n]["startup_syscalls"] else "—" for n in shown) + " |")
    if large:
        lnames = [n for n in names if not n.startswith("floor (")]
        print()
        print(f"Large file: the sample's 275 lines, then valid lines after the last item up to "
              f"{args.large_mb:g} MB; {args.large_runs} interleaved rounds.")
        print()
        print("| figure | " + " | ".join(lnames) + " |")
        print("|" + "---|" * (len(lnames) + 1))

        def med(rounds, n, key):
            return median(r.get(n, {}).get(key) for r in rounds)
        print(f"| first complete frame, 60 kB file (ms, median) | " +
              " | ".join(fmt(med(large["small"], n, "frame")) for n in lnames) + " |")
        print(f"| first complete frame, {args.large_mb:g} MB file (ms, median) | " +
              " | ".join(fmt(med(large["large"], n, "frame")) for n in lnames) + " |")
        print(f"| peak memory with the {args.large_mb:g} MB file, VmHWM at the first frame (kB) | " +
              " | ".join(fmt(med(large["large"], n, "peak")) for n in lnames) + " |")
        per_round = []
        for n in our_names:
            values = [b[n]["frame"] / a[n]["frame"] for a, b in zip(large["small"], large["large"])
                      if n in a and n in b]
            per_round.append(fmt_ratio(median(values)))
        print(f"| first frame, {args.large_mb:g} MB / 60 kB (median of per-round ratios; goal ≤ 1.5) | " +
              " | ".join(per_round) + " |")
        print()
        cnames = [n for n, _ in editors] + ["cat"]
        print(f"| --check of the {args.large_mb:g} MB file | " + " | ".join(
            f"kx73cfg ({n.split('(')[1]}" if "(" in n else n for n in cnames) + " |")
        print("|" + "---|" * (len(cnames) + 1))
        print("| wall time (ms, median) | " +
              " | ".join(fmt(med(large["check"], n, "check")) for n in cnames) + " |")
        print("| peak memory, ru_maxrss (kB) | " +
              " | ".join(fmt(med(large["check"], n, "check_peak")) for n in cnames) + " |")
        print("| / cat (median of per-round ratios; goal ≤ 3) | " + " | ".join(
            fmt_ratio(ratios([{k: v for k, v in r.items()} for r in large["check"]], "check", n, "cat"))
            for n in cnames[:-1]) + " | |")
        statuses = sorted({r[n]["check_status"] for r in large["check"] for n, _ in editors})
        print(f"--check exit statuses: {statuses}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
