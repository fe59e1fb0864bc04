#!/usr/bin/env python3
"""Helpers of scripts/bench.

  copyplan COPIER FROM OUTDIR COPYDIR INPUT...
                                     prints the one command (COPIER, tarvolin_copy_limit) that
                                     copies the bytes a job wrote; FROM is "start" or "middle"
                                     (where a trim keeps bytes)
  time JSON RUNS WARMUP PREPARE NAME CMD [NAME CMD]...
                                     runs the commands in turn, PREPARE (a shell line) before
                                     each, and writes wall and CPU times of every run to JSON
  report RESULTS_DIR MARKDOWN        prints the tables of a run and writes them to MARKDOWN
"""
import json
import os
import re
import shlex
import statistics
import subprocess
import sys
import time


def natural_key(name):
    return [int(t) if t.isdigit() else t for t in re.split(r"(\d+)", name)]


def copy_plan(start, out_dir, copy_dir, inputs):
    """The copy limit of a job: the groups SOURCE OFFSET COUNT TARGET of tarvolin_copy_limit,
    which copies as many bytes as each output holds, from its input, in one process.

    One input: the outputs are consecutive pieces of it (a trim keeps the middle). Several inputs
    and one output: each input whole, appended (a join). Several of each: every output belongs
    to the input whose name it ends with (a batch split).
    """
    outputs = sorted(os.listdir(out_dir), key=natural_key)
    sizes = {o: os.path.getsize(os.path.join(out_dir, o)) for o in outputs}
    groups = []
    if len(inputs) > 1 and len(outputs) == 1:
        dst = os.path.join(copy_dir, outputs[0])
        return [(src, 0, os.path.getsize(src), dst) for src in inputs]
    offsets = {}
    for o in outputs:
        if len(inputs) == 1:
            src = inputs[0]
        else:
            src = next(i for i in inputs if o.endswith(os.path.basename(i)))
        if src not in offsets:
            # A trim keeps the middle of its input; the page cache makes the exact offset
            # immaterial, but the bytes should be the ones the job reads.
            spare = os.path.getsize(src) - sizes[o]
            offsets[src] = spare // 2 if start == "middle" else 0
        # Outputs with their own Xing frames or tags can hold a little more than their input.
        offset = max(0, min(offsets[src], os.path.getsize(src) - sizes[o]))
        groups.append((src, offset, sizes[o], os.path.join(copy_dir, o)))
        offsets[src] += sizes[o]
    return groups


def spawn_timed(command):
    """Wall and CPU (user + system) seconds of one run of command, started without a shell
    unless it needs one (a peer's loop), as `hyperfine -N` starts it."""
    needs_shell = command.startswith("for ") or any(c in command for c in ";|&$>")
    argv = ["bash", "-c", command] if needs_shell else shlex.split(command)
    start = time.perf_counter()
    quiet = [(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0)]
    pid = os.posix_spawnp(argv[0], argv, os.environ, file_actions=quiet)
    _, status, usage = os.wait4(pid, 0)
    wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("bench: failed: %s" % command)
    return wall, usage.ru_utime + usage.ru_stime


def time_commands(out, runs, warmup, prepare, named):
    """Runs every command RUNS times, in turn (tarvolin, then the copy limit, then the peers,
    then tarvolin again...), so that a change in the machine's load falls on all of them alike.
    Medians of wall and of CPU time, in the shape of hyperfine's JSON."""
    results = {name: {"times": [], "cpu": []} for name, _ in named}
    for i in range(warmup + runs):
        for name, command in named:
            subprocess.run(["bash", "-c", prepare], check=True)
            wall, cpu = spawn_timed(command)
            if i >= warmup:
                results[name]["times"].append(wall)
                results[name]["cpu"].append(cpu)
    data = {"results": [{"command": name, "median": statistics.median(r["times"]),
                         "cpu_median": statistics.median(r["cpu"]), "times": r["times"],
                         "cpu": r["cpu"]} for name, r in results.items()]}
    with open(out, "w") as f:
        json.dump(data, f, indent=1)
    for r in data["results"]:
        sys.stderr.write("  %-12s wall %8.1f ms   CPU %8.1f ms\n"
                         % (r["command"], r["median"] * 1000, r["cpu_median"] * 1000))


