#!/usr/bin/env bash
# End to end under Xvfb: Zentyl started with HOST PORT against a scripted
# host shows a window titled "Zentyl" with the host's coloured cells, sends
# the word a left click picks, and ends when the host closes.
set -u
build=${1:-build}
e2e_tools=(xdotool convert python3)
e2e_first_display=90
source "$(dirname "$0")/xvfb_session.bash"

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

# Find the red block of the host's screen in a screenshot (again, while the
# screen has not come yet on a busy machine).
find_red() {
  import -window root "$work/shot.png" || fail "no screenshot"
  convert "$work/shot.png" -depth 8 rgb:"$work/shot.rgb"
  python3 - "$work/shot.rgb" <<'PY'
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
}
sleep 1.5
left=-1
for _ in $(seq 10); do
  read -r left top <<<"$(find_red)"
  [ "$left" -ge 0 ] && break
  sleep 0.5
done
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
