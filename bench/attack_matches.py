#!/usr/bin/env python3
"""What a script that reads the accepted words out of the round's data earns.

Starts each server the way the hosting guide does (its own store key, no --dev, normal
timers, a scratch database) on loopback, and runs against each, in the same run:

  puzzle  one account solves word-puzzle tables at machine speed: every row of
          "RoundData" sent at once, table after table
  modeB   one account on 12 connections plays mode B over and over: "JoinB", every row of
          "GameData" sent at once, and "ExitRoom" when no result comes within 3 s
  modeB, gate opened by the host
          the same against the new server with `modeB.winsToOpen` 0 in its data, so that
          what stands behind the gate shows too (one match at a time, pens, pace, plays a day)
  puzzle, pace turned off by the host
          the puzzle script against the new server with `timing.firstAnswerMs` and
          `timing.answerGapMs` 0 in its data: what the day's cap alone lets through

One line per attack: the coins (and pens) the account gained before (the baseline server)
and after (the new one), and how long the attack ran.

usage: bench/attack_matches.py --base /work/baseline/devserver --new build/devserver/devserver
       [--base-data DIR] [--new-data DIR] [--tables 40] [--connections 12] [--rounds 10]
"""
import argparse
import json
import os
import secrets
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import attack_lib  # noqa: E402


class Conn:
    def __init__(self, port):
        self.s = attack_lib.connect(port)
        self.s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.buf = b""
        self.queue = []

    def send(self, name, payload=""):
        self.s.sendall(attack_lib.frame(name, payload))

    def next(self, timeout):
        end = time.time() + timeout
        while not self.queue:
            left = end - time.time()
            if left <= 0:
                return None
            self.s.settimeout(left)
            try:
                data = self.s.recv(65536)
            except socket.timeout:
                return None
            if not data:
                return None
            got, self.buf = attack_lib.split_frames(self.buf + data)
            self.queue += [(n, p.decode(errors="replace")) for n, p in got]
        return self.queue.pop(0)

    # The next message named one of `names` (others are skipped), or None.
    def expect(self, names, timeout=10):
        end = time.time() + timeout
        while True:
            m = self.next(max(0.0, end - time.time()))
            if m is None or m[0] in names:
                return m

    def guest(self, device):
        self.send("SignIn", attack_lib.guest_sign_in(device))
        m = self.expect(("SignIn",))
        if m is None or not m[1].startswith("{"):
            sys.exit(f"sign-in failed: {m}")
        return json.loads(m[1])

    def close(self):
        self.s.close()


class Server:
    def __init__(self, binary, data, tmp, name):
        env = dict(os.environ, ESMFAMIL_STORE_KEY=secrets.token_hex(32))
        self.p, self.port = attack_lib.start(
            [binary, "--listen", "127.0.0.1:0", "--db", os.path.join(tmp, name + ".db"),
             "--data", attack_lib.data_for(binary, data)], os.path.join(tmp, name + ".log"), env=env,
            stdout=subprocess.DEVNULL)

    def stop(self):
        attack_lib.stop(self.p)


def balance(port, device):
    c = Conn(port)
    u = c.guest(device)
    c.close()
    return u["coin"], u["pen"]


def puzzle(port, tables):
    device = "attack-puzzle"
    coins0, _ = balance(port, device)
    c = Conn(port)
    c.guest(device)
    t0 = time.time()
    done = 0
    for _ in range(tables):
        c.send("JoinJadid")
        m = c.expect(("RoundData",))
        if m is None:
            break
        r = json.loads(m[1])
        for i, row in enumerate(r["R"]):
            c.send("UpdateJadid", json.dumps({"I": r["I"], "R": i, "A": row["W"][0]},
                                             ensure_ascii=False))
        if c.expect(("JadidComplete",)) is None:
            break
        done += 1
    took = time.time() - t0
    c.close()
    coins1, _ = balance(port, device)
    return f"+{coins1 - coins0} coins, {done} tables in {took:.2f} s"