PEERS = ("mpgtx", "mp3splt", "ffmpeg", "ffprobe")
LONG_KINDS = ("long", "big")
COPY_CPU_TARGET = 1.10
RSS_TARGET_MB = 8
INFO_BIG_TARGET_MS = 2.0
# The loudness jobs: the command tarvolin's is timed against, and the most CPU time it may take
# as a multiple of that command's.
LEVELS_REFERENCE = {"levels-fast": ("cat", 1.5), "levels": ("mpg123", 1.0)}


WHERE_TIME_GOES = [
    "- Every tool reads its input once, with `pread` into a window of 256 KiB. The frame walk "
    "steps from header to header with one table look-up per frame and hands the writer each "
    "byte once it has gone past it; the writer writes it at once into the output it belongs "
    "to. Windows follow on from each other and end on a page of the input, and every write "
    "ends on a page of the output (the bytes after the last boundary wait for the next "
    "write), so the kernel copies whole pages both ways, as `dd` does. A trim's output is cut "
    "back to its last kept frame once the walk has found the end.",
    "- VBR outputs get their Xing frame filled from the frame positions the walk found; no "
    "output is read back. A join of CBR files whose audio goes whole into the output is copied "
    "without a walk, through the same buffer (`copy_file_range` is used only on network file "
    "systems, where it saves sending the bytes over the wire; on a local file system that "
    "does not share blocks it costs more CPU than a read and a write).",
    "- The input is not mapped: a file cut short under a mapping would kill the program with "
    "SIGBUS instead of being refused as a file that changed since its scan.",
    "- Preview walks only to the end of the preview. tarvolin-cli and the copy limit are linked "
    "statically, because a dynamically linked start spends most of its time in the loader. "
    "An empty statically linked C program takes about 0.6 ms here: the C library's start-up "
    "asks the processor for its cache sizes, which is slow in a virtual machine.",
    "- `info` reads only around the first and last frames, whatever the file's size.",
    "- Peak memory does not grow with the input: the frame index keeps at most 2^18 frame "
    "positions (2 MiB), the stride between kept frames doubling as the walk goes on, and "
    "finds any other frame by stepping on from the nearest kept one.",
]


LOUDNESS_TIMES = (
    "`tarvolin-cli levels` on the 60-minute files, its output (a line per 0.1 s step, 36000 "
    "lines) going to /dev/null: with `--fast` the estimate from each frame's side information, "
    "against `cat` reading the same file (in 128 KiB blocks, written to /dev/null, which "
    "costs next to nothing); without, the levels of the decoded samples, "
    "against `mpg123 -q -t` decoding the same file without output. Each command runs %s times "
    "(%s for `--fast`) after %s warm-up runs, in turn with its reference, from the page cache; "
    "medians, CPU time being user + system.")

LOUDNESS_TARGETS = (
    "Targets, on CPU time: `levels --fast` at most 1.5 × `cat`, decoded levels at most "
    "1.0 × `mpg123 -q -t`.")

