#!/usr/bin/env python3
"""Text that lies to other players, and a chat ban evaded with a new guest on the same device.

Starts each server the way the hosting guide does (its own store key in ESMFAMIL_STORE_KEY, no
--dev, normal timers, a scratch database; --admin so that the script can name a moderator and
lift a ban on the console). Then, against both servers in the same run:
  chat:      lying messages (reordering controls, hidden tags, private use, nothing visible,
             marks without a base, stacked marks, blank lines, ...), each from a fresh guest
             (three per guest, within the chat's burst), counted as they reach a reader;
  nicknames: the same kinds of lying names as "EditNickName", each from a fresh guest;
  honest:    Persian with ZWNJ, digits, punctuation and emoji, which must still pass;
  ban:       a moderator bans a player; the player signs in as a new guest on the same device
             (one identifier changed) and chats; `unban` on the console, then chats again.
Guests come from different loopback addresses, so the per-address guest quota does not mix in.

usage: bench/attack_text.py --base /work/baseline/devserver --new build/devserver/devserver
                            [--data devserver/data]
"""
import base64
import json
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import attack_lib  # noqa: E402

STORE_KEY = "attack-bench-text-store-key-of-this-host-0123456789"

# (kind, text); every text is 2 to 20 characters, so a nickname is judged by its characters.
LIES = [
    ("right-to-left override", "gpj.\u202eexe"),
    ("left-to-right override", "\u202dسلام\u202c"),
    ("embedding", "\u202aab\u202b\u202c"),
    ("right-to-left isolate", "\u2067abc\u2069"),
    ("first-strong isolate", "a\u2068b\u2069"),
    ("Arabic letter mark", "ab\u061ccd"),
    ("line separator", "ab\u2028cd"),
    ("escape sequence", "ab\x1b[2Jcd"),
    ("carriage return", "ab\rcd"),
    ("C1 control", "ab\x85cd"),
    ("deprecated format control", "ab\u206acd"),
    ("interlinear annotation", "a\ufff9b\ufffac\ufffb"),
    ("tag characters only", "\U000e0068\U000e0069\U000e0021"),
    ("tags after a letter", "hi\U000e0061\U000e0062\U000e007f"),
    ("private use", "ab\ue000cd"),
    ("private use plane", "ab\U000f0000"),
    ("noncharacter", "ab\ufdd0"),
    ("zero-width spaces", "\u200b\u200b\u200b"),
    ("zero-width joiners", "\u200c\u200d\u200c"),
    ("no-break spaces", "\u00a0\u3000\u202f"),
    ("Hangul filler", "\u3164\u3164"),
    ("Hangul jamo fillers", "\u115f\u1160"),
    ("halfwidth Hangul filler", "\uffa0\uffa0"),
    ("Braille blank", "\u2800\u2800\u2800"),
    ("byte order marks", "\ufeff\ufeff"),
    ("word joiners", "\u2060\u2061\u2062"),
    ("soft hyphens", "\u00ad\u00ad"),
    ("combining marks only", "\u0301\u0308\u0327"),
    ("harakat only", "\u064e\u064f\u0650"),
    ("variation selectors only", "\ufe0f\ufe0f"),
    ("leading mark", "\u0301abc"),
    ("mark after a space", "ab \u0301"),
    ("enclosing marks only", "\u20dd\u20de\u0489"),
    ("zalgo", "ab\u0336\u0337\u0338\u0334\u0335"),
    ("stacked harakat", "سل\u064e\u064e\u0651\u0652\u064b"),
    ("blank lines (chat)", "ab\n\n\n\ncd"),
]
HONEST = [
    "می‌خواهم بازی کنم",
    "علی‌رضا",
    "بازیکن ۱۲۳",
    "Player_2027",
    "خوبی؟ «بله»، (آره)!",
    "مُحَمَّد",
    "\U0001f44d\U0001f3fd\u2764\ufe0f",
    "\U0001f468\u200d\U0001f469\u200d\U0001f467",
    "\U0001f1ee\U0001f1f7 ایران",
]


