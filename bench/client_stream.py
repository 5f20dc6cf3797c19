#!/usr/bin/env python3
"""What a misbehaving server costs the client, loopback only, bounded in time.

steady:   after the start-up replies, the server streams "OnlineUsersCount" messages for
          20 s in pieces that never end on a terminator; counts the messages the client
          handled (each logs its payload; the pump hands over one message a frame).
endless:  the server sends bytes without any terminator (up to 1,000 MiB, 60 s at most);
          the client's peak resident memory and what it logged.
large:    one message just under the client's bound (1,000,000 bytes), then small ones
          for 5 s; the client's resident memory before and after.

Usage: client_stream.py CLIENT [steady|endless|large ...]
"""
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time

CLIENT = sys.argv[1]
WHAT = sys.argv[2:] or ["steady", "endless", "large"]

START = ('SignIn:{"result":"ok","nickName":"N","coin":300,"pen":6,"score":0,"wheelTime":"00:00:00",'
         '"guest":true,"nextPenTime":"00:00:00","chargePenTime":"00:20:00","currencies":{"list":[]},'
         '"signup":false}<eof>HintData:{"SMPC":1,"NMPC":1,"N32MPC":1,"SMA":true,"NMA":true,'
         '"N32MA":true,"NMDM":"x","N32MDM":"x","SMDM":"x","WFEUIM":10}<eof>GetCurrencies:{"list":[]}'
         '<eof>GetUserScores:{"S":{},"N":{}}<eof>').encode()


def status(pid, key):
    for line in open("/proc/%d/status" % pid):
        if line.startswith(key):
            return int(line.split()[1]) // 1024
    return -1


class Run:
    def __init__(self):
        self.listen = socket.socket()
        self.listen.bind(("127.0.0.1", 0))
        self.listen.listen(1)
        self.dir = tempfile.mkdtemp(prefix="client-stream-")
        self.proc = subprocess.Popen(
            [CLIENT, "--headless", "--server", "127.0.0.1:%d" % self.listen.getsockname()[1],
             "--data-dir", self.dir], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.listen.settimeout(20)
        self.conn, _ = self.listen.accept()
        got = b""
        while b"<eof>" not in got:
            got += self.conn.recv(4096)
        self.conn.sendall(START)
        time.sleep(3)  # the menu loads

    def log(self):
        return open(os.path.join(self.dir, "client.log"), errors="replace").read()

    def end(self):
        self.proc.terminate()
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        self.conn.close()
        self.listen.close()
        shutil.rmtree(self.dir)


def steady(seconds=20):
    r = Run()
    r.conn.setblocking(False)
    sent, tail, n = 0, b"", 0
    end = time.time() + seconds
    while time.time() < end:
        n += 1
        # One whole message and the first half of the next in every write.
        chunk = tail + b"OnlineUsersCount:count-%d<eof>OnlineUsers" % n
        tail = b"Count:count-%d<eof>" % (n + 1)
        n += 1
        try:
            r.conn.sendall(chunk)
            sent += 2
        except BlockingIOError:
            pass
        try:
            r.conn.recv(65536)  # what the client sends is not needed
        except BlockingIOError:
            pass
        time.sleep(0.01)
    time.sleep(1)
    handled = len(re.findall(r"count-\d+", r.log()))
    r.end()
    print("steady stream: %d complete messages sent over %d s, none ending a read; the client "
          "handled %d" % (sent, seconds, handled))


def endless(limit=1000 << 20, seconds=60):
    r = Run()
    before = status(r.proc.pid, "VmRSS:")
    junk = b"x" * (1 << 20)
    sent, t0 = 0, time.time()
    r.conn.settimeout(2)
    try:
        while sent < limit and time.time() - t0 < seconds and r.proc.poll() is None:
            r.conn.sendall(junk)
            sent += len(junk)
    except OSError:
        pass
    time.sleep(1)
    peak = status(r.proc.pid, "VmHWM:")
    after = status(r.proc.pid, "VmRSS:")
    line = [l for l in r.log().splitlines() if "without terminator" in l]
    r.end()
    print("endless message: %d MiB sent before the client stopped reading; client RSS %d MB "
          "before, peak %d MB, %d MB after; log: %s" %
          (sent >> 20, before, peak, after, line[0] if line else "(nothing)"))


def large(size=1_000_000):
    r = Run()
    before = status(r.proc.pid, "VmRSS:")
    r.conn.sendall(b"OnlineUsersCount:" + b"y" * (size - 17) + b"<eof>")
    end = time.time() + 5
    while time.time() < end:
        r.conn.sendall(b"OnlineUsersCount:small<eof>")
        time.sleep(0.05)
    peak = status(r.proc.pid, "VmHWM:")
    after = status(r.proc.pid, "VmRSS:")
    handled = r.log().count("small")
    r.end()
    print("large message: %d bytes then small ones; client RSS %d MB before, peak %d MB, "
          "%d MB after; %d small messages handled" % (size, before, peak, after, handled))


for w in WHAT:
    globals()[w]()