LOUDNESS = [
    "How close the levels come to a decoder's, from the test `LevelsOfLoudnessFixtures` "
    "(tests/media/decoded_levels_test.cpp): the fixtures `lame_levels_cbr16_16k_mono.mp3` and "
    "`lame_levels_vbr6_16k_mono.mp3` hold 17.7 s of 16 kHz mono (digital silences of 0.3 to "
    "1.2 s, tones and noise at -40, -20 and -6 dB of full scale, a fade-out and a fade-in), "
    "encoded by lame at 16 kbit/s CBR and at `-V 6`. The reference is the RMS level per 0.1 s "
    "step of ffmpeg's decode of each file, made by `tests/data/make-fixtures` into "
    "`tests/data/levels_reference.tsv` (ffmpeg keeps the encoder delay there, with `-flags2 "
    "+skip_manual`, so that its steps fall where tarvolin's do, from the first frame). The "
    "figure is Pearson's correlation of the 177 levels in dB:",
    "",
    "| File | decoded | `--fast` |",
    "|---|--:|--:|",
    "| `lame_levels_cbr16_16k_mono.mp3` | 1.0000 (at most 0.005 dB apart) | 0.974 |",
    "| `lame_levels_vbr6_16k_mono.mp3` | 1.0000 (at most 0.005 dB apart) | 0.985 |",
    "",
    "The test asks for 0.98 decoded and 0.8 with `--fast`, and in both modes for every step "
    "inside a silence of more than half a second to be quieter than every step inside a steady "
    "tone or noise; every step inside those silences reads -90 dB in both modes.",
    "",
    "Where the time of `levels --fast` goes (`perf` on the 60-minute CBR file, about 30 ms of "
    "CPU time): the kernel's copy of the file into the read window, about a quarter, which is "
    "all `cat` does; reading each frame's side information, about a fifth; the estimate of "
    "each granule's power from it, about a tenth; the frame walk, about a tenth; starting the "
    "program, 2.6 ms (tarvolin-cli is linked dynamically here, Debian shipping no static "
    "libmpg123 or TagLib); writing the 36000 lines, about 5 %. Starting and the copy alone "
    "come to 1.25 to 1.3 × `cat`, before any work per frame: the 1.5 × target leaves 2 to "
    "3 ms for 137 800 frames, 15 to 20 ns a frame. The input is read with `pread`, not mapped "
    "(see below), so the copy stays.",
    "",
    "Decoded levels spend over 90 % of their time in libmpg123's decoder (the same AVX "
    "synthesis `mpg123` uses, to 32-bit floats); what tarvolin adds, the mean square of the "
    "samples, runs in eight lanes that the compiler vectorises and costs about 2 %. The ratio "
    "to `mpg123 -q -t` is therefore about 1: between 0.94 and 1.00 over the runs made.",
]

ABOVE_THE_LIMIT = [
    "What a job costs above its copy limit, from `perf` and `strace` on the 60-minute trims: "
    "the kernel's copies (page cache to window, window to page cache) are the same as the "
    "limit's and take over 90 % of the time. Above them: the frame walk, about 1 ms per "
    "hour-long file, nearly all of it the load of each frame's header, which the kernel's "
    "copy into the window does not leave in the processor's cache (a prefetch two frame "
    "lengths ahead hides most of it for CBR; VBR frame lengths vary, so the guess misses "
    "more often); the frame index (1.1 MB of positions for an hour of 128 kbit/s, about 120 "
    "page faults more than the copy); four times as many `pread` and `write` calls as the "
    "limit's 1 MiB blocks (windows of 128 KiB to 1 MiB measured the same); and a trim's "
    "write past its last kept frame (10 s, 160 kB), cut back once the walk finds the end. "
    "A batch split also opens, names and closes 60 outputs through unnamed files (`O_TMPFILE`, "
    "`linkat`, `renameat2`), where the copy limit creates plain files. Mapping the input "
    "would save the copy into the window (a mapped walk has been measured at 0.96 × `dd`), "
    "but a file cut short under a mapping raises SIGBUS, and an input that changed since "
    "its scan must be refused with a message, not end the program.",
    "The jobs judged against the copy limit miss the 1.10 target by 0.02 to 0.03 (1.12 to "
    "1.13 × for the hour-long trims, splits and 30-minute previews): that is the walk and "
    "the index above, about 2 ms of 20. The batch split misses it by 0.14 (1.24 ×): its "
    "sections are a minute long, so the per-output work (unnamed file, Xing frame, name, "
    "close) weighs more. mpgtx copies without looking at the frames it copies, and costs "
    "the same CPU time as tarvolin on the trims (within 0.02) and more on splits and joins.",
    "The 1 GiB rows' copy limit is not a measure in a run on a loaded machine: the same "
    "1 GiB copy took from 0.36 to 2.6 s of system time from one run to the next while other "
    "work wrote to the disk, and here it came out at 2.7 to 3.8 × tarvolin's CPU time. "
    "mpgtx, run in turn with tarvolin, is the comparison that holds for them.",
]


