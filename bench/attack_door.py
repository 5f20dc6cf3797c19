#!/usr/bin/env python3
"""The front door before and after, loopback only: two server programs started the way the
hosting guide says (their own store key, no --dev, normal timers, --log FILE), each run
through the same attacks in the same run.

fds:   one account signs in 1,050 times from 70 addresses (127.0.0.2-71, 15 each) and stays
       silent; the server runs with 1,024 descriptors (this script's own limit is raised for
       the run only). Then a newcomer from 127.0.0.200 tries to sign in.
log:   two connections send malformed lines before sign-in for 6 s (reconnecting when the
       server closes them); the bytes of FILE and FILE.* afterwards.
admin: the admin port (--admin-port 0) asked "list" by a local client without the token,
       then (where the server writes one) with the token from its file.
load:  build/bench/bench_devserver_load (1,000 connections pinging every 5 s, then sign-ins
       at a rising rate), base and new taken in turn, twice each.

Usage: attack_door.py --base SERVER --new SERVER [--data DIR] [--load-tool BIN] [PART ...]
"""
import argparse
import json
import os
import re
import resource
import secrets
import select
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import attack_lib  # noqa: E402

ap = argparse.ArgumentParser()
ap.add_argument("--base", required=True)
ap.add_argument("--new", required=True)
ap.add_argument("--data", default=attack_lib.DATA)
ap.add_argument("--load-tool", default="build/bench/bench_devserver_load")
ap.add_argument("--load-rounds", type=int, default=2)
ap.add_argument("--load-args", default="", help="more options for the load tool, e.g. "
                "'--ping-only 1 --ping-seconds 20'")
ap.add_argument("parts", nargs="*", default=["fds", "log", "admin", "load"])
ARGS = ap.parse_args()


def data_for(binary):
    return attack_lib.data_for(binary, ARGS.data)


class Server:
    def __init__(self, binary, *extra, fds=None):
        self.dir = tempfile.TemporaryDirectory(prefix="attack-door-")
        self.log = os.path.join(self.dir.name, "server.log")
        env = dict(os.environ, ESMFAMIL_STORE_KEY=secrets.token_hex(32))

        def limit():
            if fds:
                resource.setrlimit(resource.RLIMIT_NOFILE, (fds, fds))

        self.proc, self.port = attack_lib.start(
            [binary, "--listen", "127.0.0.1:0", "--db", os.path.join(self.dir.name, "game.db"),
             "--data", data_for(binary), "--log", self.log, *extra], self.log,
            env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, preexec_fn=limit)

    def wait(self, pattern):
        got = attack_lib.wait_for(self.log, pattern, self.proc)
        if got is None:
            raise SystemExit("server did not say %s: %s" % (pattern, self.text()[-2000:]))
        return got

    def text(self):
        return attack_lib.read_log(self.log)

    def log_bytes(self):
        return sum(os.path.getsize(os.path.join(self.dir.name, f))
                   for f in os.listdir(self.dir.name) if f.startswith("server.log"))

    def fds(self):
        return len(os.listdir("/proc/%d/fd" % self.proc.pid))

    def stop(self):
        attack_lib.stop(self.proc, 20)
        self.dir.cleanup()


def sign_in_bytes(device):
    return ('SignIn:{"I":"%s","O":"door","T":"","P":"","G":true,"H":"2.6c","GV":"2.6c"}<eof>'
            % device).encode()


def connect(port, address):
    s = socket.socket()
    s.bind((address, 0))
    s.setblocking(False)
    try:
        s.connect(("127.0.0.1", port))
    except BlockingIOError:
        pass
    return s


