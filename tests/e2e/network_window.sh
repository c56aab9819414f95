#!/usr/bin/env bash
# End to end under Xvfb: Zentyl started with HOST PORT against a scripted
# host shows a window titled "Zentyl" with the host's coloured cells, sends
# the word a left click picks, and ends when the host closes.
set -u
build=${1:-build}
for tool in Xvfb xdotool convert python3; do
  command -v $tool >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
work=$(mktemp -d /tmp/zentyl-e2e.XXXXXX)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; rm -rf "$work"; }
trap cleanup EXIT
display=""
for n in $(seq 90 130); do
  [ -e /tmp/.X$n-lock ] && continue
  Xvfb :$n -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do [ -e /tmp/.X11-unix/X$n ] && break; sleep 0.1; done
  if [ -e /tmp/.X11-unix/X$n ]; then display=:$n; break; fi
done
[ -n "$display" ] || { echo "SKIP: no X server could start"; exit 77; }
export DISPLAY=$display QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run
mkdir -p "$XDG_CONFIG_HOME/zentyl" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
printf '[Zentyl1]\nDefault_Port=-1\n' > "$work/e2e.zty"
printf '[Zentyl]\nDefault_Config=%s\n' "$work/e2e.zty" > "$XDG_CONFIG_HOME/zentyl/zentyl.ini"

python3 "$(dirname "$0")/scripted_host.py" "$work/port" "$work/received" "$work/close" &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
port=$(cat "$work/port")
"$build/zentyl" 127.0.0.1 "$port" > "$work/zentyl.log" 2>&1 &
zentyl=$!
pids+=($zentyl)

fail() { echo "FAIL: $*"; cat "$work/zentyl.log"; exit 1; }
win=""
for _ in $(seq 100); do
  win=$(xdotool search --name '^Zentyl$' 2>/dev/null | head -1)
  [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || fail "no window titled Zentyl"

# Find the red block of the host's screen in a screenshot.
sleep 1.5
import -window root "$work/shot.png" || fail "no screenshot"
convert "$work/shot.png" -depth 8 rgb:"$work/shot.rgb"
read -r left top <<<"$(python3 - "$work/shot.rgb" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
w = 1280
best = None
for i in range(0, len(data), 3):
    r, g, b = data[i], data[i + 1], data[i + 2]
    if r > 60 and g < 30 and b < 30:
        y, x = divmod(i // 3, w)
        if best is None or (y, x) < best:
            best = (y, x)
print(*(best[::-1] if best else (-1, -1)))
PY
)"
[ "$left" -ge 0 ] || fail "no red cell on the screen"
echo "red block at $left,$top"

# Click on "hello" (columns 6..10, the block is columns 0..4 with cells 10 wide).
xdotool mousemove $((left + 7 * 10 + 3)) $((top + 8)) click 1
for _ in $(seq 50); do grep -q "hello" "$work/received" 2>/dev/null && break; sleep 0.1; done
got=$(cat "$work/received" 2>/dev/null)
[ "$got" = " hello " ] || [ "$got" = "hello " ] || fail "the host received '$got' for the click"

touch "$work/close"
for _ in $(seq 100); do kill -0 $zentyl 2>/dev/null || break; sleep 0.1; done
kill -0 $zentyl 2>/dev/null && fail "Zentyl did not end when the host closed"
echo "PASS"
