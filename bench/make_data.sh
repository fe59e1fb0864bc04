#!/usr/bin/env bash
# Makes the benchmark's input files once and keeps them: a 60-minute 128 kbit/s CBR file, a
# 60-minute VBR file (lame -V 2), twenty 3-minute CBR files and 1 GiB CBR and VBR files made by
# repeating the frames of the 60-minute ones. Usage: bench/make_data.sh DATA_DIR
# The audio is generated (pink noise under a swept tone with a slow tremolo), so it is never
# silence and the VBR encoder has to vary its frame sizes.
set -euo pipefail
data=$1
mkdir -p "$data/short"

# Generated audio for SECONDS seconds, as raw 16-bit stereo on stdout; FREQ varies the tone
# between files. Raw rather than WAV: a WAV header written to a pipe carries no true length.
synth() {
    local seconds=$1 freq=$2
    sox -q -n -r 44100 -c 2 -b 16 -e signed-integer -t raw - \
        synth "$seconds" pinknoise mix sine "$freq"-$((freq * 4)) tremolo 0.2 90 vol 0.5
}

# Runs "$@" to make $target through a temporary name, so an interrupted run leaves no half file.
make_once() {
    local target=$1
    shift
    [ -s "$target" ] && return 0
    echo "bench: making $target" >&2
    "$@" "$target.part"
    mv "$target.part" "$target"
}

# lame warns that its WAV reader might seek in raw input; with -r it reads the pipe as it comes.
raw=(-r -s 44.1 --bitwidth 16 --signed --little-endian)
quiet_lame() { lame --quiet "${raw[@]}" "$@" 2> >(grep -v -e libsndfile -e 'Compile without' >&2); }
encode_cbr() { synth "$1" "$2" | quiet_lame -b 128 --cbr - "$3"; }
encode_vbr() { synth "$1" "$2" | quiet_lame -V 2 - "$3"; }

make_once "$data/hour-cbr.mp3" encode_cbr 3600 110
make_once "$data/hour-vbr.mp3" encode_vbr 3600 110
for i in $(seq -w 1 20); do
    make_once "$data/short/track$i.mp3" encode_cbr 180 $((100 + 10#$i * 20))
done

# 1 GiB: the whole 60-minute file, then its frames again (without its leading Info or Xing frame)
# until the size is reached. Every repetition ends on a frame boundary, so the stream stays valid;
# the VBR file keeps the Xing frame of the original, whose counts then fall short.
repeat_frames() {
    python3 - "$1" "$2" <<'PY'
import sys
src, dst = sys.argv[1], sys.argv[2]
data = open(src, "rb").read()
b = data[:4]
assert b[0] == 0xFF and (b[1] & 0xE0) == 0xE0, src + " must start with a frame"
bitrate = [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320][b[2] >> 4]
rate = [44100, 48000, 32000][(b[2] >> 2) & 3]
first = 144000 * bitrate // rate + ((b[2] >> 1) & 1)
body = data[first:]
with open(dst, "wb") as out:
    out.write(data)
    size = len(data)
    while size < 1 << 30:
        out.write(body)
        size += len(body)
PY
}
make_once "$data/big-cbr.mp3" repeat_frames "$data/hour-cbr.mp3"
make_once "$data/big-vbr.mp3" repeat_frames "$data/hour-vbr.mp3"

# Four quarters of the 60-minute VBR file, each behind its own Xing frame, for a VBR join (made
# by mp3splt in frame mode; its short tail piece is left out).
quarters() {
    local dir=$1
    rm -rf "$dir" && mkdir -p "$dir"
    mp3splt -Q -f -d "$dir" -o 'quarter@n' -t 15.00 "$data/hour-vbr.mp3"
    rm -f "$dir/quarter5.mp3"
}
make_once "$data/vbr-quarters" quarters
