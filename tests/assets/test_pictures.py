#!/usr/bin/env python3
"""The shop's pen-pack pictures show as many pencils as the server's packs hold, and only the
coin pack given for a video wears the play badge."""

import json
import os
import sys
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tools", "assets"))

import pictures  # noqa: E402

PENCIL = 'class="pack-pencil"'
BADGE = 'class="play-badge"'


class PenPackPictures(unittest.TestCase):
    def test_each_shipped_pen_pack_picture_shows_the_pens_its_pack_sells(self):
        with open(os.path.join(ROOT, "devserver", "data", "catalog.json"), encoding="utf-8") as f:
            packs = [it for it in json.load(f)["items"] if it["type"] == 0]
        self.assertEqual(sorted(it["id"] for it in packs), list(range(100, 105)))
        for it in packs:
            with self.subTest(pack=it["id"]):
                path = os.path.join(ROOT, "assets", "pictures", "svg", "packs", f"{it['id']}_pens.svg")
                with open(path, encoding="utf-8") as f:
                    self.assertEqual(f.read().count(PENCIL), it["value"])
                with open(os.path.join(ROOT, "assets", "manifest.json"), encoding="utf-8") as f:
                    self.assertEqual(json.load(f)["sprites"][str(it["id"])],
                                     f"pictures/packs/{it['id']}_pens.png")

    def test_any_pack_size_is_drawn_with_that_many_pencils(self):
        for count in range(1, 31):
            with self.subTest(count=count):
                self.assertEqual(pictures.pen_pack(count).count(PENCIL), count)


class CoinPackPictures(unittest.TestCase):
    def test_only_the_video_coin_pack_picture_wears_the_play_badge(self):
        with open(os.path.join(ROOT, "devserver", "data", "catalog.json"), encoding="utf-8") as f:
            packs = [it for it in json.load(f)["items"] if it["type"] == 1]
        self.assertTrue(packs)
        for it in packs:
            with self.subTest(pack=it["id"]):
                path = os.path.join(ROOT, "assets", "pictures", "svg", "packs",
                                    f"{it['id']}_coins.svg")
                with open(path, encoding="utf-8") as f:
                    self.assertEqual(BADGE in f.read(), it["PurchaseType"] == 6)


if __name__ == "__main__":
    unittest.main(verbosity=1)