def wait_replies(socks, seconds):
    """Per socket: 'in' once a SignIn reply other than SignInError came, 'closed' when the
    server closed it first, else None."""
    state = {s.fileno(): None for s in socks}
    bufs = {s.fileno(): b"" for s in socks}
    by_fd = {s.fileno(): s for s in socks}
    end = time.time() + seconds
    poll = select.poll()
    for s in socks:
        poll.register(s, select.POLLIN)
    while time.time() < end and any(v is None for v in state.values()):
        for fd, _ in poll.poll(100):
            try:
                data = by_fd[fd].recv(65536)
            except BlockingIOError:
                continue
            except ConnectionError:
                data = b""
            if not data:
                poll.unregister(fd)
                if state[fd] is None:
                    state[fd] = "closed"
                continue
            bufs[fd] += data
            if state[fd] is None and b"SignIn:" in bufs[fd]:
                reply = bufs[fd].split(b"SignIn:", 1)[1]
                state[fd] = "refused" if reply.startswith(b"SignInError") else "in"
                bufs[fd] = b""
            elif state[fd] is not None:
                bufs[fd] = b""
    return state


def still_open(socks):
    n = 0
    for s in socks:
        try:
            data = s.recv(65536, socket.MSG_PEEK)
            n += 1 if data else 0
        except BlockingIOError:
            n += 1
        except OSError:
            pass
    return n


def newcomer(port):
    s = connect(port, "127.0.0.200")
    t0 = time.time()
    while True:
        try:
            s.send(sign_in_bytes("newcomer"))
            break
        except BlockingIOError:
            time.sleep(0.01)
        except OSError:
            break
    state = wait_replies([s], 6)[s.fileno()]
    took = time.time() - t0
    s.close()
    return state == "in", took


def fds_attack(label, binary):
    srv = Server(binary, fds=1024)
    socks = []
    for a in range(2, 72):
        for _ in range(15):
            s = connect(srv.port, "127.0.0.%d" % a)
            socks.append(s)
    time.sleep(0.5)
    for s in socks:
        try:
            s.send(sign_in_bytes("one-account-device"))
        except OSError:
            pass
    state = wait_replies(socks, 15)
    signed = sum(1 for v in state.values() if v == "in")
    held = srv.fds()
    live = still_open(socks)
    ok, took = newcomer(srv.port)
    text = srv.text()
    for s in socks:
        s.close()
    srv.stop()
    print("fds (%s): 1050 sign-ins of one account from 70 addresses; %d answered, %d still open "
          "after, server holds %d of its 1024 descriptors; a newcomer %s (%.2f s); "
          "'replaced' logged %d times" %
          (label, signed, live, held, "signed in" if ok else "did NOT sign in", took,
           text.count("closed: replaced by conn")))
    return ok


def log_attack(label, binary):
    srv = Server(binary)
    junk = b"malformed line without a name<eof>" * 2000
    end = time.time() + 6.0
    conns = [None, None]
    sent = 0
    while time.time() < end:
        for i in range(2):
            if conns[i] is None:
                conns[i] = socket.create_connection(("127.0.0.1", srv.port))
                conns[i].settimeout(0.2)
            try:
                conns[i].sendall(junk)
                sent += 2000
            except (socket.timeout, OSError):
                try:
                    conns[i].close()
                except OSError:
                    pass
                conns[i] = None
    for c in conns:
        if c:
            c.close()
    time.sleep(1.0)
    size = srv.log_bytes()
    text = srv.text()
    summaries = len(re.findall(r"log lines dropped|of its log lines dropped", text))
    srv.stop()
    print("log (%s): %d malformed lines sent in 6 s from 2 connections; log written %.2f MB; "
          "lines telling of dropped lines %d" % (label, sent, size / 1e6, summaries))
    return size


def admin_attack(label, binary):
    srv = Server(binary, "--admin-port", "0")
    port = srv.wait(r"admin console on 127\.0\.0\.1:(\d+)")

    def ask(first):
        s = socket.create_connection(("127.0.0.1", port))
        s.sendall(first + b"list\n")
        s.settimeout(2)
        got = b""
        try:
            while b"connections" not in got:
                d = s.recv(4096)
                if not d:
                    break
                got += d
        except socket.timeout:
            pass
        s.close()
        return got.decode(errors="replace").strip().replace("\n", " | ")

    without = ask(b"")
    token_file = os.path.join(srv.dir.name, "admin-token")
    with_token = None
    if os.path.exists(token_file):
        mode = oct(os.stat(token_file).st_mode & 0o777)
        with_token = ask(open(token_file, "rb").read()) + " (token file mode %s)" % mode
    srv.stop()
    print("admin (%s): without the token: %r; with it: %r" %
          (label, without, with_token or "no token file"))