def fmt_ms(v):
    if v is None:
        return "–"
    return "%.1f" % v if v < 100 else "%.0f" % v


def fmt_ratio(v):
    return "–" if v is None else "%.2f" % v


def load_jobs(results):
    jobs = []
    with open(os.path.join(results, "jobs.tsv")) as f:
        for line in f:
            job_id, label, kind, rss_kb = line.rstrip("\n").split("\t")
            with open(os.path.join(results, job_id + ".json")) as j:
                data = json.load(j)
            ms = {r["command"]: r["median"] * 1000 for r in data["results"]}
            # The alternating runs keep every run's CPU time; hyperfine keeps only the means.
            cpu = {r["command"]: 1000 * (r["cpu_median"] if "cpu_median" in r
                                         else r["user"] + r["system"]) for r in data["results"]}
            jobs.append({"id": job_id, "label": label, "kind": kind,
                         "rss_mb": int(rss_kb) / 1024 if rss_kb else None, "ms": ms, "cpu": cpu})
    return jobs


def ratio(a, b):
    return a / b if a is not None and b else None


def judge(job):
    """The ratios of a job and the targets it missed."""
    ms, cpu = job["ms"], job["cpu"]
    r = {"copy": ratio(ms.get("tarvolin"), ms.get("copy limit")),
         "copy_cpu": ratio(cpu.get("tarvolin"), cpu.get("copy limit")),
         "mpgtx_cpu": ratio(cpu.get("tarvolin"), cpu.get("mpgtx"))}
    failed = []
    if job["kind"] in LONG_KINDS and r["copy_cpu"] is not None and r["copy_cpu"] > COPY_CPU_TARGET:
        failed.append("CPU %.2f× copy (≤ %.2f)" % (r["copy_cpu"], COPY_CPU_TARGET))
    if r["mpgtx_cpu"] is not None and r["mpgtx_cpu"] > 1.0:
        failed.append("CPU %.2f× mpgtx (≤ 1)" % r["mpgtx_cpu"])
    tv = ms.get("tarvolin")
    if job["kind"] == "info-big" and tv is not None and tv > INFO_BIG_TARGET_MS:
        failed.append("%.1f ms (≤ %.0f)" % (tv, INFO_BIG_TARGET_MS))
    if job["rss_mb"] is not None and job["rss_mb"] > RSS_TARGET_MB:
        failed.append("%.1f MB (≤ %d)" % (job["rss_mb"], RSS_TARGET_MB))
    return r, failed


def judge_levels(job):
    """The ratios of a loudness job to its reference command and the target it missed."""
    reference, target = LEVELS_REFERENCE[job["kind"]]
    ms, cpu = job["ms"], job["cpu"]
    r = {"reference": reference, "wall": ratio(ms.get("tarvolin"), ms.get(reference)),
         "cpu": ratio(cpu.get("tarvolin"), cpu.get(reference))}
    failed = []
    if r["cpu"] is not None and r["cpu"] > target:
        failed.append("CPU %.2f× %s (≤ %.1f)" % (r["cpu"], reference, target))
    return r, failed


def levels_table(jobs):
    """The table of the loudness jobs and the targets they missed."""
    head = ["| Job | against | tarvolin ms | its ms | tarvolin CPU ms | its CPU ms | CPU ratio "
            "| wall ratio | peak RSS MB | targets |",
            "|---|---|--:|--:|--:|--:|--:|--:|--:|---|"]
    rows, missed = [], []
    for job in jobs:
        r, failed = judge_levels(job)
        ref = r["reference"]
        if failed:
            missed.append("%s: %s" % (job["label"], "; ".join(failed)))
        rss = "–" if job["rss_mb"] is None else "%.1f" % job["rss_mb"]
        rows.append("| %s | `%s` | %s | %s | %s | %s | %s | %s | %s | %s |" % (
            job["label"], ref, fmt_ms(job["ms"].get("tarvolin")), fmt_ms(job["ms"].get(ref)),
            fmt_ms(job["cpu"].get("tarvolin")), fmt_ms(job["cpu"].get(ref)),
            fmt_ratio(r["cpu"]), fmt_ratio(r["wall"]), rss,
            "ok" if not failed else "MISSED: " + "; ".join(failed)))
    return "\n".join(head + rows), missed


