#!/usr/bin/env python3
"""Exactly-once store purchases, end to end.

Starts the reference server (development mode, a scratch database), a proxy that drops
the first 1 to 3 "IsPurchaseSucceed" verdicts of every order, and the headless client
behind it. The client buys coin packs in the desktop store dialog, and is killed with
SIGKILL at random points (before the dialog, right after "pay", or a moment later) and
started again, until the store has N paid orders. Then the client runs until nothing is
left to report, and the server's database says whether every paid order was credited
exactly once and the coins match.

usage: bench/store_exactly_once.py [--purchases 50] [--seed 1] [--build build]
"""
import argparse
import os
import random
import re
import select
import socket
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time

PACK, PACK_COINS = "coin_pack_1", 500


class Proxy(threading.Thread):
    """One client connection at a time to the server; verdicts are dropped per order."""

    def __init__(self, server_port, rng):
        super().__init__(daemon=True)
        self.server_port = server_port
        self.rng = rng
        self.to_drop = {}  # order id -> verdicts still to drop
        self.dropped = 0
        self.lock = threading.Lock()
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(4)
        self.port = self.listener.getsockname()[1]
        self.stop = False

    def run(self):
        while not self.stop:
            r, _, _ = select.select([self.listener], [], [], 0.2)
            if not r:
                continue
            client, _ = self.listener.accept()
            server = socket.create_connection(("127.0.0.1", self.server_port))
            threading.Thread(target=self.pump, args=(client, server), daemon=True).start()

    def pump(self, client, server):
        sent = []  # order ids of this connection's reports, in order
        up, down = b"", b""
        try:
            while True:
                r, _, _ = select.select([client, server], [], [], 1)
                for s in r:
                    data = s.recv(65536)
                    if not data:
                        raise EOFError
                    if s is client:
                        up += data
                        while b"<eof>" in up:
                            m, up = up.split(b"<eof>", 1)
                            if m.startswith(b"PurchaseIAP:"):
                                order = re.search(rb'"O":"([^"]*)"', m)
                                oid = order.group(1).decode() if order else ""
                                sent.append(oid)
                                with self.lock:
                                    self.to_drop.setdefault(oid, self.rng.randint(1, 3))
                            server.sendall(m + b"<eof>")
                    else:
                        down += data
                        while b"<eof>" in down:
                            m, down = down.split(b"<eof>", 1)
                            if m.startswith(b"IsPurchaseSucceed:") and sent:
                                oid = sent.pop(0)
                                with self.lock:
                                    if self.to_drop.get(oid, 0) > 0:
                                        self.to_drop[oid] -= 1
                                        self.dropped += 1
                                        continue
                            client.sendall(m + b"<eof>")
        except (EOFError, OSError):
            pass
        finally:
            client.close()
            server.close()


