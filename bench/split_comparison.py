#!/usr/bin/env python3
"""Splits the album files of tests/data by their CUE sheets and at their silences with
tarvolin-cli and with mp3splt, and prints the tables of docs/splitting.md in Markdown: where
each cut fell, how long each section is by its frames and for ffprobe, what its Xing frame
counts, the tags written, and run times.

Usage: bench/split_comparison.py [TARVOLIN_CLI]   (default build/dev/src/cli/tarvolin-cli)
Needs mp3splt, ffprobe and Debian's python3-mutagen. It reads only what the album is made of:
MPEG-2 Layer III at 16 kHz, mono, frames of 36 ms."""

import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from mutagen.id3 import ID3, ID3NoHeaderError
from mutagen.id3._id3v1 import find_id3v1

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, "tests", "data")
CLI = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build/dev/src/cli/tarvolin-cli")
FRAME_SECONDS = 576 / 16000
KBPS = [0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160]  # MPEG-2 Layer III
RUNS = 21


def frames_of(data):
    """The (position, length) of each audio frame, and the count of a Xing or Info frame before
    them (None without such a frame, "-" when it holds no count)."""
    at = 10 + (data[6] << 21 | data[7] << 14 | data[8] << 7 | data[9]) if data[:3] == b"ID3" else 0
    end = len(data) - 128 if data[-128:-125] == b"TAG" else len(data)
    frames, count = [], None
    while at + 4 <= end:
        h = data[at:at + 4]
        assert h[0] == 0xFF and h[1] & 0xFE == 0xF2, "no MPEG-2 Layer III frame at %d" % at
        length = 72000 * KBPS[h[2] >> 4] // 16000 + (h[2] >> 1 & 1)
        if not frames and count is None and data[at + 13:at + 17] in (b"Xing", b"Info"):
            flags = int.from_bytes(data[at + 17:at + 21], "big")
            count = int.from_bytes(data[at + 21:at + 25], "big") if flags & 1 else "-"
        else:
            frames.append((at, length))
        at += length
    return frames, count


def section(source, output):
    """Where the output's audio lies in the source (its first frame, 1-based, or None when it is
    no run of the source's frames), its frames, its Xing count and what ffprobe says."""
    data = open(output, "rb").read()
    frames, count = frames_of(data)
    audio = data[frames[0][0]:frames[-1][0] + frames[-1][1]]
    at = source["data"].find(audio)
    duration = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "format=duration",
                               "-of", "default=nw=1:nk=1", output],
                              capture_output=True, check=True, text=True).stdout
    return {"first": source["starts"].index(at) + 1 if at in source["starts"] else None,
            "frames": len(frames), "xing": count, "ffprobe": float(duration), "path": output}


def xing_excess(s):
    if s["xing"] is None:
        return "none"
    return "%+d" % (s["xing"] - s["frames"]) if isinstance(s["xing"], int) else "no count"


def tags_of(path):
    """The ID3v2 version and frames, and the ID3v1 title ("none" without a tag)."""
    try:
        v2 = ID3(path, load_v1=False)
        version = "2.%d" % v2.version[1]
        frames = ", ".join("%s %s" % (k, v2[k]) for k in sorted(v2.keys()))
    except ID3NoHeaderError:
        version, frames = "none", ""
    with open(path, "rb") as f:
        v1 = find_id3v1(f)[0]
    return version, frames, str(v1.get("TIT2", "")) if v1 is not None else "none"


def timed(command, out):
    """The medians of the wall and the CPU (user + system) time in ms of RUNS runs of command,
    each into an empty out."""
    wall, cpu = [], []
    for _ in range(RUNS):
        shutil.rmtree(out, ignore_errors=True)
        os.makedirs(out)
        before, start = resource.getrusage(resource.RUSAGE_CHILDREN), time.perf_counter()
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        wall.append((time.perf_counter() - start) * 1000)
        cpu.append((after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime) * 1000)
    return ["%.1f" % statistics.median(wall), "%.1f" % statistics.median(cpu)]


def commands(mp3, sheet, mode, out):
    tarvolin = [CLI, "split", mp3, "--quiet", "--pattern", out + "/{n:02} - {title}.mp3"]
    mp3splt = ["mp3splt", "-q", "-d", out]
    how = ["-c", sheet] if mode == "cue" else ["-N", "-s"]  # -N: no mp3splt.log
    return {"tarvolin-cli": tarvolin + (["--cue", sheet] if mode == "cue" else ["--silence"]),
            "mp3splt": mp3splt + how + [mp3],
            "mp3splt -f": mp3splt + ["-f"] + how + [mp3]}


def albums():
    """album.tsv's rows: the file, its sheet and its parts as (kind, start, end)."""
    with open(os.path.join(DATA, "album.tsv")) as f:
        rows = [line.rstrip("\n").split("\t") for line in f if not line.startswith("#")][1:]
    for name, sheet, parts in rows:
        words = [w.split(":") for w in parts.split()]
        yield name, sheet, [(kind, *map(float, span.split("-"))) for kind, span in words]


def sheet_starts(sheet):
    starts = []
    for line in open(sheet, encoding="utf-8"):
        if line.split()[:2] == ["INDEX", "01"]:
            m, s, f = map(int, line.split()[2].split(":"))
            starts.append(m * 60 + s + f / 75)
    return starts


def table(head, rows):
    print("| " + " | ".join(head) + " |")
    print("|" + "---|" * len(head))
    for row in rows:
        print("| " + " | ".join(row) + " |")
    print()


def main():
    cuts, lengths, tags, times = [], [], [], []
    work = tempfile.mkdtemp()
    out = os.path.join(work, "out")
    for name, sheet_name, parts in albums():
        mp3, sheet = os.path.join(DATA, name), os.path.join(DATA, sheet_name)
        name = "VBR" if "vbr" in name else "CBR"
        data = open(mp3, "rb").read()
        source = {"data": data, "starts": [at for at, _ in frames_of(data)[0]]}
        wanted = {"cue": ("*the sheet's INDEX 01*", sheet_starts(sheet)[1:]),
                  "silence": ("*middle of the silence*",
                              [(a + b) / 2 for kind, a, b in parts if kind != "sound"])}
        for mode, (what, at) in wanted.items():
            cuts.append([mode, name, what] + ["%.3f" % t for t in at])
            for tool, command in commands(mp3, sheet, mode, out).items():
                times.append([mode, name, tool, *timed(command, out)])
                found = [section(source, os.path.join(out, o)) for o in os.listdir(out)]
                found.sort(key=lambda s: s["first"] or 0)
                cuts.append([mode, name, tool] + ["%.3f" % ((s["first"] - 1) * FRAME_SECONDS)
                                                  if s["first"] else "no copy" for s in found[1:]])
                lengths.append([mode, name, tool,
                                " ".join("%.3f" % (s["frames"] * FRAME_SECONDS) for s in found),
                                " ".join("%.3f" % s["ffprobe"] for s in found),
                                " ".join(xing_excess(s) for s in found)])
                tags.append([mode, name, tool, *tags_of(found[2]["path"])])
    shutil.rmtree(work)
    table(["Mode", "File", "Tool", "cut 1 (s)", "cut 2 (s)", "cut 3 (s)", "cut 4 (s)"], cuts)
    table(["Mode", "File", "Tool", "sections by their frames (s)", "sections for ffprobe (s)",
           "Xing count − audio frames"], lengths)
    table(["Mode", "File", "Tool", "ID3v2", "its frames in the third section",
           "ID3v1 title"], tags)
    table(["Mode", "File", "Tool", "wall ms", "CPU ms"], times)


if __name__ == "__main__":
    main()
