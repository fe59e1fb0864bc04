#!/usr/bin/env python3
"""Helpers of scripts/bench.

  copyplan FROM OUTDIR COPYDIR INPUT...  prints the dd commands that copy the bytes a job wrote;
                                         FROM is "start" or "middle" (where a trim keeps bytes)
  report RESULTS_DIR MARKDOWN        prints the table of a run and writes it to MARKDOWN
"""
import json
import os
import re
import shlex
import sys


def natural_key(name):
    return [int(t) if t.isdigit() else t for t in re.split(r"(\d+)", name)]


def dd(src, offset, count, dst, append):
    cmd = ["dd", "if=" + src, "of=" + dst, "bs=1M", "iflag=skip_bytes,count_bytes",
           "skip=%d" % offset, "count=%d" % count, "status=none"]
    if append:
        cmd += ["oflag=append", "conv=notrunc"]
    return " ".join(shlex.quote(c) for c in cmd)


def copy_plan(start, out_dir, copy_dir, inputs):
    """The copy limit of a job: dd of as many bytes as each output holds, from its input.

    One input: the outputs are consecutive pieces of it (a trim keeps the middle). Several inputs
    and one output: each input whole, appended (a join). Several of each: every output belongs
    to the input whose name it ends with (a batch split).
    """
    outputs = sorted(os.listdir(out_dir), key=natural_key)
    sizes = {o: os.path.getsize(os.path.join(out_dir, o)) for o in outputs}
    cmds = []
    if len(inputs) > 1 and len(outputs) == 1:
        dst = os.path.join(copy_dir, outputs[0])
        for i, src in enumerate(inputs):
            cmds.append(dd(src, 0, os.path.getsize(src), dst, i > 0))
        return cmds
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
        cmds.append(dd(src, offsets[src], sizes[o], os.path.join(copy_dir, o), False))
        offsets[src] += sizes[o]
    return cmds


PEERS = ("ffmpeg", "mp3splt", "ffprobe")
COPY_TARGET = {"cbr": 1.5, "vbr": 2.0}
PEER_TARGET = 0.5
RSS_TARGET_MB = 64
INFO_BIG_TARGET_MS = 50


