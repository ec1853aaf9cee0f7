#!/usr/bin/env bash
# Measures the running program on the demo world under a virtual X server (1920x1080): its CPU
# time while nothing is touched, and the frame times its frame log reports for refresh frames and
# for the frames after 100-pixel pans, the frame drawn after each drag's release apart from the
# others. Needs an optimised build (bash scripts/run.sh builds one).
#
#   bash scripts/measure_frames.sh [--ships N] [--scale N] [--basemap MAP] [--fill S] [--idle S]
#                                  [--pans N] [--cores LIST] [--bin DIR] [--out DIR]
#
#   --ships N   ships the demo services simulate (their default few hundred when not given)
#   --scale N   the view's scale 1:N as the status bar shows it, centred on the fairway (48370: the
#               hull band with tracks)
#   --basemap M the online base map under the chart, as the settings page chooses it: road,
#               satellite or none (none); the demo services serve its tiles
#   --fill S    seconds to let the ships' past tracks fill before measuring (380)
#   --idle S    seconds of idle CPU measured, pointer at rest, no input (60)
#   --pans N    drags of 100 px (press, five moves of 20 px, release) after the idle minute (40)
#   --cores L   runs everything it starts (the X server, the demo services, the program and its
#               threads, the input tool) on the processors of the list L only, as taskset -c takes
#               it (0-3, 0,2): the program then sizes its threads to them. Other work on the machine
#               is left to the one who measures (its load is printed with the figures)
#   --bin DIR   the build folder holding corvane and tools/demoservices (build/release)
#   --out DIR   where the frame log, the program's output and summary.txt go (a new temporary folder)
#
# The machine's load (uptime) is printed with the figures: on a shared machine, compare only
# figures measured back to back.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

ships=()
scale=48370
basemap=none
fill=380
idle=60
pans=40
bin=build/release
out=""
pin=()
while [ $# -gt 0 ]; do
  case "$1" in
    --cores) pin=(taskset -c "$2"); shift 2 ;;
    --ships) ships=(--ships "$2"); shift 2 ;;
    --scale) scale=$2; shift 2 ;;
    --basemap) basemap=$2; shift 2 ;;
    --fill) fill=$2; shift 2 ;;
    --idle) idle=$2; shift 2 ;;
    --pans) pans=$2; shift 2 ;;
    --bin) bin=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    *) echo "usage: see the head of $0" >&2; exit 2 ;;
  esac
done
case "$basemap" in
  road) online=0 ;;
  satellite) online=1 ;;
  none) online=2 ;;
  *) echo "--basemap takes road, satellite or none" >&2; exit 2 ;;
esac
bin=$(realpath "$bin")
[ -x "$bin/corvane" ] || { echo "no $bin/corvane: build it first (bash scripts/run.sh)" >&2; exit 1; }
if [ ${#pin[@]} -gt 0 ] && ! "${pin[@]}" true; then
  echo "taskset cannot pin to those processors" >&2
  exit 2
fi
out=${out:-$(mktemp -d /tmp/corvane-measure.XXXXXX)}
mkdir -p "$out"
out=$(realpath "$out")
base="$out/world"
rm -rf "$base"
mkdir -p "$base"

pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill -TERM "${pids[$i]}" 2>/dev/null || true
    wait "${pids[$i]}" 2>/dev/null || true
  done
}
trap cleanup EXIT

# A free display number.
display=""
for n in $(shuf -i 200-899 -n 50); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "no free display" >&2; exit 1; }
"${pin[@]}" Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done

"${pin[@]}" "$bin/tools/demoservices/corvane-demo-services" --base "$base" --charts "$root/resources/charts" \
  --ready-file "$base/services.ready" "${ships[@]}" >"$out/services.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 3000); do [ -f "$base/services.ready" ] && break; sleep 0.1; done
[ -f "$base/services.ready" ] || { echo "the demo services did not start (see $out/services.log)" >&2; exit 1; }

