#!/usr/bin/env python3
"""The database as a disk filler, and confirmation codes (each a paid SMS) for any number.

Starts each server the way the hosting guide does (its own store key in ESMFAMIL_STORE_KEY, no
--dev, normal timers, shipped limits, a scratch database file). Then, against both servers in
the same run:
  writes:    one guest asks rewarded videos (each request writes a row) as fast as it can for
             5 s, the server pinned to one core; the write-ahead log's largest size seen;
  analytics: one signed-in guest sends "DeskAnalytics" events of ~1.9 KiB as fast as one
             connection can for 5 s; then a Ping, and the database and log files are
             measured while the server runs (the log's largest size seen during the flood too);
  codes:     one guest asks "SignUp" codes for 100 different numbers within a second; the
             codes issued are the server's DEV-SMS lines;
  owner:     a stranger asks codes for one number from one connection ten times; then the
             number's owner (another address, a new guest) asks, and asks again after 61 s if
             it was told to wait (--no-owner skips this, it takes a minute).

usage: bench/attack_disk.py --base /work/baseline/devserver --new build/devserver/devserver
                            [--data devserver/data] [--no-owner]
"""
import json
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import attack_lib  # noqa: E402

STORE_KEY = "attack-bench-disk-store-key-of-this-host-0123456789abcdef"


def data_for(binary, data, workdir):
    """The data folder, or a copy without the limits an older binary does not know yet."""
    copy = os.path.join(workdir, "data-" + str(abs(hash(binary))))
    if not os.path.exists(copy):
        shutil.copytree(data, copy)
    for _ in range(50):
        probe = subprocess.Popen([binary, "--listen", "127.0.0.1:0", "--db", ":memory:",
                                  "--data", copy], stderr=subprocess.PIPE, text=True,
                                 stdin=subprocess.DEVNULL,
                                 env=dict(os.environ, ESMFAMIL_STORE_KEY=STORE_KEY))
        line = ""
        for line in probe.stderr:
            if "listening on" in line or "unknown limit" in line:
                break
        probe.terminate()
        probe.wait(10)
        m = re.search(r"unknown limit (\w+)", line)
        if not m:
            return copy
        path = os.path.join(copy, "settings.json")
        doc = json.load(open(path))
        del doc["limits"][m.group(1)]
        json.dump(doc, open(path, "w"), ensure_ascii=False, indent=1)
    raise SystemExit("cannot make settings for " + binary)


class Server:
    def __init__(self, binary, data, workdir, tag, cpu=None):
        self.db = os.path.join(workdir, tag + ".db")
        self.log = os.path.join(workdir, tag + ".log")
        env = dict(os.environ, ESMFAMIL_STORE_KEY=STORE_KEY)
        pin = (lambda: os.sched_setaffinity(0, {cpu})) if cpu is not None else None
        self.proc, self.port = attack_lib.start(
            [binary, "--listen", "127.0.0.1:0", "--db", self.db, "--data", data], self.log,
            stdin=subprocess.DEVNULL, env=env, preexec_fn=pin)

    def text(self):
        return attack_lib.read_log(self.log)

    def size(self, suffix=""):
        try:
            return os.path.getsize(self.db + suffix)
        except OSError:
            return 0

    def stop(self):
        attack_lib.stop(self.proc, 20)


class Client(attack_lib.Conn):
    def messages(self, timeout):
        """Messages that arrive within `timeout` (stops at the first pause)."""
        out = []
        self.s.settimeout(timeout)
        try:
            while True:
                data = self.s.recv(1 << 16)
                if not data:
                    break
                got, self.buf = attack_lib.split_frames(self.buf + data)
                out += [(n, p.decode("utf-8", "replace")) for n, p in got]
                self.s.settimeout(0.2)
        except (socket.timeout, BlockingIOError):
            pass
        return out

    def until(self, name, timeout=10.0):
        end = time.time() + timeout
        while time.time() < end:
            for m in self.messages(end - time.time()):
                if m[0] == name:
                    return m
        return None

    def drain(self):
        self.s.setblocking(False)
        try:
            while self.s.recv(1 << 16):
                pass
        except (BlockingIOError, socket.error):
            pass
        self.s.setblocking(True)

    def guest(self, device):
        self.send("SignIn", json.dumps({"I": device, "O": "bench", "T": "", "P": "", "G": True}))
        reply = self.until("SignIn")
        assert reply and reply[1] != "SignInError", "sign-in refused"
        self.until("LeaderBoardReward")


def flood(srv, c, burst, per_burst, sample_every):
    """Sends `burst` for 5 s as fast as the server reads it: the messages sent and the largest
    size of the database's write-ahead log seen."""
    sent, peak, t0, last = 0, 0, time.time(), 0.0
    while time.time() - t0 < 5.0:
        c.s.sendall(burst)
        sent += per_burst
        c.drain()
        if time.time() - last > sample_every:
            peak, last = max(peak, srv.size("-wal")), time.time()
    return sent, peak


