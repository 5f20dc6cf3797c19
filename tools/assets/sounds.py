"""The sound bank: effects and music loops, synthesized with sox and mixed here.

sox renders each note (an instrument is a list of sox synth and effect arguments); this file
places the notes on a time line, and sox encodes the mix as Ogg Vorbis. Music loops are mixed
on a circular time line (a note's tail wraps to the start) and get their reverb from three
copies in a row, of which the middle one is kept, so every loop repeats without a seam.
sox runs with -R (repeatable), so the same script gives the same bytes.
"""

import array
import math
import os
import shutil
import subprocess
import sys

RATE = 44100
NOTE_INDEX = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def freq(name):
    """'A4' -> 440.0; accepts sharps ('C#5') and flats ('Bb4')."""
    letter, rest = name[0], name[1:]
    semis = NOTE_INDEX[letter]
    while rest and rest[0] in "#b":
        semis += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    midi = (int(rest) + 1) * 12 + semis
    return round(440.0 * 2 ** ((midi - 69) / 12), 2)


def f2(v):
    return f"{v:.4f}".rstrip("0").rstrip(".")


_cache = {}


def render(args):
    """Runs `sox -n` with the given synth/effect arguments; returns mono samples in [-1, 1]."""
    key = tuple(str(a) for a in args)
    if key not in _cache:
        cmd = ["sox", "-R", "-n", "-r", str(RATE), "-c", "1", "-b", "16", "-e", "signed",
               "-t", "raw", "-"] + list(key)
        raw = subprocess.run(cmd, check=True, capture_output=True).stdout
        a = array.array("h")
        a.frombytes(raw[: len(raw) // 2 * 2])
        if sys.byteorder != "little":
            a.byteswap()
        _cache[key] = [s / 32768.0 for s in a]
    return _cache[key]


# --- instruments: f is the frequency in Hz, d the length in seconds --------------------------

def pluck(f, d):
    d = max(d, 0.25)
    return ["synth", f2(d), "pluck", f2(f), "lowpass", "4500", "fade", "0.002", f2(d), f2(d * 0.5)]


def santur(f, d):
    d = max(d, 0.35)
    return ["synth", f2(d), "pluck", f2(f), "pluck", f2(f * 1.004), "remix", "-", "highpass", "180",
            "equalizer", "3000", "1q", "4", "fade", "0.001", f2(d), f2(d * 0.7)]


def bell(f, d):
    d = max(d, 0.5)
    return ["synth", f2(d), "sine", f2(f), "sine", f2(f * 2.0), "sine", f2(f * 3.01), "remix", "1v0.6,2v0.25,3v0.15",
            "fade", "l", "0.003", f2(d), f2(d)]


def marimba(f, d):
    d = max(d, 0.3)
    return ["synth", f2(d), "sine", f2(f), "sine", f2(f * 4.0), "remix", "1v0.8,2v0.2",
            "fade", "l", "0.002", f2(d), f2(d)]


def bass(f, d):
    return ["synth", f2(d), "triangle", f2(f), "lowpass", "700", "fade", "0.006", f2(d), f2(min(d * 0.5, 0.2))]


def pad(f, d):
    return ["synth", f2(d), "sine", f2(f), "sine", f2(f * 1.006), "triangle", f2(f * 2.0), "remix",
            "1v0.45,2v0.4,3v0.15", "lowpass", "1500", "fade", "h", f2(d * 0.3), f2(d), f2(d * 0.4)]


def lead(f, d):
    return ["synth", f2(d), "square", f2(f), "lowpass", "2600", "fade", "0.004", f2(d), f2(min(d * 0.6, 0.12))]


def saw(f, d):
    return ["synth", f2(d), "sawtooth", f2(f), "lowpass", "1400", "fade", "0.02", f2(d), f2(min(d * 0.5, 0.3))]


KICK = ["synth", "0.2", "sine", "150:45", "fade", "0", "0.2", "0.16"]
SNARE = ["synth", "0.16", "whitenoise", "sine", "190", "remix", "1v0.7,2v0.3", "highpass", "700",
         "lowpass", "6000", "fade", "0", "0.16", "0.15"]
HAT = ["synth", "0.05", "whitenoise", "highpass", "7000", "fade", "0", "0.05", "0.045"]
SHAKER = ["synth", "0.08", "pinknoise", "highpass", "5000", "fade", "h", "0.03", "0.08", "0.05"]
DUM = ["synth", "0.3", "sine", "120:62", "brownnoise", "remix", "1v0.9,2v0.1", "lowpass", "900",
       "fade", "0", "0.3", "0.26"]
TAK = ["synth", "0.09", "whitenoise", "sine", "620", "remix", "1v0.6,2v0.4", "bandpass", "2500", "1.2q",
       "fade", "0", "0.09", "0.085"]
TICK = ["synth", "0.05", "sine", "2200", "whitenoise", "remix", "1v0.7,2v0.3", "highpass", "1200",
        "fade", "l", "0", "0.05", "0.05"]


# --- mixing ---------------------------------------------------------------------------------

class Track:
    def __init__(self, seconds, loop):
        self.n = int(round(seconds * RATE))
        self.loop = loop
        self.buf = array.array("d", bytes(8 * self.n))

    def add(self, samples, at, gain=1.0):
        start = int(round(at * RATE))
        buf, n = self.buf, self.n
        if self.loop:
            for i, s in enumerate(samples):
                buf[(start + i) % n] += s * gain
        else:
            end = min(n, start + len(samples))
            for i in range(start, end):
                buf[i] += samples[i - start] * gain

    def note(self, inst, name, at, d, gain=1.0):
        self.add(render(inst(freq(name) if isinstance(name, str) else name, d)), at, gain)

    def hit(self, args, at, gain=1.0):
        self.add(render(args), at, gain)

    def pcm(self, peak=0.85):
        top = max(1e-9, max(abs(v) for v in self.buf))
        k = peak / top
        out = array.array("h", (int(max(-32767, min(32767, v * k * 32767))) for v in self.buf))
        if sys.byteorder != "little":
            out.byteswap()
        return out.tobytes()


def encode(track, out_path, effects=(), quality="4", rms=-20.0):
    """Writes the track as Ogg Vorbis through sox with `effects` (for loops: seamless).

    The result is levelled to `rms` dBFS (never above a peak of -1 dBFS), so effects of one
    kind sound equally loud whatever their shape.
    """
    raw = ["-t", "raw", "-r", str(RATE), "-e", "signed", "-b", "16", "-c", "1"]
    data = track.pcm()
    effects = list(effects) + ["gain", "-n", "-1"]
    if track.loop:
        data = data * 3
        effects += ["trim", f"{track.n}s", f"{track.n}s"]
    mixed = subprocess.run(["sox", "-R"] + raw + ["-"] + raw + ["-"] + effects, input=data,
                           check=True, capture_output=True).stdout
    a = array.array("h")
    a.frombytes(mixed)
    if sys.byteorder != "little":
        a.byteswap()
    if not track.loop:
        # Drop the silent tail so the file is short and its loudness is that of the sound.
        end = len(a)
        while end > 0 and abs(a[end - 1]) < 40:
            end -= 1
        a = a[: min(len(a), end + RATE // 100)]
        mixed = a.tobytes() if sys.byteorder == "little" else None
        if mixed is None:
            b = array.array("h", a)
            b.byteswap()
            mixed = b.tobytes()
    mean_sq = sum(v * v for v in a) / max(1, len(a))
    level = 10 * math.log10(max(mean_sq, 1e-9) / 32768.0 ** 2)
    gain = min(rms - level, 0.0)
    subprocess.run(["sox", "-R"] + raw + ["-", "-C", quality, out_path, "gain", f"{gain:.2f}"],
                   input=mixed, check=True)


def seq(text):
    """'E5:2 r:1 G5:1' -> [(start, name, length)] in units of the token lengths."""
    out, t = [], 0
    for tok in text.split():
        name, _, length = tok.partition(":")
        length = float(length or 1)
        if name != "r":
            out.append((t, name, length))
        t += length
    return out


# --- music ------------------------------------------------------------------------------------

def music_menu():
    beat = 60 / 100
    bars = 8
    t = Track(bars * 4 * beat, loop=True)
    e = beat / 2
    melody = seq("E5:2 G5:2 C6:2 G5:2  A5:3 G5:1 E5:4  C5:2 E5:2 A5:2 E5:2  G5:3 E5:1 D5:4 "
                 "F5:2 A5:2 C6:2 A5:2  G5:3 F5:1 E5:2 D5:2  D5:2 G5:2 B5:2 D6:2  C6:4 r:2 G5:2")
    for s, name, length in melody:
        t.note(pluck, name, s * e, length * e, 0.55)
        t.note(bell, name, s * e, 0.6, 0.08)
    chords = [("C3", ["C4", "E4", "G4"]), ("C3", ["C4", "E4", "G4"]), ("A2", ["A3", "C4", "E4"]),
              ("A2", ["A3", "C4", "E4"]), ("F2", ["F3", "A3", "C4"]), ("F2", ["F3", "A3", "C4"]),
              ("G2", ["G3", "B3", "D4"]), ("G2", ["G3", "B3", "D4"])]
    for b, (root, tones) in enumerate(chords):
        t0 = b * 4 * beat
        for k in range(4):
            t.note(bass, root if k % 2 == 0 else root[:-1] + str(int(root[-1]) + 1), t0 + k * beat,
                   beat * 0.9, 0.45)
        for name in tones:
            t.note(pad, name, t0, 4 * beat, 0.12)
        for k in range(4):
            t.note(marimba, tones[(k + b) % 3], t0 + k * beat + e, 0.3, 0.12)
            t.hit(SHAKER, t0 + k * beat + e, 0.12)
        t.hit(KICK, t0, 0.35)
        t.hit(KICK, t0 + 2 * beat, 0.25)
    return t, ["reverb", "35", "50", "60"]


def music_speed():
    beat = 60 / 140
    bars = 8
    t = Track(bars * 4 * beat, loop=True)
    s16 = beat / 4
    chords = [("A2", ["A4", "C5", "E5", "A5"]), ("A2", ["A4", "C5", "E5", "G5"]),
              ("F2", ["F4", "A4", "C5", "F5"]), ("F2", ["F4", "A4", "C5", "E5"]),
              ("C3", ["C5", "E5", "G5", "C6"]), ("C3", ["C5", "E5", "G5", "B5"]),
              ("G2", ["G4", "B4", "D5", "G5"]), ("E2", ["E4", "G#4", "B4", "E5"])]
    pattern = [0, 1, 2, 3, 2, 1, 2, 3, 0, 1, 2, 3, 2, 3, 2, 1]
    for b, (root, tones) in enumerate(chords):
        t0 = b * 4 * beat
        for k, p in enumerate(pattern):
            t.note(lead, tones[p], t0 + k * s16, s16 * 0.9, 0.22 if k % 4 else 0.3)
        for k in range(8):
            name = root if k % 4 != 3 else root[:-1] + str(int(root[-1]) + 1)
            t.note(bass, name, t0 + k * beat / 2, beat / 2 * 0.85, 0.5)
        for k in range(4):
            t.hit(KICK, t0 + k * beat, 0.6)
            t.hit(HAT, t0 + k * beat + beat / 2, 0.22)
            t.hit(HAT, t0 + k * beat + beat * 0.75, 0.1)
        t.hit(SNARE, t0 + beat, 0.35)
        t.hit(SNARE, t0 + 3 * beat, 0.35)
        if b % 2 == 1:
            t.note(bell, tones[3], t0 + 3.5 * beat, 0.6, 0.12)
    return t, ["reverb", "20", "50", "40"]


def music_efahanab():
    eighth = 0.2
    bar = 6 * eighth
    bars = 12
    t = Track(bars * bar, loop=True)
    melody = seq("D5 E5 F5 E5 D5:2  C#5 D5 E5 F5:3  G5 F5 E5 F5 G5:2  A5:6 "
                 "Bb5 A5 G5 A5 Bb5:2  A5 G5 F5 E5:3  F5 E5 D5 E5 F5:2  E5 D5 C#5 D5:3 "
                 "A4 D5 F5 A5 G5:2  F5 E5 F5 G5:3  E5 F5 E5 D5 C#5:2  D5:6")
    for s, name, length in melody:
        at = s * eighth
        if length >= 3:
            # Long notes are played as a santur tremolo: the same string struck in sixteenths.
            for k in range(int(length * 2)):
                g = 0.42 if k == 0 else 0.22 + 0.06 * (k % 2)
                t.note(santur, name, at + k * eighth / 2, 0.35, g)
        else:
            t.note(santur, name, at, length * eighth, 0.45)
    for b in range(bars):
        t0 = b * bar
        t.note(santur, "D4" if b % 4 != 3 else "A3", t0, 0.6, 0.3)
        t.note(santur, "A4", t0 + 3 * eighth, 0.4, 0.16)
        for k, kind in enumerate(["dum", None, "tak", "dum", "tak", "tak"]):
            if kind == "dum":
                t.hit(DUM, t0 + k * eighth, 0.55 if k == 0 else 0.4)
            elif kind == "tak":
                t.hit(TAK, t0 + k * eighth, 0.3 if k != 5 else 0.18)
    for name in ("D3", "A3"):
        for half in range(2):
            t.note(pad, name, half * bars * bar / 2, bars * bar / 2, 0.1)
    return t, ["reverb", "45", "50", "70"]


def music_choosing():
    beat = 60 / 110
    bars = 4
    t = Track(bars * 4 * beat, loop=True)
    e = beat / 2
    chords = [("E2", ["E4", "G4", "B4"]), ("C2", ["C4", "E4", "G4"]), ("A1", ["A3", "C4", "E4"]),
              ("B1", ["B3", "D#4", "F#4"])]
    for b, (root, tones) in enumerate(chords):
        t0 = b * 4 * beat
        arp = tones + [tones[1]]
        for k in range(8):
            name = arp[k % 4]
            up = name[:-1] + str(int(name[-1]) + (1 if k >= 4 else 0))
            t.note(marimba, up, t0 + k * e, 0.35, 0.32)
        t.note(bass, root[:-1] + str(int(root[-1]) + 1), t0, 2 * beat, 0.4)
        t.note(bass, root[:-1] + str(int(root[-1]) + 1), t0 + 2.5 * beat, 1.5 * beat, 0.3)
        for k in range(8):
            t.hit(TICK, t0 + k * e, 0.2 if k % 2 == 0 else 0.11)
        t.note(pad, tones[0], t0, 4 * beat, 0.08)
    return t, ["reverb", "30", "50", "50"]


MUSIC = {
    "menu": ("menu", music_menu),
    "speedmode": ("speedmode", music_speed),
    "efahanab": ("efahanab", music_efahanab),
    "choosing player": ("choosing_player", music_choosing),
}


# --- effects ----------------------------------------------------------------------------------

def fx(seconds):
    return Track(seconds, loop=False)


def sfx_blob():
    t = fx(0.16)
    t.hit(["synth", "0.09", "sine", "260:900", "fade", "0.002", "0.09", "0.05"], 0, 0.8)
    t.hit(["synth", "0.06", "sine", "500:1300", "fade", "0.002", "0.06", "0.04"], 0.07, 0.35)
    return t, []


def sfx_swipe():
    t = fx(0.36)
    # Two overlapping noise bands, low then high, so the whoosh seems to move.
    t.hit(["synth", "0.22", "whitenoise", "highpass", "500", "lowpass", "1800", "fade", "h", "0.1", "0.22",
           "0.12"], 0, 0.8)
    t.hit(["synth", "0.22", "whitenoise", "highpass", "1800", "lowpass", "5000", "fade", "h", "0.1", "0.22",
           "0.12"], 0.09, 0.6)
    t.hit(["synth", "0.3", "sine", "300:1200", "fade", "h", "0.1", "0.3", "0.2"], 0.01, 0.12)
    return t, []


def sfx_buzz():
    t = fx(1.0)
    t.hit(["synth", "0.9", "square", "110", "square", "116.5", "remix", "-", "lowpass", "1800",
           "fade", "0.005", "0.9", "0.08"], 0, 1)
    return t, []


def sfx_nostalgia_exit():
    t = fx(2.4)
    for i, name in enumerate(["C5", "E5", "G5", "C6"]):
        t.note(pluck, name, i * 0.13, 0.4, 0.6)
        t.note(bell, name, i * 0.13, 0.8, 0.25)
    for name in ("C5", "E5", "G5", "C6", "E6"):
        t.note(bell, name, 0.6, 1.6, 0.22)
    t.note(pad, "C4", 0.55, 1.6, 0.3)
    t.note(bass, "C3", 0.58, 0.9, 0.5)
    return t, ["reverb", "40", "50", "60"]


def sfx_speed_exit():
    t = fx(1.9)
    for i, name in enumerate(["A4", "C5", "E5", "A5", "C6", "E6"]):
        t.note(lead, name, i * 0.07, 0.09, 0.35)
    t.hit(["synth", "0.35", "pinknoise", "band", "2500", "2000", "fade", "h", "0.2", "0.35", "0.15"], 0.0,
          0.25)
    for name in ("A4", "E5", "A5", "C#6"):
        t.note(lead, name, 0.45, 0.7, 0.18)
        t.note(bell, name, 0.45, 1.2, 0.2)
    t.hit(KICK, 0.45, 0.6)
    t.note(bass, "A2", 0.45, 0.6, 0.5)
    return t, ["reverb", "25", "50", "40"]


def sfx_collect_coin():
    t = fx(0.55)
    t.note(lead, "B5", 0, 0.08, 0.45)
    t.note(lead, "E6", 0.08, 0.4, 0.45)
    t.note(bell, "E7", 0.08, 0.4, 0.12)
    return t, []


def sfx_show_coin(k):
    t = fx(0.4)
    names = [("C6", "G6"), ("E6", "B6"), ("G6", "D7"), ("A6", "E7"), ("C7", "G7")][k]
    t.note(bell, names[0], 0, 0.35, 0.6)
    t.note(bell, names[1], 0.04, 0.3, 0.25)
    t.hit(["synth", "0.02", "whitenoise", "highpass", "8000", "fade", "0", "0.02", "0.018"], 0, 0.15)
    return t, []


def sfx_wooden():
    t = fx(0.2)
    t.hit(["synth", "0.12", "sine", "1050", "sine", "1670", "remix", "1v0.7,2v0.3", "fade", "l", "0.001", "0.12",
           "0.12"], 0, 0.9)
    t.hit(["synth", "0.015", "whitenoise", "bandpass", "3000", "2q", "fade", "0", "0.015", "0.014"], 0, 0.3)
    return t, []


def sfx_yes():
    t = fx(1.5)
    for i, name in enumerate(["C5", "E5", "G5", "C6", "E6", "G6"]):
        t.note(bell, name, i * 0.06, 0.7, 0.35)
        t.note(pluck, name, i * 0.06, 0.3, 0.3)
    t.note(lead, "C6", 0.38, 0.35, 0.2)
    t.note(lead, "G6", 0.38, 0.35, 0.12)
    for i, name in enumerate(["C7", "E7", "G7"]):
        t.note(bell, name, 0.5 + i * 0.09, 0.5, 0.12)
    return t, ["reverb", "30", "50", "50"]


def sfx_no():
    t = fx(2.2)
    for i, name in enumerate(["G3", "F#3", "F3"]):
        t.note(saw, name, i * 0.36, 0.32, 0.5)
    t.hit(["synth", "1.1", "sawtooth", "164.8:150", "lowpass", "1200", "tremolo", "6", "40",
           "fade", "0.02", "1.1", "0.5"], 1.08, 0.55)
    return t, ["reverb", "20", "50", "40"]


# Key click sounds per keyboard skin: press ("Down") and release ("Up").
KEY_SOUNDS = {
    30: (  # classic: a crisp plastic tick with a little body
        [["synth", "0.05", "sine", "1800", "sine", "420", "remix", "1v0.5,2v0.5", "fade", "l", "0", "0.05",
          "0.05"],
         ["synth", "0.03", "whitenoise", "bandpass", "3200", "1.5q", "fade", "0", "0.03", "0.028"]],
        [["synth", "0.03", "sine", "1250", "fade", "l", "0", "0.03", "0.03"]]),
    31: (  # candy: bubbly pops
        [["synth", "0.07", "sine", "480:1250", "fade", "0.002", "0.07", "0.04"]],
        [["synth", "0.06", "sine", "950:480", "fade", "0.002", "0.06", "0.04"]]),
    32: (  # wood: a soft marimba knock
        [["synth", "0.12", "sine", "700", "sine", "2800", "remix", "1v0.8,2v0.2", "fade", "l", "0.001", "0.12", "0.12"],
         ["synth", "0.01", "brownnoise", "fade", "0", "0.01", "0.009"]],
        [["synth", "0.09", "sine", "520", "fade", "l", "0.001", "0.09", "0.09"]]),
    33: (  # neon: short electronic blips
        [["synth", "0.05", "square", "1320", "lowpass", "5000", "fade", "0.001", "0.05", "0.03"],
         ["synth", "0.05", "sine", "2640:1980", "fade", "0", "0.05", "0.04"]],
        [["synth", "0.045", "triangle", "880:660", "fade", "0.001", "0.045", "0.03"]]),
}


def key_sound(layers):
    t = fx(0.16)
    for i, args in enumerate(layers):
        t.hit(args, 0, 1.0 if i == 0 else 0.5)
    return t, []


# Loudness (RMS dBFS) per kind: frequent clicks sit below the rarer jingles and the music.
LEVEL_CLICK, LEVEL_KEY_DOWN, LEVEL_KEY_UP, LEVEL_FX, LEVEL_JINGLE, LEVEL_MUSIC = -22, -23, -26, -20, -19, -21


def effects():
    """tag -> list of (file stem, builder, loudness)."""
    table = {
        "Blob": [("blob", sfx_blob, LEVEL_CLICK)],
        "Swipe": [("swipe", sfx_swipe, LEVEL_CLICK)],
        "Buzz": [("buzz", sfx_buzz, LEVEL_FX)],
        "Nostalgia Mode Exit": [("nostalgia_mode_exit", sfx_nostalgia_exit, LEVEL_JINGLE)],
        "Speed Mode Exit": [("speed_mode_exit", sfx_speed_exit, LEVEL_JINGLE)],
        "Collect Coin": [("collect_coin", sfx_collect_coin, LEVEL_FX)],
        # The coin box plays index min(n, 4) for its n-th coin, so indexes 0-4 must exist;
        # the pitch rises with the index.
        "Show Coin": [(f"show_coin_{k}", lambda k=k: sfx_show_coin(k), LEVEL_FX) for k in range(5)],
        "Wooden": [("wooden", sfx_wooden, LEVEL_CLICK)],
        "Yesss": [("yesss", sfx_yes, LEVEL_JINGLE)],
        "Nooo": [("nooo", sfx_no, LEVEL_JINGLE)],
    }
    for kid, (down, up) in KEY_SOUNDS.items():
        table[f"KeyInputDown_{kid}"] = [(f"key_{kid}_down", lambda d=down: key_sound(d), LEVEL_KEY_DOWN)]
        table[f"KeyInputUp_{kid}"] = [(f"key_{kid}_up", lambda u=up: key_sound(u), LEVEL_KEY_UP)]
    return table


def make_sounds(assets, run_all):
    if not shutil.which("sox"):
        sys.exit("make-assets: sox is missing (run scripts/setup)")
    sdir = os.path.join(assets, "sounds")
    mdir = os.path.join(assets, "music")
    for d in (sdir, mdir):
        shutil.rmtree(d, ignore_errors=True)
        os.makedirs(d)
    sfx, music, jobs = {}, {}, []

    def job(builder, out, quality, level):
        def go():
            track, fx_args = builder()
            encode(track, out, fx_args, quality, level)
        return go

    for tag, variants in effects().items():
        sfx[tag] = []
        for stem, builder, level in variants:
            sfx[tag].append(f"sounds/{stem}.ogg")
            jobs.append(job(builder, os.path.join(sdir, stem + ".ogg"), "4", level))
    for tag, (stem, builder) in MUSIC.items():
        music[tag] = f"music/{stem}.ogg"
        jobs.append(job(builder, os.path.join(mdir, stem + ".ogg"), "3", LEVEL_MUSIC))
    run_all(jobs)
    return sfx, music