# The view: the demo world's centre on the fairway, at the chosen scale. The status bar (and the
# ship layer's choice of marks) reads the scale along the projection's equator; the stored scale is
# the true one at the view's centre, smaller by the parallel's radius over the equator's (WGS 84).
cfg="$base/Vantir.Corvane/.vantir.cfg"
lat=$(sqlite3 "$cfg" "SELECT val FROM config WHERE key='ChartCenterY'")
stored=$(python3 -c "import math, sys
n, lat = float(sys.argv[1]), math.radians(float(sys.argv[2]))
e2 = 0.00669437999014
print(f'{n * math.cos(lat) / math.sqrt(1 - e2 * math.sin(lat) ** 2):.6f}')" "$scale" "$lat")
sqlite3 "$cfg" "UPDATE config SET val='$stored' WHERE key='ChartScale'"
# The online base map, stored as the settings page stores the operator's choice.
sqlite3 "$cfg" "INSERT OR REPLACE INTO config(key,val) VALUES('OnlineMap','$online')"

# A program without the frame log (an older build) leaves it empty: its CPU time is still measured.
: >"$out/frames.log"
DISPLAY=$display CORVANE_BASE=$base CORVANE_QUIET=1 CORVANE_FRAME_LOG="$out/frames.log" \
  "${pin[@]}" "$bin/corvane" >"$out/corvane.log" 2>&1 &
program=$!
pids+=($program)
export DISPLAY=$display

cores="all $(nproc --all) processors"
[ ${#pin[@]} -gt 0 ] && cores="processors ${pin[2]}"
echo "measure: program $program on $display ($cores), base map $basemap, results in $out; letting the tracks fill for ${fill} s"
sleep "$fill"
kill -0 "$program" || { echo "the program ended (see $out/corvane.log)" >&2; exit 1; }

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
lines() { wc -l <"$out/frames.log"; }

xdo() { "${pin[@]}" xdotool "$@"; }

# Idle: the pointer at rest in a corner, no input.
xdo mousemove 1900 1060
sleep 2
idle_first=$(($(lines) + 1))
load_idle=$(uptime)
t0=$(cpu_ticks "$program")
s0=$(date +%s.%N)
sleep "$idle"
t1=$(cpu_ticks "$program")
s1=$(date +%s.%N)
idle_last=$(lines)
hz=$(getconf CLK_TCK)

# Pans: press in the middle of the chart, five moves of 20 px, release; then wait for the frame.
# The log's lines before each press and at each release mark the frames of each drag: those shown
# while the button was down, and those shown after it was released (the frame of the last move,
# unless it was shown before the release).
pan_first=$(($(lines) + 1))
load_pans=$(uptime)
: >"$out/drags.txt"
for k in $(seq 1 "$pans"); do
  dir=$(( k % 2 == 0 ? -1 : 1 ))
  pressed=$(lines)
  xdo mousemove 900 600 mousedown 1
  for _ in 1 2 3 4 5; do xdo mousemove_relative -- $((20 * dir)) 0; done
  xdo mouseup 1
  echo "$pressed $(lines)" >>"$out/drags.txt"
  sleep 1.5
done
pan_last=$(lines)
# The program's memory: resident now and at its peak (the base map's kept pictures included).
memory=$(awk '/^VmRSS|^VmHWM/ { printf "%s %.0f MiB  ", $1, $2 / 1024 }' "/proc/$program/status")

python3 - "$out/frames.log" "$idle_first" "$idle_last" "$pan_first" "$pan_last" \
  "$t0" "$t1" "$s0" "$s1" "$hz" "$load_idle" "$load_pans" "$out/drags.txt" "$basemap" "$memory" <<'EOF' | tee "$out/summary.txt"
import statistics, sys
path, i0, i1, p0, p1 = sys.argv[1], *map(int, sys.argv[2:6])
t0, t1, s0, s1, hz = int(sys.argv[6]), int(sys.argv[7]), float(sys.argv[8]), float(sys.argv[9]), int(sys.argv[10])
rows = [l.split() for l in open(path)]
def part(a, b): return rows[a - 1:b]
def pct(v, q): v = sorted(v); return v[min(len(v) - 1, int(q * len(v)))] if v else float('nan')
def line(name, v): print(f"  {name:28s} n={len(v):4d}  median {pct(v, 0.5):8.2f}  p90 {pct(v, 0.9):8.2f}  max {max(v) if v else float('nan'):8.2f}")
# The frame's parts (name=value fields after the first four, from builds that log them): medians of
# the times, and how often each word of `drawn` came.
def parts(v):
    fields = [dict(f.split('=', 1) for f in r[4:] if '=' in f) for r in v]
    fields = [f for f in fields if f]
    if not fields: return
    said = []
    for name in ('tries', 'since', 'cpu', 'layers', 'tiles', 'webtiles'):
        got = [float(f[name]) for f in fields if name in f]
        if got: said.append(f"{name} {pct(got, 0.5):.4g}")
    words = {}
    for f in fields: words[f.get('drawn', '-')] = words.get(f.get('drawn', '-'), 0) + 1
    print(f"  {'':28s} medians: {', '.join(said)}; drawn: {', '.join(f'{w} {n}' for w, n in sorted(words.items()))}")
idle = part(i0, i1)
print(f"base map: {sys.argv[14]}; memory: {sys.argv[15].strip()}")
print(f"idle {s1 - s0:.0f} s: CPU {100.0 * (t1 - t0) / hz / (s1 - s0):.2f} % of a core   [{sys.argv[11].strip()}]")
starts = [float(r[0]) for r in idle]
print(f"  frames while idle: {len(idle)} ({', '.join(sorted(set(r[1] for r in idle))) or 'none'})")
if len(starts) > 1:
    gaps = [b - a for a, b in zip(starts, starts[1:])]
    print(f"  interval between frames: median {statistics.median(gaps) * 1000:.0f} ms")
line("refresh frames (ms)", [float(r[2]) for r in idle if r[1] == 'refresh'])
parts([r for r in idle if r[1] == 'refresh'])
pan = part(p0, p1)
print(f"pans [{sys.argv[12].strip()}]")
line("frames after a pan (ms)", [float(r[2]) for r in pan if r[1] == 'pan'])
parts([r for r in pan if r[1] == 'pan'])
# Each drag's lines: from its press to its release, and from its release to the next press.
drags = [tuple(map(int, l.split())) for l in open(sys.argv[13])]
ends = [d[0] for d in drags[1:]] + [p1]
held = [r for (a, b), e in zip(drags, ends) for r in rows[a:b] if r[1] == 'pan']
released = [r for (a, b), e in zip(drags, ends) for r in rows[b:e] if r[1] == 'pan']
line("  shown while pressed (ms)", [float(r[2]) for r in held])
parts(held)
line("  shown after a release (ms)", [float(r[2]) for r in released])
parts(released)
line("refresh frames (ms)", [float(r[2]) for r in pan if r[1] == 'refresh'])
ships = [int(r[3]) for r in idle + pan]
print(f"  ships drawn: median {pct(ships, 0.5) if ships else 0}")
EOF