WHERE_TIME_GOES = [
    "- Trim, Split and batch split read their input once: the full analysis (the frame walk, "
    "about 4 GB/s from the page cache) hands every window it reads to the writer, which "
    "puts the bytes into the output they belong to; a trim's output is cut back to its last "
    "kept frame once the walk has found the end. So they cost about what `dd` costs, plus "
    "the walk's own work on the frame headers. Join copies with `copy_file_range`.",
    "- VBR outputs get their Xing frame filled from the frames the analysis found; the output "
    "is read again only for a join, whose inputs are not analysed.",
    "- Preview walks only to the end of the preview, so it costs little more than starting "
    "the program. tarvolin-cli is linked statically, because a dynamically linked start "
    "spends most of its time in the loader resolving libstdc++'s symbols (`--version`: "
    "0.8 ms instead of 2.1 ms). An empty statically linked C program takes 0.6 ms here: the "
    "C library's start-up asks the processor for its cache sizes, which is slow in a virtual "
    "machine, and every program in the table pays it.",
    "- `info` reads only around the first and last frames, whatever the file's size.",
    "- Peak memory does not grow with the input: the frame index keeps at most 2^18 frame "
    "positions (2 MiB), the stride between kept frames doubling as the walk goes on, and "
    "finds any other frame by stepping on from the nearest kept one. A trim of the 1 GiB "
    "files peaks at about 4 MB; `scripts/test --large` (4.36 GB, 10.4 million frames) at "
    "12.5 MB, the test's own data included.",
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
            medians = {r["command"]: r["median"] * 1000 for r in data["results"]}
            cpu = {r["command"]: (r["user"] + r["system"]) * 1000 for r in data["results"]}
            jobs.append({"id": job_id, "label": label, "kind": kind,
                         "rss_mb": int(rss_kb) / 1024 if rss_kb else None, "ms": medians,
                         "cpu": cpu.get("tarvolin"), "copy_cpu": cpu.get("copy limit")})
    return jobs


def judge(job):
    """Rows of (value text, verdict) for the targets that apply to a job."""
    ms = job["ms"]
    tv = ms.get("tarvolin")
    copy = ms.get("copy limit")
    peers = [ms[p] for p in PEERS if p in ms]
    copy_ratio = tv / copy if tv is not None and copy else None
    peer_ratio = tv / min(peers) if tv is not None and peers else None
    failed = []
    if job["kind"] in COPY_TARGET and copy_ratio is not None:
        if copy_ratio > COPY_TARGET[job["kind"]]:
            failed.append("copy ≤ %.1f×" % COPY_TARGET[job["kind"]])
    if peer_ratio is not None and peer_ratio > PEER_TARGET:
        failed.append("2× peer")
    if job["kind"] == "info-big" and tv is not None and tv >= INFO_BIG_TARGET_MS:
        failed.append("< 50 ms")
    if job["rss_mb"] is not None and job["rss_mb"] >= RSS_TARGET_MB:
        failed.append("< 64 MB")
    return copy_ratio, peer_ratio, failed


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
    jobs = load_jobs(results)
    with open(os.path.join(results, "meta.json")) as f:
        meta = json.load(f)
    head = ["| Job | tarvolin ms | (CPU ms) | copy limit ms | ffmpeg ms | mp3splt ms | ffprobe ms "
            "| tarvolin / copy | (CPU) | tarvolin / fastest peer | peak RSS MB | targets |",
            "|---|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|---|"]
    rows = []
    all_ok = True
    for job in jobs:
        ms = job["ms"]
        copy_ratio, peer_ratio, failed = judge(job)
        all_ok = all_ok and not failed
        rss = "–" if job["rss_mb"] is None else "%.1f" % job["rss_mb"]
        cpu_ratio = job["cpu"] / job["copy_cpu"] if job["cpu"] and job["copy_cpu"] else None
        rows.append("| %s | %s | %s | %s | %s | %s | %s | %s | (%s) | %s | %s | %s |" % (
            job["label"], fmt_ms(ms.get("tarvolin")), fmt_ms(job["cpu"]),
            fmt_ms(ms.get("copy limit")),
            fmt_ms(ms.get("ffmpeg")), fmt_ms(ms.get("mp3splt")), fmt_ms(ms.get("ffprobe")),
            fmt_ratio(copy_ratio), fmt_ratio(cpu_ratio), fmt_ratio(peer_ratio), rss,
            "ok" if not failed else "MISSED: " + ", ".join(failed)))
    table = "\n".join(head + rows)
    print(table)
    print("\nAll targets met." if all_ok else "\nSome targets were missed.")

    lines = [
        "# Performance",
        "",
        "Medians of one `scripts/bench` run (%s, %s) on %s." % (
            meta["date"], meta["commit"], meta["machine"]),
        "Reproduce with:",
        "",
        "```sh",
        meta["command"],
        "```",
        "",
        "Each job runs %s times (the previews and `info`, which take a few milliseconds, five "
        "times as often) after %s warm-up runs under hyperfine, with its outputs removed "
        "(and `sync`) before every run; inputs are in the page cache. Times are wall-clock "
        "medians, and the targets are judged on them; (CPU ms) is tarvolin's mean user + system "
        "time and (CPU) the same ratio to the copy limit in CPU time, which other work on the "
        "machine disturbs less. The copy limit is `dd bs=1M` of the same number of bytes from "
        "the same input into the same number of output files. Peak memory is the maximum "
        "resident set size of one tarvolin run (`/usr/bin/time -v`). Load average at the "
        "start of the run: %s." % (meta["runs"], meta["warmup"], meta["load"]),
        "",
        table,
        "",
        "Targets: CBR trim, split, preview and join at most 1.5 × the copy limit, VBR at most "
        "2 ×; every job at most half the time of the fastest peer that can do it; `info` on "
        "1 GiB under 50 ms; peak memory under 64 MB. " +
        ("All were met in this run." if all_ok else "Rows marked MISSED were not met."),
        "",
        "Inputs (generated once by `bench/make_data.sh`, kept in `%s`):" % meta["data"],
        "",
    ]
    lines += ["- " + d for d in meta["inputs"]]
    lines += ["", "The jobs and the peers' commands:", ""]
    lines += ["- " + d for d in meta["jobs"]]
    lines += ["", "## Where the time goes", ""] + WHERE_TIME_GOES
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
    if len(argv) >= 6 and argv[1] == "copyplan":
        print(" && ".join(copy_plan(argv[2], argv[3], argv[4], argv[5:])))
        return 0
    if len(argv) == 4 and argv[1] == "report":
        return report(argv[2], argv[3])
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