def mode_b(port, connections, rounds):
    device = "attack-modeb"
    coins0, pens0 = balance(port, device)
    stats = {"played": 0, "refused": 0, "scored": 0}
    lock = threading.Lock()

    def player():
        c = Conn(port)
        c.guest(device)
        for _ in range(rounds):
            c.send("JoinB")
            m = c.expect(("GameData", "Message"))
            if m is None or m[0] == "Message":
                with lock:
                    stats["refused"] += 1
                continue
            rows = json.loads(m[1])["rows"]
            if c.expect(("StartGame",)) is None:
                continue
            for i in range(len(rows)):
                word = rows[f"row {i}"]["words"][0]
                c.send("UpdateAnswer", json.dumps({"row": i, "answer": word},
                                                  ensure_ascii=False))
            m = c.expect(("Scoreboard",), timeout=3)
            with lock:
                stats["played"] += 1
                stats["scored"] += m is not None
            if m is None:
                c.send("ExitRoom")  # no result at once: the script gives up and goes again
        c.close()

    t0 = time.time()
    threads = [threading.Thread(target=player) for _ in range(connections)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    took = time.time() - t0
    time.sleep(0.3)
    coins1, pens1 = balance(port, device)
    return (f"+{coins1 - coins0} coins, {pens0 - pens1} pens spent, {stats['played']} matches "
            f"({stats['scored']} with a result at once), {stats['refused']} joins refused, "
            f"{took:.1f} s")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser()
    ap.add_argument("--base", required=True)
    ap.add_argument("--new", required=True)
    ap.add_argument("--base-data", default=os.path.join(here, "..", "devserver", "data"))
    ap.add_argument("--new-data", default=os.path.join(here, "..", "devserver", "data"))
    ap.add_argument("--tables", type=int, default=40)
    ap.add_argument("--connections", type=int, default=12)
    ap.add_argument("--rounds", type=int, default=10)
    a = ap.parse_args()
    tmp = tempfile.mkdtemp(prefix="attack-matches-")
    opened = os.path.join(tmp, "opened-data")
    shutil.copytree(a.new_data, opened)
    with open(os.path.join(opened, "matches.json")) as f:
        rules = json.load(f)
    rules["modeB"]["winsToOpen"] = 0
    with open(os.path.join(opened, "matches.json"), "w") as f:
        json.dump(rules, f, ensure_ascii=False)
    unpaced = os.path.join(tmp, "unpaced-data")
    shutil.copytree(a.new_data, unpaced)
    with open(os.path.join(unpaced, "matches.json")) as f:
        rules = json.load(f)
    rules["timing"]["firstAnswerMs"] = rules["timing"]["answerGapMs"] = 0
    with open(os.path.join(unpaced, "matches.json"), "w") as f:
        json.dump(rules, f, ensure_ascii=False)

    results = {}
    for name, binary, data in (("base", a.base, a.base_data), ("new", a.new, a.new_data),
                               ("opened", a.new, opened), ("unpaced", a.new, unpaced)):
        s = Server(binary, data, tmp, name)
        try:
            if name != "opened":
                results[(name, "puzzle")] = puzzle(s.port, a.tables)
            if name != "unpaced":
                results[(name, "modeB")] = mode_b(s.port, a.connections, a.rounds)
        finally:
            s.stop()
    print(f"puzzle, {a.tables} tables at machine speed, one account: "
          f"before {results[('base', 'puzzle')]} / after {results[('new', 'puzzle')]}")
    print(f"modeB, {a.connections} connections of one account, {a.rounds} joins each: "
          f"before {results[('base', 'modeB')]} / after {results[('new', 'modeB')]}")
    print(f"modeB, the same with the gate opened by the host: "
          f"before {results[('base', 'modeB')]} / after {results[('opened', 'modeB')]}")
    print(f"puzzle, the same with the pace rule turned off by the host: "
          f"before {results[('base', 'puzzle')]} / after {results[('unpaced', 'puzzle')]}")
    shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
