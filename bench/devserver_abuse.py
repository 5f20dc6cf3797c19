#!/usr/bin/env python3
"""Abuse figures for the reference server, loopback only, bounded in count and time.

floods:      one connection sends "SendFeedback" and "ReportUser" as fast as it can; one
             address asks for new guest accounts as fast as it can.
connections: 21,000 connections from 127.0.0.1 that never sign in (three loader processes,
             each under its own descriptor limit), with the shipped caps and with the
             per-address cap off; a player from 127.0.0.2 then signs in.
kills:       players in classic matches, the server killed with SIGKILL mid-match again and
             again; after each restart, the entries still open and the pens given back.

Usage: devserver_abuse.py SERVER DATA [floods|connections|kills ...]
"""
import multiprocessing as mp
import os
import re
import select
import signal
import socket
import sqlite3
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import attack_lib  # noqa: E402

SERVER, DATA = sys.argv[1], sys.argv[2]
WHAT = sys.argv[3:] or ["floods", "connections", "kills"]


class Server:
    def __init__(self, db, *extra):
        self.log = tempfile.NamedTemporaryFile(prefix="abuse-", suffix=".log", delete=False).name
        self.proc, self.port = attack_lib.start(
            [SERVER, "--listen", "127.0.0.1:0", "--db", db, "--data", DATA, *extra], self.log,
            stdin=subprocess.DEVNULL,
            # A server of its own, as the hosting guide starts one: with a store key of its own.
            env=dict(os.environ, ESMFAMIL_STORE_KEY=os.environ.get(
                "ESMFAMIL_STORE_KEY", "abuse-bench-store-key-" + os.urandom(16).hex())))

    def cpu(self):
        f = open("/proc/%d/stat" % self.proc.pid).read().rsplit(")", 1)[1].split()
        return (int(f[11]) + int(f[12])) / os.sysconf("SC_CLK_TCK")

    def fds(self):
        return len(os.listdir("/proc/%d/fd" % self.proc.pid))

    def text(self):
        return attack_lib.read_log(self.log)

    def stop(self, sig=signal.SIGTERM):
        attack_lib.stop(self.proc, sig=sig)
        os.unlink(self.log)


def frames(sock, buf, timeout):
    """Messages (name, payload) read within `timeout`; None in the list when closed."""
    out, end = [], time.time() + timeout
    while time.time() < end and not out:
        r, _, _ = select.select([sock], [], [], max(0, end - time.time()))
        if not r:
            break
        data = sock.recv(65536)
        if not data:
            out.append(None)
            break
        got, buf = attack_lib.split_frames(buf + data)
        out += got
    return out, buf


def guest(device, address="127.0.0.1", port=0):
    s = attack_lib.connect(port, address)
    s.sendall(('SignIn:{"I":"%s","O":"abuse","T":"","P":"","G":true}<eof>' % device).encode())
    return s


def signed_in(s, timeout=3.0):
    buf, end = b"", time.time() + timeout
    while time.time() < end:
        msgs, buf = frames(s, buf, end - time.time())
        for m in msgs:
            if m is None:
                return False
            if m[0] == "SignIn":
                return m[1] != b"SignInError"
    return False


def floods():
    with tempfile.TemporaryDirectory() as d:
        db = d + "/flood.db"
        srv = Server(db)
        s = guest("flood-sender", port=srv.port)
        assert signed_in(s)
        seconds, sent = 10.0, 0
        report = b'ReportUser:{"ReportedUserId":2,"ChatId":1,"Message":"' + b"x" * 3900 + b'"}<eof>'
        feedback = b'SendFeedback:{"T":"' + b"y" * 3900 + b'","F":"menu"}<eof>'
        t0 = time.time()
        while time.time() - t0 < seconds:
            s.sendall((report + feedback) * 16)
            sent += 32
            frames(s, b"", 0)
        s.sendall(b"Ping:<eof>")
        buf = b""
        for _ in range(100):
            msgs, buf = frames(s, buf, 2)
            if not msgs or ("Pong", b"") in msgs:
                break
        s.close()
        srv.stop()
        c = sqlite3.connect(db)
        rows = c.execute("SELECT (SELECT COUNT(*) FROM feedback) + (SELECT COUNT(*) FROM reports)").fetchone()[0]
        size = os.path.getsize(db) + (os.path.getsize(db + "-wal") if os.path.exists(db + "-wal") else 0)
        print("feedback/report flood: %d sent in %.0f s from one connection; %d rows stored, "
              "database %.2f MB" % (sent, seconds, rows, size / 1e6))

        srv = Server(d + "/guests.db")
        made, refused, t0 = 0, 0, time.time()
        while time.time() - t0 < seconds:
            s = guest("flood-%d" % (made + refused), port=srv.port)
            if signed_in(s):
                made += 1
            else:
                refused += 1
            s.close()
        srv.stop()
        c = sqlite3.connect(d + "/guests.db")
        users = c.execute("SELECT COUNT(*) FROM users").fetchone()[0]
        print("guest flood: %d new-device sign-ins in %.0f s from 127.0.0.1; %d accounts made, "
              "%d refused" % (made + refused, seconds, users, refused))


