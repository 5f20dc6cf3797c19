#!/usr/bin/env python3
"""Coins a player takes from the fortune wheel by naming the best sector himself.

Starts each server the way the hosting guide does (its own store key in ESMFAMIL_STORE_KEY,
no --dev, normal timers, shipped limits, a scratch database). N fresh guest accounts each
sign in and send "UseWheel:5" (sector 5 is the 100-coin sector of the shipped table); the
accounts come from several loopback addresses (127.0.0.10 and up, four each) so that the
shipped cap on new guests per address does not decide the figure. Then one account asks
"UseWheel:5" ten more times. Prints, for the baseline and the new server: coins and pens
per spin, how many spins paid sector 5's 100 coins, and the extra spins of the repeats.

A wall clock step cannot be made for a running process here (it needs the host's clock);
the clock-step attack on the wheel is a test (devserver/tests/AttackClockTest.cpp).

usage: bench/attack_wheel.py --base /work/baseline/devserver --new build/devserver/devserver
                             [--data devserver/data] [--accounts 200]
"""
import json
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import attack_lib  # noqa: E402

STORE_KEY = "attack-wheel-store-key-of-this-host-0123456789"


def Server(binary, data):
    return attack_lib.ScratchServer(binary, data, "attack-wheel-",
                                    dict(os.environ, ESMFAMIL_STORE_KEY=STORE_KEY),
                                    stdin=subprocess.DEVNULL)


class Conn(attack_lib.Conn):
    def sign_in(self, device):
        self.send("SignIn", attack_lib.guest_sign_in(device))
        answer = self.expect("SignIn")
        if not answer or not answer.startswith("{"):
            return None
        self.expect("LeaderBoardReward")
        return json.loads(answer)

    def spin(self):
        """The "UseWheel" answer and the balances after it (None when none came)."""
        self.send("UseWheel", "5")
        answer = self.expect("UseWheel")
        if answer is None or answer == "NotAvailable":
            return answer, None
        values = self.expect("UpdateValues")
        return answer, json.loads(values) if values else None


def attack(port, accounts):
    coins = pens = paid = hundred = refused = 0
    answers = {}
    for i in range(accounts):
        c = Conn(port, f"127.0.0.{10 + i // 4}")
        user = c.sign_in(f"wheel-{i}")
        if not user:
            refused += 1
            c.close()
            continue
        answer, values = c.spin()
        answers[answer] = answers.get(answer, 0) + 1
        if values:
            paid += 1
            gained = values["coin"] - user["coin"]
            coins += gained
            pens += values["pen"] - user["pen"]
            hundred += gained == 100
        c.close()
    # One account asks again and again.
    c = Conn(port, "127.0.0.9")
    c.sign_in("wheel-repeat")
    c.spin()
    extra = sum(1 for _ in range(10) if c.spin()[1] is not None)
    c.close()
    return {"paid": paid, "coins": coins, "pens": pens, "hundred": hundred, "extra": extra,
            "refused": refused, "answers": answers}


def main():
    ap = attack_lib.arguments()
    ap.add_argument("--accounts", type=int, default=200)
    a = ap.parse_args()

    def run(binary):
        s = Server(binary, a.data)
        try:
            return attack(s.port, a.accounts)
        finally:
            s.stop()

    base, new = run(a.base), run(a.new)

    def line(r):
        n = max(1, r["paid"])
        return (f"{r['coins'] / n:.2f} coins and {r['pens'] / n:.2f} pens a spin, "
                f"{r['hundred']}/{r['paid']} spins paid 100 coins")

    print(f"\"UseWheel:5\" on {a.accounts} fresh accounts: before {line(base)} / after {line(new)}")
    print(f"sectors the new server named: "
          f"{dict(sorted((k, v) for k, v in new['answers'].items()))}; "
          f"sign-ins refused before/after {base['refused']}/{new['refused']}")
    print(f"\"UseWheel:5\" 10 more times on a spun account: extra spins paid before "
          f"{base['extra']} / after {new['extra']}")


if __name__ == "__main__":
    main()
