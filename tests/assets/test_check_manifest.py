#!/usr/bin/env python3
"""The manifest checker must catch each kind of broken asset set, and pass the real one."""

import json
import os
import shutil
import sys
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tools", "assets"))

import check_manifest  # noqa: E402


def drop(section, key):
    def f(m, d):
        del m[section][key]
    return f


def set_(section, key, value):
    def f(m, d):
        m[section][key] = value
    return f


def write_file(rel, data):
    def f(m, d):
        with open(os.path.join(d, rel), "wb") as out:
            out.write(data)
    return f


def both(*fs):
    def f(m, d):
        for g in fs:
            g(m, d)
    return f


CASES = [
    # (what is broken, change to a copy of the real assets, expected message part)
    ("avatar id missing", drop("sprites", "17"), 'sprite "17" is missing'),
    ("cell picture missing", drop("sprites", "1003"), 'sprite "1003" is missing'),
    ("fallback missing", drop("sprites", "fallback"), 'sprite "fallback" is missing'),
    ("keyboard part missing", drop("sprites", "keyboard_31_key_down"),
     'sprite "keyboard_31_key_down" is missing'),
    ("key sound missing", drop("sounds", "KeyInputUp_32"), 'sound tag "KeyInputUp_32" is missing'),
    ("too few show-coin sounds for index 4",
     set_("sounds", "Show Coin", [f"sounds/show_coin_{k}.ogg" for k in range(4)]), "needs at least 5"),
    ("music loop missing", drop("music", "efahanab"), 'music tag "efahanab" is missing'),
    ("file absent", set_("sprites", "5", "pictures/avatars/none.png"), "does not exist"),
    ("path leaves assets", set_("sprites", "5", "../README.md"), "leaves the assets folder"),
    ("not a png", both(write_file("pictures/bad.png", b"<svg/>"), set_("sprites", "bad", "pictures/bad.png")),
     "is not a PNG file"),
    ("avatar of wrong size", set_("sprites", "3", "pictures/wheel/wheel_face.png"), "expected 256x256"),
    ("sound not audio", both(write_file("sounds/x.ogg", b"hello world!"),
                             set_("sounds", "Blob", ["sounds/x.ogg"])), "neither Ogg nor WAV"),
    ("left-over file", write_file("music/old.ogg", b"OggS0000"), "not referenced by the manifest"),
]


class CheckManifest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp()
        cls.base = os.path.join(cls.tmp, "base")
        shutil.copytree(os.path.join(ROOT, "assets"), cls.base,
                        ignore=shutil.ignore_patterns("svg", "fonts"))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp)

    def copy(self, name):
        d = os.path.join(self.tmp, name.replace(" ", "_"))
        shutil.copytree(self.base, d)
        return d

    def test_real_assets_pass(self):
        self.assertEqual(check_manifest.check(os.path.join(ROOT, "assets")), [])

    def test_each_fault_is_reported(self):
        for what, change, expected in CASES:
            with self.subTest(what):
                d = self.copy(what)
                path = os.path.join(d, "manifest.json")
                with open(path, encoding="utf-8") as f:
                    m = json.load(f)
                change(m, d)
                with open(path, "w", encoding="utf-8") as f:
                    json.dump(m, f)
                errors = check_manifest.check(d)
                self.assertTrue(any(expected in e for e in errors), f"{what}: got {errors}")

    def test_unreadable_manifest_is_reported(self):
        d = self.copy("unreadable")
        with open(os.path.join(d, "manifest.json"), "w") as f:
            f.write("{not json")
        errors = check_manifest.check(d)
        self.assertEqual(len(errors), 1)
        self.assertIn("cannot read", errors[0])


if __name__ == "__main__":
    unittest.main(verbosity=1)