class Client:
    def __init__(self, build, port, data_dir):
        self.p = subprocess.Popen(
            [f"{build}/client", "--headless", "--server", f"127.0.0.1:{port}", "--data-dir",
             data_dir, "--device-id", "exactly-once", "--drive", "-"],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.buf = b""

    def send(self, line):
        self.p.stdin.write((line + "\n").encode())
        self.p.stdin.flush()

    def ask(self, line, timeout=60):
        self.send(line)
        end = time.time() + timeout
        answer = []
        while time.time() < end:
            while b"\n" in self.buf:
                got, self.buf = self.buf.split(b"\n", 1)
                got = got.decode(errors="replace")
                if got == "ok":
                    return "\n".join(answer)
                if got.startswith("error:"):
                    return "\n".join(answer + [got])
                answer.append(got)
            r, _, _ = select.select([self.p.stdout], [], [], 0.2)
            if r:
                chunk = os.read(self.p.stdout.fileno(), 65536)
                if not chunk:
                    break
                self.buf += chunk
        return "error: no answer"

    def kill(self):
        self.p.kill()
        self.p.wait()


def paid(db):
    return db.execute(
        "SELECT COUNT(*) FROM desk_orders WHERE state IN ('paid', 'consumed')").fetchone()[0]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--purchases", type=int, default=50)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--build", default="build")
    a = ap.parse_args()
    rng = random.Random(a.seed)
    tmp = tempfile.mkdtemp(prefix="exactly-once-")
    dbfile = os.path.join(tmp, "server.db")
    server = subprocess.Popen(
        [f"{a.build}/devserver/devserver", "--listen", "127.0.0.1:0", "--db", dbfile, "--data",
         "devserver/data", "--dev"], stderr=subprocess.PIPE, stdout=subprocess.DEVNULL)
    port = None
    for line in server.stderr:
        m = re.search(rb"listening on 127\.0\.0\.1:(\d+)", line)
        if m:
            port = int(m.group(1))
            break
    threading.Thread(target=lambda: [None for _ in server.stderr], daemon=True).start()
    proxy = Proxy(port, rng)
    proxy.start()
    data_dir = os.path.join(tmp, "client")
    db = sqlite3.connect(dbfile)
    kills, started = 0, time.time()

    def fresh():
        c = Client(a.build, proxy.port, data_dir)
        if c.ask("until Canvas/Tabs 60").startswith("error"):
            sys.exit("the client did not reach the menu")
        c.ask("wait 2.5")  # the queue replays and the store's paid orders are picked up
        return c

    client = fresh()
    coins_before = db.execute("SELECT coin FROM users").fetchone()[0]
    attempts = 0
    while paid(db) < a.purchases and attempts < a.purchases * 4:
        attempts += 1
        kill_at = rng.choice([None, None, None, "before dialog", "after pay", "a moment later"])
        client.ask(f"call @IAP Purchase {PACK}")
        if kill_at == "before dialog":
            time.sleep(rng.uniform(0, 0.3))
        else:
            if client.ask('until "Desktop Services/Store Dialog" 20').startswith("error"):
                client.ask("wait 1")
                continue
            pay = 'tap "Desktop Services/Store Dialog/Card/Pay"'
            if kill_at == "after pay":
                client.send(pay)
                time.sleep(rng.uniform(0, 0.05))
            elif kill_at == "a moment later":
                client.send(pay)
                time.sleep(rng.uniform(0.05, 2))
            else:
                client.ask(pay)
                client.ask("wait 0.3")
        if kill_at:
            client.kill()
            kills += 1
            client = fresh()
    bought = paid(db)
    # Let the client report what is left, restarting it once more on the way.
    client.kill()
    client = fresh()
    deadline = time.time() + 180
    while time.time() < deadline:
        missing = db.execute(
            "SELECT COUNT(*) FROM desk_orders d WHERE state IN ('paid', 'consumed') AND NOT "
            "EXISTS (SELECT 1 FROM iap_orders i WHERE i.order_id = d.order_id)").fetchone()[0]
        if missing == 0:
            break
        client.ask("wait 1")
    client.ask("wait 12")  # a last retry round: verdicts for what is still queued
    client.kill()
    credited = db.execute("SELECT COUNT(*) FROM iap_orders").fetchone()[0]
    ledger = db.execute("SELECT COUNT(*), COALESCE(SUM(coin_delta), 0) FROM ledger WHERE "
                        "kind = 'iap'").fetchone()
    coins_after = db.execute("SELECT coin FROM users").fetchone()[0]
    foreign = db.execute("SELECT COUNT(*) FROM iap_orders i WHERE NOT EXISTS (SELECT 1 FROM "
                         "desk_orders d WHERE d.order_id = i.order_id)").fetchone()[0]
    server.terminate()
    server.wait()
    proxy.stop = True
    ok = (credited == bought and ledger[0] == bought and ledger[1] == bought * PACK_COINS and
          coins_after - coins_before == bought * PACK_COINS and missing == 0 and foreign == 0)
    print(f"store purchases paid: {bought} (attempts {attempts}, client killed {kills} times)")
    print(f"verdicts dropped by the proxy: {proxy.dropped}")
    print(f"orders credited: {credited}; ledger rows: {ledger[0]}, coins {ledger[1]}")
    print(f"balance change: {coins_after - coins_before} (expected {bought * PACK_COINS})")
    print(f"paid but not credited: {missing}; credited without a paid order: {foreign}")
    print(f"time: {time.time() - started:.0f} s")
    print("exactly once: " + ("yes" if ok else "NO"))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