def load_run(binary):
    cores = os.cpu_count()
    others = "2-%d" % (cores - 1) if cores > 2 else "0-%d" % (cores - 1)
    out = subprocess.run(
        ["taskset", "-c", others, ARGS.load_tool, "--server", binary, "--data", data_for(binary),
         "--cpus", "0,1", *ARGS.load_args.split()], capture_output=True, text=True,
        check=True).stdout
    r = {}
    m = re.search(r"pings answered: (\d+)\s+p50 ([\d.]+) ms\s+p90 ([\d.]+) ms\s+p99 ([\d.]+) ms", out)
    r["pings"], r["ping p50"], r["ping p99"] = int(m.group(1)), float(m.group(2)), float(m.group(4))
    r["ping cpu %"] = float(re.search(r"server CPU during pings: ([\d.]+)%", out).group(1))
    steps = {int(a): (float(b), float(c), float(d)) for a, b, c, d in re.findall(
        r"(\d+)/s: \d+ answered, \d+ failed, p50 ([\d.]+) ms, p99 ([\d.]+) ms, server CPU (\d+)%",
        out)}
    r["steps"] = steps
    m = re.search(r"highest step with p99 <= \d+ ms: (\d+)", out)
    r["highest"] = int(m.group(1)) if m else 0
    return r


def median(v):
    v = sorted(v)
    return v[len(v) // 2] if len(v) % 2 else (v[len(v) // 2 - 1] + v[len(v) // 2]) / 2


def load():
    runs = {"base": [], "new": []}
    for i in range(ARGS.load_rounds):
        for label, binary in (("base", ARGS.base), ("new", ARGS.new)):
            r = load_run(binary)
            runs[label].append(r)
            print("load (%s, round %d): %d pings p50 %.3f ms p99 %.3f ms, server CPU %.2f%%; "
                  "highest step with p99 <= 50 ms: %d/s; sign-in p50 ms by step: %s" %
                  (label, i + 1, r["pings"], r["ping p50"], r["ping p99"], r["ping cpu %"],
                   r["highest"], " ".join("%d:%.2f" % (k, v[0]) for k, v in
                                          sorted(r["steps"].items()))), flush=True)
    for key in ("ping p50", "ping p99", "ping cpu %", "highest"):
        b = median([r[key] for r in runs["base"]])
        n = median([r[key] for r in runs["new"]])
        print("load %s: base %.3f, new %.3f, new/base %.3f (medians of %d runs each)" %
              (key, b, n, n / b if b else float("nan"), ARGS.load_rounds))
    common = set.intersection(*[set(r["steps"]) for r in runs["base"] + runs["new"]])
    if not common:
        return
    cpu = {"base": 0.0, "new": 0.0}
    for rate in sorted(common):
        row = []
        for i, what in enumerate(("p50 ms", "p99 ms", "server CPU % of a core")):
            b = median([r["steps"][rate][i] for r in runs["base"]])
            n = median([r["steps"][rate][i] for r in runs["new"]])
            row.append("%s base %.2f new %.2f (%.3f)" % (what, b, n, n / b if b else float("nan")))
            if i == 2:
                cpu["base"] += b * rate
                cpu["new"] += n * rate
        print("load sign-ins at %d/s: %s" % (rate, "; ".join(row)))
    print("load server CPU per sign-in over the common steps: new/base %.3f" %
          (cpu["new"] / cpu["base"] if cpu["base"] else float("nan")))


def main():
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    if hard < 4096:
        raise SystemExit("needs a hard descriptor limit of 4096 or more (have %d)" % hard)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    for part in ARGS.parts:
        if part == "load":
            load()
            continue
        for label, binary in (("before", ARGS.base), ("after", ARGS.new)):
            globals()[part + "_attack"](label, binary)
        sys.stdout.flush()


main()