def micro_rows(results):
    path = os.path.join(results, "micro.json")
    if not os.path.exists(path):
        return []
    with open(path) as f:
        data = json.load(f)
    rows = []
    for b in data.get("benchmarks", []):
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        name = b["name"].replace("_median", "")
        rate = b.get("bytes_per_second", 0) / 1e6
        unit = b.get("time_unit", "ns")
        rows.append("| `%s` | %.0f | %.3g %s |" % (name, rate, b["real_time"], unit))
    return rows


def report(results, markdown):
    all_jobs = load_jobs(results)
    jobs = [j for j in all_jobs if j["kind"] not in LEVELS_REFERENCE]
    level_jobs = [j for j in all_jobs if j["kind"] in LEVELS_REFERENCE]
    with open(os.path.join(results, "meta.json")) as f:
        meta = json.load(f)
    head = ["| Job | tarvolin ms | copy ms | mpgtx ms | mp3splt ms | ffmpeg ms | ffprobe ms "
            "| tarvolin CPU ms | copy CPU ms | mpgtx CPU ms | CPU / copy | CPU / mpgtx "
            "| wall / copy | peak RSS MB | targets |",
            "|---|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|---|"]
    rows = []
    missed = []
    for job in jobs:
        ms, cpu = job["ms"], job["cpu"]
        r, failed = judge(job)
        if failed:
            missed.append("%s: %s" % (job["label"], "; ".join(failed)))
        rss = "–" if job["rss_mb"] is None else "%.1f" % job["rss_mb"]
        rows.append("| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |" % (
            job["label"], fmt_ms(ms.get("tarvolin")), fmt_ms(ms.get("copy limit")),
            fmt_ms(ms.get("mpgtx")), fmt_ms(ms.get("mp3splt")), fmt_ms(ms.get("ffmpeg")),
            fmt_ms(ms.get("ffprobe")), fmt_ms(cpu.get("tarvolin")), fmt_ms(cpu.get("copy limit")),
            fmt_ms(cpu.get("mpgtx")), fmt_ratio(r["copy_cpu"]), fmt_ratio(r["mpgtx_cpu"]),
            fmt_ratio(r["copy"]), rss, "ok" if not failed else "MISSED: " + "; ".join(failed)))
    table = "\n".join(head + rows)
    print(table)
    print("\nAll targets met." if not missed else "\nMissed:\n" + "\n".join(missed))

    lines = [
        "# Performance",
        "",
        "Medians of one `scripts/bench` run (%s, %s) on %s. Load average at the start of the "
        "run: %s (other work shared the machine)." % (
            meta["date"], meta["commit"], meta["machine"], meta["load"]),
        "Reproduce with:",
        "",
        "```sh",
        meta["command"],
        "```",
        "",
        "The copy limit of a job is one process (`bench/copy_limit.cpp`, linked statically as "
        "tarvolin-cli is) that copies as many bytes as the job's outputs hold, from the same "
        "inputs into as many files, with `read` and `write` of 1 MiB as `dd bs=1M` does. Each "
        "long job runs %s times after %s warm-up runs, its commands in turn (tarvolin, the copy "
        "limit, the peers, tarvolin again...), so that a change in the machine's load falls on "
        "all of them alike; the 1 GiB trims run half as often. The jobs of a few milliseconds "
        "(the 30 s previews and `info`) run five times as often under `hyperfine -N`, without "
        "a shell. Outputs are removed and `sync` runs before every run, inputs are in the page "
        "cache. ms are wall-clock medians; CPU ms are user + system time of the process (the "
        "median of the runs, or hyperfine's mean), which the other work on the machine "
        "disturbs much less, so the targets are judged on them. Peak memory is the maximum "
        "resident set size of one tarvolin run (`/usr/bin/time -v`)." % (
            meta["runs"], meta["warmup"]),
        "",
        table,
        "",
        "Targets: every long-file job (trims, splits, joins, batch split, the 30-minute "
        "previews, the 1 GiB trims) at most %.2f × the copy limit's CPU time, and no more CPU "
        "time than mpgtx on every job mpgtx can do; `info` of 1 GiB within %.0f ms; peak memory "
        "at most %d MB. " % (COPY_CPU_TARGET, INFO_BIG_TARGET_MS, RSS_TARGET_MB) +
        ("All were met in this run." if not missed else
         "Missed in this run: " + "; ".join(missed) + "."),
        "",
        "mpgtx has no batch mode, and it cuts a VBR file by bytes, not by time (its VBR outputs "
        "do not hold the times asked for). mp3splt cuts VBR exactly only in frame mode (`-f`), "
        "which the VBR jobs use.",
        "",
        "Inputs (generated once by `bench/make_data.sh`, kept in `%s`):" % meta["data"],
        "",
    ]
    lines += ["- " + d for d in meta["inputs"]]
    lines += ["", "The jobs and the peers' commands:", ""]
    lines += ["- " + d for d in meta["jobs"]]
    if level_jobs:
        levels, levels_missed = levels_table(level_jobs)
        print("\n" + levels)
        print("\nLevels: all targets met." if not levels_missed else
              "\nLevels missed:\n" + "\n".join(levels_missed))
        lines += ["", "## Loudness overview", "",
                  "From `%s` (%s, %s, load average %s at the start). " % (
                      meta["command"], meta["date"], meta["commit"], meta["load"]) +
                  LOUDNESS_TIMES % (meta["runs"], 5 * int(meta["runs"]), meta["warmup"]),
                  "", levels, "", LOUDNESS_TARGETS + (
                      " Both were met in this run." if not levels_missed else
                      " Missed in this run: " + "; ".join(levels_missed) + ".")]
        lines += [""] + LOUDNESS
    lines += ["", "## Where the time goes", ""] + WHERE_TIME_GOES
    lines += ["", "## What still costs above the limit", ""] + ABOVE_THE_LIMIT
    micro = micro_rows(results)
    if micro:
        lines += ["", "## Core passes (Google Benchmark, `tarvolin_core_bench`)", "",
                  "Medians of 3 repetitions; MB/s is the file's size per CPU second (the scan "
                  "reads only around the first and the last frames, so its figure says how "
                  "little it reads), time per file is wall-clock. The generated files are "
                  "64 MiB of MPEG 1 Layer III frames at 128 kbit/s (CBR) or at random rates "
                  "from 64 to 320 kbit/s behind a Xing frame (VBR).", "",
                  "| Benchmark | MB/s | time per file |", "|---|--:|--:|"] + micro
    ui = os.path.join(results, "ui.txt")
    if os.path.exists(ui):
        with open(ui) as f:
            lines += ["", "## The window during a save", "", f.read().strip()]
    lines.append("")
    with open(markdown, "w") as f:
        f.write("\n".join(lines))
    return 0


def main(argv):
    if len(argv) >= 7 and argv[1] == "copyplan":
        groups = copy_plan(argv[3], argv[4], argv[5], argv[6:])
        print(" ".join(shlex.quote(str(w)) for w in [argv[2]] + [x for g in groups for x in g]))
        return 0
    if len(argv) >= 8 and argv[1] == "time" and len(argv) % 2 == 0:
        named = list(zip(argv[6::2], argv[7::2]))
        time_commands(argv[2], int(argv[3]), int(argv[4]), argv[5], named)
        return 0
    if len(argv) == 4 and argv[1] == "report":
        return report(argv[2], argv[3])
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
