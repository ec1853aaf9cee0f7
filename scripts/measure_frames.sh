#!/usr/bin/env bash
# Measures the running program on the demo world under a virtual X server (1920x1080): its CPU
# time while nothing is touched, and the frame times its frame log reports for refresh frames and
# for the frames after 100-pixel pans. Needs an optimised build (bash scripts/run.sh builds one).
#
#   bash scripts/measure_frames.sh [--ships N] [--scale N] [--fill S] [--idle S] [--pans N]
#                                  [--bin DIR] [--out DIR]
#
#   --ships N   ships the demo services simulate (their default few hundred when not given)
#   --scale N   the view's scale 1:N as the status bar shows it, centred on the fairway (48370: the
#               hull band with tracks)
#   --fill S    seconds to let the ships' past tracks fill before measuring (380)
#   --idle S    seconds of idle CPU measured, pointer at rest, no input (60)
#   --pans N    drags of 100 px (press, five moves of 20 px, release) after the idle minute (40)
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
fill=380
idle=60
pans=40
bin=build/release
out=""
while [ $# -gt 0 ]; do
  case "$1" in
    --ships) ships=(--ships "$2"); shift 2 ;;
    --scale) scale=$2; shift 2 ;;
    --fill) fill=$2; shift 2 ;;
    --idle) idle=$2; shift 2 ;;
    --pans) pans=$2; shift 2 ;;
    --bin) bin=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    *) echo "usage: see the head of $0" >&2; exit 2 ;;
  esac
done
bin=$(realpath "$bin")
[ -x "$bin/corvane" ] || { echo "no $bin/corvane: build it first (bash scripts/run.sh)" >&2; exit 1; }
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
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done

"$bin/tools/demoservices/corvane-demo-services" --base "$base" --charts "$root/resources/charts" \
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

# A program without the frame log (an older build) leaves it empty: its CPU time is still measured.
: >"$out/frames.log"
DISPLAY=$display CORVANE_BASE=$base CORVANE_QUIET=1 CORVANE_FRAME_LOG="$out/frames.log" \
  "$bin/corvane" >"$out/corvane.log" 2>&1 &
program=$!
pids+=($program)
export DISPLAY=$display

echo "measure: program $program on $display, results in $out; letting the tracks fill for ${fill} s"
sleep "$fill"
kill -0 "$program" || { echo "the program ended (see $out/corvane.log)" >&2; exit 1; }

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
lines() { wc -l <"$out/frames.log"; }

# Idle: the pointer at rest in a corner, no input.
xdotool mousemove 1900 1060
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
pan_first=$(($(lines) + 1))
load_pans=$(uptime)
for k in $(seq 1 "$pans"); do
  dir=$(( k % 2 == 0 ? -1 : 1 ))
  xdotool mousemove 900 600 mousedown 1
  for _ in 1 2 3 4 5; do xdotool mousemove_relative -- $((20 * dir)) 0; done
  xdotool mouseup 1
  sleep 1.5
done
pan_last=$(lines)

python3 - "$out/frames.log" "$idle_first" "$idle_last" "$pan_first" "$pan_last" \
  "$t0" "$t1" "$s0" "$s1" "$hz" "$load_idle" "$load_pans" <<'EOF' | tee "$out/summary.txt"
import statistics, sys
path, i0, i1, p0, p1 = sys.argv[1], *map(int, sys.argv[2:6])
t0, t1, s0, s1, hz = int(sys.argv[6]), int(sys.argv[7]), float(sys.argv[8]), float(sys.argv[9]), int(sys.argv[10])
rows = [l.split() for l in open(path)]
def part(a, b): return rows[a - 1:b]
def pct(v, q): v = sorted(v); return v[min(len(v) - 1, int(q * len(v)))] if v else float('nan')
def line(name, v): print(f"  {name:28s} n={len(v):4d}  median {pct(v, 0.5):8.2f}  p90 {pct(v, 0.9):8.2f}  max {max(v) if v else float('nan'):8.2f}")
idle = part(i0, i1)
print(f"idle {s1 - s0:.0f} s: CPU {100.0 * (t1 - t0) / hz / (s1 - s0):.2f} % of a core   [{sys.argv[11].strip()}]")
starts = [float(r[0]) for r in idle]
print(f"  frames while idle: {len(idle)} ({', '.join(sorted(set(r[1] for r in idle))) or 'none'})")
if len(starts) > 1:
    gaps = [b - a for a, b in zip(starts, starts[1:])]
    print(f"  interval between frames: median {statistics.median(gaps) * 1000:.0f} ms")
line("refresh frames (ms)", [float(r[2]) for r in idle if r[1] == 'refresh'])
pan = part(p0, p1)
print(f"pans [{sys.argv[12].strip()}]")
line("frames after a pan (ms)", [float(r[2]) for r in pan if r[1] == 'pan'])
line("refresh frames (ms)", [float(r[2]) for r in pan if r[1] == 'refresh'])
ships = [int(r[3]) for r in idle + pan]
print(f"  ships drawn: median {pct(ships, 0.5) if ships else 0}")
EOF