def analytics(srv):
    c = Client(srv.port)
    c.guest("analytics-flood")
    event = ("DeskAnalytics:" + json.dumps({"event": "ad", "at": 1, "pad": "x" * 1900}) +
             "<eof>").encode()
    burst = event * 32
    c.s.setblocking(True)
    sent, peak = flood(srv, c, burst, 32, 0.25)
    c.send("Ping")
    pong = c.until("Pong", timeout=120)
    peak = max(peak, srv.size("-wal"))
    db, wal = srv.size(), srv.size("-wal")
    c.s.close()
    return sent, pong is not None, db, wal, peak


def writes(srv):
    """Rewarded-video requests (each writes its row) for 5 s; the log's largest size."""
    c = Client(srv.port)
    c.guest("write-flood")
    ask = ('DeskAdRequest:{"q":1,"z":"0b1e0000-0000-4000-8000-000000000003","k":"rewarded"}'
           "<eof>").encode() * 64
    sent, peak = flood(srv, c, ask, 64, 0.1)
    c.send("Ping")
    c.until("Pong", timeout=120)
    peak = max(peak, srv.size("-wal"))
    c.s.close()
    return sent, peak


def codes(srv):
    c = Client(srv.port)
    c.guest("code-flood")
    before = srv.text().count("DEV-SMS")
    t0 = time.time()
    for i in range(100):
        c.send("SignUp", json.dumps({"N": "نیما", "P": "0912%07d" % i}, ensure_ascii=False))
    c.send("Ping")
    c.until("Pong")
    took = time.time() - t0
    c.s.close()
    return srv.text().count("DEV-SMS") - before, took


def owner(srv):
    number = "09357654321"
    stranger = Client(srv.port)
    stranger.guest("stranger")
    for _ in range(10):
        stranger.send("SignUp", json.dumps({"N": "غریبه", "P": number}, ensure_ascii=False))
    stranger.send("Ping")
    stranger.until("Pong")
    own = Client(srv.port, "127.0.0.2")
    own.guest("owners-device")
    t0 = time.time()
    waited = False
    for attempt in range(2):
        lines = srv.text().count("sign-up code for " + number)
        own.send("SignUp", json.dumps({"N": "صاحب", "P": number}, ensure_ascii=False))
        own.send("Ping")
        own.until("Pong")
        if srv.text().count("sign-up code for " + number) > lines:
            return "code after %.0f s" % (time.time() - t0)
        if attempt == 0:
            waited = True
            time.sleep(61)
    return "refused%s" % (" (also after 61 s)" if waited else "")


def main():
    ap = attack_lib.arguments()
    ap.add_argument("--no-owner", action="store_true")
    a = ap.parse_args()
    # The write flood runs with the server on one core of its own (a small host): its
    # checkpoint thread then gets only what the game's thread leaves.
    cpus = sorted(os.sched_getaffinity(0))
    server_cpu = cpus[-1]
    if len(cpus) > 1:
        os.sched_setaffinity(0, set(cpus[:-1]))
    results = {}
    with tempfile.TemporaryDirectory() as d:
        for tag, binary in (("base", a.base), ("new", a.new)):
            data = data_for(binary, a.data, d)
            r = {}
            srv = Server(binary, data, d, tag + "-analytics")
            r["analytics"] = analytics(srv)
            srv.stop()
            srv = Server(binary, data, d, tag + "-writes", cpu=server_cpu)
            r["writes"] = writes(srv)
            srv.stop()
            srv = Server(binary, data, d, tag + "-codes")
            r["codes"] = codes(srv)
            if not a.no_owner:
                r["owner"] = owner(srv)
            srv.stop()
            results[tag] = r
    mb = 1e6
    b, n = results["base"], results["new"]

    def an(x):
        sent, answered, db, wal, peak = x
        return "%d sent, db+wal %.1f MB (wal %.1f MB, largest %.1f MB)%s" % (
            sent, (db + wal) / mb, wal / mb, peak / mb, "" if answered else ", no Pong")

    print("analytics flood 5 s, one connection: before %s / after %s" %
          (an(b["analytics"]), an(n["analytics"])))
    print("rewarded-video requests 5 s, one connection, server on one core: before %d sent, "
          "log at most %.1f MB / after %d sent, log at most %.1f MB" %
          (b["writes"][0], b["writes"][1] / mb, n["writes"][0], n["writes"][1] / mb))
    print("codes for 100 numbers from one guest: before %d issued in %.2f s / after %d issued "
          "in %.2f s" % (b["codes"][0], b["codes"][1], n["codes"][0], n["codes"][1]))
    if not a.no_owner:
        print("owner of a number after a stranger's 10 requests: before %s / after %s" %
              (b["owner"], n["owner"]))


if __name__ == "__main__":
    main()
