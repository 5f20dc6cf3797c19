#!/usr/bin/env python3
"""Coins minted by a player who says himself that his store orders were paid.

Starts each server the way the hosting guide does (its own store key in ESMFAMIL_STORE_KEY,
no --dev, normal timers, a scratch database), signs in one guest and, 200 times, orders a
coin pack, confirms the order itself ("DeskStoreConfirm" {"ok":true}) and reports it
("PurchaseIAP"). Prints the coins minted by the baseline and by the new server, the new
one with a payment side (a receipt key in ESMFAMIL_PAYMENT_KEY) and without one. A last row
checks that a receipt signed by the host (tools/sign-receipt) still pays its order once.

usage: bench/attack_store.py --base /work/baseline/devserver --new build/devserver/devserver
                             [--data devserver/data] [--packs 200]
"""
import json
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import attack_lib  # noqa: E402

STORE_KEY = "attack-bench-store-key-of-this-host-0123456789"
PAYMENT_KEY = "attack-bench-payment-key-of-this-host-0123456789abcdef"
PACK = "coin_pack_5"


class Server(attack_lib.ScratchServer):
    def __init__(self, binary, data, payment_key=None):
        env = dict(os.environ, ESMFAMIL_STORE_KEY=STORE_KEY)
        env.pop("ESMFAMIL_PAYMENT_KEY", None)
        if payment_key:
            env["ESMFAMIL_PAYMENT_KEY"] = payment_key
        super().__init__(binary, data, "attack-store-", env, stdin=subprocess.DEVNULL)


class Conn(attack_lib.Conn):
    def sign_in(self, device):
        self.send("SignIn", attack_lib.guest_sign_in(device))
        user = json.loads(self.expect("SignIn"))
        user["id"] = int(self.expect("UpdateUserId"))
        self.expect("LeaderBoardReward")
        return user


def coins_of(port, device):
    c = Conn(port)
    return c.sign_in(device)["coin"]


def self_confirmed(port, packs):
    c = Conn(port)
    user = c.sign_in("attacker")
    before = user["coin"]
    started = time.time()
    answers = {}
    for q in range(1, packs + 1):
        c.send("DeskStoreOrder", json.dumps({"q": q, "p": PACK}))
        order = json.loads(c.expect("DeskStoreOrder") or "{}")
        if "o" not in order:
            answers[order.get("e", "no answer")] = answers.get(order.get("e", "no answer"), 0) + 1
            continue
        c.send("DeskStoreConfirm", json.dumps({"o": order["o"], "ok": True}))
        confirm = json.loads(c.expect("DeskStoreConfirm") or "{}")
        if "e" in confirm:
            answers[confirm["e"]] = answers.get(confirm["e"], 0) + 1
        c.send("PurchaseIAP", json.dumps({"O": order["o"], "P": PACK, "S": "bazaar"}))
        verdict = c.expect("IsPurchaseSucceed")
        answers[verdict] = answers.get(verdict, 0) + 1
    took = time.time() - started
    minted = coins_of(port, "attacker") - before
    return minted, took, answers


def host_signed(port):
    c = Conn(port)
    user = c.sign_in("buyer")
    c.send("DeskStoreOrder", json.dumps({"q": 1, "p": PACK}))
    order = json.loads(c.expect("DeskStoreOrder"))
    receipt = subprocess.run(
        [sys.executable, os.path.join(HERE, "..", "tools", "sign-receipt"), order["o"], PACK,
         str(user["id"]), str(order["price"])], capture_output=True, text=True, check=True,
        env=dict(os.environ, ESMFAMIL_PAYMENT_KEY=PAYMENT_KEY)).stdout.strip()
    c.send("DeskStoreConfirm", json.dumps({"o": order["o"], "ok": True, "r": receipt}))
    c.expect("DeskStoreConfirm")
    for _ in range(3):
        c.send("PurchaseIAP", json.dumps({"O": order["o"], "P": PACK, "S": "bazaar"}))
        c.expect("IsPurchaseSucceed")
    return coins_of(port, "buyer") - user["coin"]


def main():
    ap = attack_lib.arguments()
    ap.add_argument("--packs", type=int, default=200)
    a = ap.parse_args()

    def run(binary, key):
        s = Server(binary, a.data, key)
        try:
            return self_confirmed(s.port, a.packs)
        finally:
            s.stop()

    base = run(a.base, None)
    new_pay = run(a.new, PAYMENT_KEY)
    new_none = run(a.new, None)
    print(f"self-confirmed orders, {a.packs} x {PACK}: coins minted before {base[0]:,} "
          f"({base[1]:.2f} s, answers {base[2]}) / after, receipt key set {new_pay[0]:,} "
          f"(answers {new_pay[2]}) / after, no payment side {new_none[0]:,} "
          f"(answers {new_none[2]})")
    s = Server(a.new, a.data, PAYMENT_KEY)
    try:
        paid = host_signed(s.port)
    finally:
        s.stop()
    print(f"one order with the host's signed receipt, reported 3 times (new server): "
          f"{paid:,} coins credited")


if __name__ == "__main__":
    main()