def hold(port, count, seconds, q):
    """Opens `count` connections that never sign in; reports how many the server closed."""
    socks, failed, why = [], 0, {}
    for _ in range(count):
        s = socket.socket()
        s.setblocking(False)
        try:
            s.connect(("127.0.0.1", port))
        except BlockingIOError:
            pass
        except OSError as e:
            failed += 1
            why[e.strerror] = why.get(e.strerror, 0) + 1
            s.close()
            continue
        socks.append(s)
    end, closed, alive = time.time() + seconds, set(), len(socks)
    while time.time() < end and len(closed) < len(socks):
        r, _, _ = select.select(socks[:1000], [], [], 0.05) if socks else ([], [], [])
        # select handles at most FD_SETSIZE descriptors: poll the rest in slices.
        p = select.poll()
        for s in socks:
            if s.fileno() not in closed:
                p.register(s, select.POLLIN | select.POLLHUP | select.POLLERR)
        for fd, ev in p.poll(200):
            closed.add(fd)
    q.put((len(socks), failed, len(closed), why))
    for s in socks:
        s.close()


def connections():
    for label, extra in (("shipped caps", []), ("per-address cap off", ["--limit", "connectionsPerAddress=0"])):
        srv = Server(":memory:", *extra)
        base_fds = srv.fds()
        q = mp.Queue()
        loaders = [mp.Process(target=hold, args=(srv.port, 7000, 12, q)) for _ in range(3)]
        t0 = time.time()
        for p in loaders:
            p.start()
        time.sleep(3)
        held = srv.fds() - base_fds
        cpu0, w0 = srv.cpu(), time.time()
        time.sleep(2)
        busy = (srv.cpu() - cpu0) / (time.time() - w0)
        t1 = time.time()
        s = guest("other-host", address="127.0.0.2", port=srv.port)
        ok = signed_in(s, 8)
        took = time.time() - t1
        s.close()
        results = [q.get() for _ in loaders]
        for p in loaders:
            p.join()
        opened = sum(r[0] for r in results)
        refused = sum(r[1] for r in results)
        closed = sum(r[2] for r in results)
        why = {}
        for r in results:
            for k, v in r[3].items():
                why[k] = why.get(k, 0) + v
        after = srv.fds() - base_fds
        lines = srv.text()
        srv.stop()
        print("connections (%s): %d attempts from 127.0.0.1 (%d failed at connect: %s); "
              "server held %d descriptors for them after 3 s, CPU %.0f%% of a core over the next 2 s; "
              "%d of the loaders' connections closed by the server within 12 s; descriptors "
              "left %d; a player from 127.0.0.2 %s in %.2f s; 'backing off' logged %d times, "
              "'not signed in after' %d times" %
              (label, opened + refused, refused, why or "none", held, 100 * busy, closed, after,
               "signed in" if ok else "did NOT sign in", took,
               lines.count("backing off"), lines.count("not signed in after")))


def kills(rounds=14):
    with tempfile.TemporaryDirectory() as d:
        db = d + "/kills.db"
        refunded_total = open_total = 0
        for r in range(rounds):
            srv = Server(db, "--fast")
            text = srv.text()
            m = re.search(r"closed (\d+) match entries left open", text)
            refunded_total += int(m.group(1)) if m else 0
            players = [guest("killed-%d" % i, port=srv.port) for i in range(4)]
            for p in players:
                signed_in(p)
                p.sendall(b"JoinNostaloji:<eof>")
            time.sleep(3 + (r % 4))  # into the match: seated, pens paid, rounds running
            c = sqlite3.connect(db)
            open_now = c.execute("SELECT COUNT(*) FROM match_entries WHERE result IS NULL").fetchone()[0]
            c.close()
            open_total += open_now
            srv.stop(signal.SIGKILL)
            for p in players:
                p.close()
        srv = Server(db)
        text = srv.text()
        m = re.search(r"closed (\d+) match entries left open", text)
        refunded_total += int(m.group(1)) if m else 0
        srv.stop()
        c = sqlite3.connect(db)
        still = c.execute("SELECT COUNT(*) FROM match_entries WHERE result IS NULL").fetchone()[0]
        refund_rows = c.execute("SELECT COUNT(*), COALESCE(SUM(pen_delta),0) FROM ledger WHERE kind='matchRefund'").fetchone()
        paid = c.execute("SELECT COALESCE(-SUM(pen_delta),0) FROM ledger WHERE kind='matchEntry'").fetchone()[0]
        print("kills: %d kill -9s mid-match; %d entries open at the kills; after the restarts %d "
              "still open, %d refunds in the ledger giving back %d pens (entries paid %d pens)" %
              (rounds, open_total, still, refund_rows[0], refund_rows[1], paid))


for w in WHAT:
    globals()[w]()