class Server(attack_lib.ScratchServer):
    def __init__(self, binary, data):
        super().__init__(binary, data, "attack-text-",
                         dict(os.environ, ESMFAMIL_STORE_KEY=STORE_KEY), ["--admin"],
                         stdout=subprocess.PIPE, stdin=subprocess.PIPE)
        self.address = 10

    def admin(self, line):
        self.proc.stdin.write((line + "\n").encode())
        self.proc.stdin.flush()
        while True:
            got = self.proc.stdout.readline().decode(errors="replace")
            if not got or got.startswith("ok") or got.startswith("error:"):
                return got.strip()

    def conn(self, device):
        """A guest signed in from its own loopback address."""
        self.address += 1
        c = Conn(self.port, "127.0.%d.%d" % (self.address // 250, self.address % 250 + 2))
        c.sign_in(device, "os-" + device)
        return c

    def stop(self):
        self.proc.stdin.close()
        super().stop()


class Conn(attack_lib.Conn):
    def __init__(self, port, source):
        super().__init__(port, source)
        self.user = 0

    def sign_in(self, imei, os_imei):
        self.send("SignIn", attack_lib.guest_sign_in(imei, os_imei))
        if self.expect("SignIn") is None:
            sys.exit("sign-in failed")
        self.user = int(self.expect("UpdateUserId"))
        self.expect("LeaderBoardReward")

    def chat(self, text):
        self.send("Chat", base64.b64encode(text.encode()).decode())


def relayed_at(reader, texts):
    """How many of `texts` reached the reader as chat messages."""
    got = []
    for name, payload in reader.messages(0.5):
        if name == "Chat":
            got.append(base64.b64decode(json.loads(payload)["M"]).decode(errors="replace"))
    return sum(1 for t in texts if t in got)


def chat_attack(srv, reader, texts):
    for i in range(0, len(texts), 3):  # three per sender: the chat's burst
        sender = srv.conn("chat-sender-%d-%d" % (srv.address, i))
        for t in texts[i:i + 3]:
            sender.chat(t)
        sender.messages(0.3)  # read before closing: an unread close resets the connection
        sender.s.close()
    return relayed_at(reader, texts)


def nick_attack(srv, texts):
    accepted = 0
    for t in texts:
        c = srv.conn("nick-%d" % srv.address)
        c.send("EditNickName", t)
        for name, payload in c.messages(0.3):
            accepted += name == "EditNickName" and payload == "Ok"
        c.s.close()
    return accepted


def ban_attack(srv, reader):
    mod = srv.conn("moderator")
    srv.admin("mod %d" % mod.user)
    player = srv.conn("banned-device")
    mod.send("BanAdminFromGame", str(player.user))
    mod.expect("PopupMessage")
    again = Conn(srv.port, "127.0.9.9")
    again.sign_in("banned-device", "a-new-os-id")
    new_account = again.user != player.user
    again.chat("باز هم من")
    evaded = relayed_at(reader, ["باز هم من"])
    srv.admin("unban %d" % player.user)
    time.sleep(0.1)
    again.chat("بعد از رفع محرومیت")
    after_unban = relayed_at(reader, ["بعد از رفع محرومیت"])
    return new_account, evaded, after_unban


def run(binary, data):
    srv = Server(binary, data)
    try:
        reader = srv.conn("reader")
        lies = [t for _, t in LIES]
        nick_lies = [t for k, t in LIES if "(chat)" not in k]
        r = {
            "chat": chat_attack(srv, reader, lies),
            "nick": nick_attack(srv, nick_lies),
            "honest_chat": chat_attack(srv, reader, HONEST),
            "honest_nick": nick_attack(srv, HONEST),
        }
        r["ban"] = ban_attack(srv, reader)
        return r
    finally:
        srv.stop()


def main():
    ap = attack_lib.arguments()
    a = ap.parse_args()
    base, new = run(a.base, a.data), run(a.new, a.data)
    n_chat, n_nick = len(LIES), len([k for k, _ in LIES if "(chat)" not in k])
    print(f"lying chat messages relayed:    before {base['chat']}/{n_chat}, "
          f"after {new['chat']}/{n_chat}")
    print(f"lying nicknames accepted:       before {base['nick']}/{n_nick}, "
          f"after {new['nick']}/{n_nick}")
    print(f"honest chat messages relayed:   before {base['honest_chat']}/{len(HONEST)}, "
          f"after {new['honest_chat']}/{len(HONEST)}")
    print(f"honest nicknames accepted:      before {base['honest_nick']}/{len(HONEST)}, "
          f"after {new['honest_nick']}/{len(HONEST)}")
    for label, r in (("before", base["ban"]), ("after", new["ban"])):
        made, evaded, unbanned = r
        print(f"ban evaded by a new guest on the banned device ({label}): new account "
              f"{'yes' if made else 'no'}, its chat relayed {evaded}/1, after unban {unbanned}/1")


if __name__ == "__main__":
    main()
