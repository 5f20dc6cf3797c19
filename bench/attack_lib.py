"""What the attack and abuse scripts in bench/ share: a server started on a free loopback port
and found in its log, the "name:payload<eof>" framing, and one loopback client connection.

A script imports it from its own folder (see the sys.path line at the top of each), so it runs
from any working directory.
"""
import argparse
import json
import os
import re
import signal
import socket
import subprocess
import sys
import tempfile
import time

EOF = b"<eof>"
LISTENING = r"listening on 127\.0\.0\.1:(\d+)"
DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "devserver", "data")


def arguments():
    """The options every attack script takes: the servers before and after, and their data."""
    ap = argparse.ArgumentParser()
    ap.add_argument("--base", required=True)
    ap.add_argument("--new", required=True)
    ap.add_argument("--data", default=DATA)
    return ap


def read_log(path):
    try:
        with open(path, errors="replace") as f:
            return f.read()
    except FileNotFoundError:
        return ""


def wait_for(path, pattern, proc=None, tries=500):
    """The number the first group of `pattern` takes once the log at `path` shows it; None when
    `proc` exits first or it does not show within about `tries` centiseconds."""
    for _ in range(tries):
        m = re.search(pattern, read_log(path))
        if m:
            return int(m.group(1))
        if proc is not None and proc.poll() is not None:
            return None
        time.sleep(0.01)
    return None


def start(argv, log, **popen):
    """Starts a server whose `argv` has it listen on 127.0.0.1:0 and write its log to `log` (its
    standard error, unless `popen` sends that elsewhere and `argv` names the file); returns the
    process and its port, or ends the script with the log when it never listens."""
    if "stderr" not in popen:
        popen["stderr"] = open(log, "w")
    proc = subprocess.Popen(argv, **popen)
    port = wait_for(log, LISTENING, proc)
    if port is None:
        stop(proc, sig=signal.SIGKILL)
        sys.exit("server did not start: " + read_log(log))
    return proc, port


def stop(proc, timeout=10, sig=signal.SIGTERM):
    """Signals `proc` and waits for it; kills it when it outlasts `timeout` seconds."""
    proc.send_signal(sig)
    try:
        proc.wait(timeout)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


_DATA = {}


def data_for(binary, data=DATA):
    """The data folder as `binary` can read it: limits an older server does not know are left
    out of a copy of settings.json, so a before and an after server run on the same rules."""
    key = (binary, os.path.abspath(data))
    if key in _DATA:
        return _DATA[key]
    doc = json.load(open(os.path.join(data, "settings.json")))
    unknown = [k for k in doc.get("limits", {}) if subprocess.run(
        [binary, "--limit", k + "=0", "--version"], capture_output=True).returncode != 0]
    if not unknown:
        _DATA[key] = data
        return data
    d = tempfile.mkdtemp(prefix="attack-data-")
    for f in os.listdir(data):
        if f != "settings.json":
            os.symlink(os.path.abspath(os.path.join(data, f)), os.path.join(d, f))
    for k in unknown:
        del doc["limits"][k]
    json.dump(doc, open(os.path.join(d, "settings.json"), "w"), ensure_ascii=False, indent=1)
    _DATA[key] = d
    return d


class ScratchServer:
    """A server on a scratch database in a temporary folder of its own, its log there."""

    def __init__(self, binary, data, prefix, env, extra=(), **popen):
        self.tmp = tempfile.mkdtemp(prefix=prefix)
        self.log = os.path.join(self.tmp, "server.log")
        self.proc, self.port = start(
            [binary, "--listen", "127.0.0.1:0", "--db", os.path.join(self.tmp, "s.db"), "--data",
             data_for(binary, data), *extra], self.log, env=env, **popen)

    def stop(self):
        stop(self.proc)


def frame(name, payload=""):
    return f"{name}:{payload}<eof>".encode()


def split_frame(buf):
    """The first whole message in `buf` as (name, payload bytes), or None, and the rest."""
    if EOF not in buf:
        return None, buf
    m, buf = buf.split(EOF, 1)
    name, _, payload = m.partition(b":")
    return (name.decode(errors="replace"), payload), buf


def split_frames(buf):
    """The whole messages at the front of `buf` as (name, payload bytes), and the rest."""
    out = []
    while True:
        m, buf = split_frame(buf)
        if m is None:
            return out, buf
        out.append(m)


def connect(port, source=None):
    """A socket to the server on 127.0.0.1:`port`, from the loopback address `source` if given."""
    s = socket.socket()
    if source:
        s.bind((source, 0))
    s.connect(("127.0.0.1", port))
    return s


def guest_sign_in(device, os_id=None):
    """The "SignIn" payload of a guest on `device`, as the desktop client sends it."""
    return json.dumps({"I": device, "O": os_id or "os-" + device, "T": "", "P": "", "G": True,
                       "H": "2.6c", "F": False, "GV": "2.6c"})


class Conn:
    """One client connection; messages are read as they are asked for."""

    def __init__(self, port, source=None):
        self.s = connect(port, source)
        self.buf = b""

    def send(self, name, payload=""):
        self.s.sendall(frame(name, payload))

    def recv(self, timeout):
        """What arrives within `timeout` seconds; None when nothing did or the server closed."""
        self.s.settimeout(timeout)
        try:
            return self.s.recv(65536) or None
        except socket.timeout:
            return None

    def messages(self, timeout):
        """Every message (name, payload text) that arrives until `timeout` seconds of quiet."""
        out = []
        while True:
            chunk = self.recv(timeout)
            if chunk is None:
                break
            got, self.buf = split_frames(self.buf + chunk)
            out += [(n, p.decode(errors="replace")) for n, p in got]
        return out

    def expect(self, name, timeout=5.0):
        """The payload of the next message called `name` (others are passed over), or None."""
        end = time.time() + timeout
        while time.time() < end:
            while True:
                m, self.buf = split_frame(self.buf)
                if m is None:
                    break
                if m[0] == name:
                    return m[1].decode(errors="replace")
            chunk = self.recv(max(0.01, end - time.time()))
            if chunk is None:
                break
            self.buf += chunk
        return None

    def close(self):
        self.s.close()
