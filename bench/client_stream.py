#!/usr/bin/env python3
"""What a misbehaving server costs the client, loopback only, bounded in time.

steady:   after the start-up replies, the server streams "OnlineUsersCount" messages for
          20 s in pieces that never end on a terminator; counts the messages the client
          handled (each logs its payload; the pump hands over one message a frame).
endless:  the server sends bytes without any terminator (up to 1,000 MiB, 60 s at most);
          the client's peak resident memory and what it logged.
large:    one message just under the client's bound (1,000,000 bytes), then small ones
          for 5 s; the client's resident memory before and after.

tiny:     "Zz:1<eof>" 100,000 times a write for 10 s (a flood of tiny messages the pump hands
          over one a frame); the client's peak resident memory and what it logged.
chat:     30, 1,000 and 10,000 "Chat" messages (distinct texts of about 120 characters) sent
          to the menu, then a marker; the client's resident memory once it handled them all.

Usage: client_stream.py CLIENT [--base BASE_CLIENT] [steady|endless|large|tiny|chat ...]
With --base, each scenario runs against BASE_CLIENT first, then CLIENT, in the same run.
"""
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time

import base64
import json

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import attack_lib  # noqa: E402

ARGS = sys.argv[1:]
BASE = None
if "--base" in ARGS:
    i = ARGS.index("--base")
    BASE = ARGS[i + 1]
    del ARGS[i:i + 2]
CLIENT = ARGS[0]
WHAT = ARGS[1:] or ["steady", "endless", "large"]
ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")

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
    # window: in a window on DISPLAY, driven through standard input.
    def __init__(self, client=None, window=False):
        client = client or CLIENT
        self.listen = socket.socket()
        self.listen.bind(("127.0.0.1", 0))
        self.listen.listen(1)
        self.dir = tempfile.mkdtemp(prefix="client-stream-")
        argv = [client, "--server", "127.0.0.1:%d" % self.listen.getsockname()[1],
                "--data-dir", self.dir, "--assets", ASSETS]
        argv += ["--drive", "-", "--size", "540x960"] if window else ["--headless"]
        self.proc = subprocess.Popen(argv, stdin=subprocess.PIPE if window else None,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.listen.settimeout(20)
        self.conn, _ = self.listen.accept()
        got = b""
        while b"<eof>" not in got:
            got += self.conn.recv(4096)
        self.conn.sendall(START)
        time.sleep(3)  # the menu loads

    def log(self):
        return open(os.path.join(self.dir, "client.log"), errors="replace").read()

    def drive(self, line):
        self.proc.stdin.write((line + "\n").encode())
        self.proc.stdin.flush()

    def end(self):
        attack_lib.stop(self.proc)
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


def peak_of_flood(client, seconds=10):
    r = Run(client)
    before = status(r.proc.pid, "VmRSS:")
    write = b"Zz:1<eof>" * 100000
    sent, t0 = 0, time.time()
    r.conn.settimeout(2)
    try:
        while time.time() - t0 < seconds and r.proc.poll() is None:
            r.conn.sendall(write)
            sent += len(write)
    except OSError:
        pass  # the client stopped reading or closed
    time.sleep(1)
    peak = status(r.proc.pid, "VmHWM:")
    line = [l for l in r.log().splitlines() if "waiting to be handled" in l]
    r.end()
    return sent, before, peak, line[0] if line else "(nothing)"


def tiny():
    for name, client in ([("before", BASE)] if BASE else []) + [("after", CLIENT)]:
        sent, before, peak, line = peak_of_flood(client)
        print("tiny flood (%s): %d MB sent in 10 s or until refused; client RSS %d MB before, "
              "peak %d MB; log: %s" % (name, sent >> 20, before, peak, line))


def chat_record(i):
    text = ("پیام شماره %d از یک گفتگوی طولانی، با چند کلمه تا متن به اندازه یک پیام واقعی "
            "برسد و خط بشکند %d" % (i, i))
    return ("Chat:" + json.dumps({
        "Id": 1000 + i % 50, "N": "بازیکن %d" % (i % 50), "C": "#3366cc",
        "M": base64.b64encode(text.encode()).decode(), "A": 0, "T": "2027-01-03T05:00:00",
        "IA": False, "CI": i, "F": 0}, ensure_ascii=False) + "<eof>").encode()


def resident_after_chat(client, count):
    # The chat tab open in a window, where every message view is drawn.
    r = Run(client, window=True)
    r.drive('tap "Canvas/Tab Bar/Tab 3"')
    time.sleep(1)
    r.conn.settimeout(30)
    batch = b"".join(chat_record(i) for i in range(count))
    r.conn.sendall(batch + b"OnlineUsersCount:chat-done-%d<eof>" % count)
    end = time.time() + 300
    done = ("chat-done-%d" % count)
    while time.time() < end and done not in r.log():
        try:
            r.conn.recv(65536)  # keep-alives the client sends meanwhile
        except OSError:
            pass
        time.sleep(0.2)
    handled = done in r.log()
    time.sleep(2)  # the last views' fades end
    rss = status(r.proc.pid, "VmRSS:")
    r.end()
    return rss if handled else -1


def private_display():
    n = 90
    while os.path.exists("/tmp/.X11-unix/X%d" % n) or os.path.exists("/tmp/.X%d-lock" % n):
        n += 1
    xvfb = subprocess.Popen(["Xvfb", ":%d" % n, "-screen", "0", "1080x1920x24", "-nolisten",
                             "tcp"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(50):
        if os.path.exists("/tmp/.X11-unix/X%d" % n):
            break
        time.sleep(0.1)
    os.environ["DISPLAY"] = ":%d" % n
    return xvfb


def chat():
    xvfb = private_display()
    try:
        chat_counts()
    finally:
        xvfb.terminate()
        xvfb.wait()


def chat_counts():
    for count in (30, 1000, 10000):
        row = []
        for name, client in ([("before", BASE)] if BASE else []) + [("after", CLIENT)]:
            row.append("%s %d MB" % (name, resident_after_chat(client, count)))
        print("chat log of %d messages at the menu: client RSS %s" % (count, ", ".join(row)))


for w in WHAT:
    globals()[w]()
