#!/usr/bin/env bash
# End to end under Xvfb: keys typed with xdotool into the terminal window
# reach a scripted host as the key tables say, and after the host switches
# line mode on, a typed line arrives with its LF.
set -u
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
e2e_tools=(xdotool python3)
e2e_first_display=131
e2e_setup=$'Screen_Size=25\n'
source "$here/xvfb_session.bash"

python3 "$here/keys_host.py" "$work/port" "$work/received" "$work/echo" "$work/line" "$work/close" &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
port=$(cat "$work/port")
"$build/zentyl" 127.0.0.1 "$port" > "$work/zentyl.log" 2>&1 &
zentyl=$!
pids+=($zentyl)

fail() {
  echo "FAIL: $*"
  echo "received:"; od -c "$work/received" 2>/dev/null | head -20
  cat "$work/zentyl.log"
  exit 1
}
win=""
for _ in $(seq 100); do
  win=$(xdotool search --name '^Zentyl' 2>/dev/null | head -1)
  [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || fail "no window titled Zentyl"
sleep 1
xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
sleep 0.3

# What the host has received, as hexadecimal.
received_hex() { python3 -c 'import sys; print(open(sys.argv[1],"rb").read().hex() if __import__("os").path.exists(sys.argv[1]) else "")' "$work/received"; }
wait_for_hex() {
  for _ in $(seq 100); do
    case "$(received_hex)" in *"$1") return 0 ;; esac
    sleep 0.1
  done
  return 1
}

# Terminal mode: each key and the bytes it must send. The connection starts
# with local echo on, so Return sends CR LF. The echo shows the keys on the
# screen too: Ctrl+6 (RS) starts a compact-protocol block there, which
# Ctrl+] (GS) ends, so that the host's later commands are not swallowed.
keys=(a shift+a ctrl+a F1 shift+F1 ctrl+F5 shift+ctrl+F5 Up Left Home End Prior Next Insert Delete
      KP_Add BackSpace Tab Escape shift+2 ctrl+6 ctrl+minus shift+bracketleft ctrl+backslash ctrl+bracketright
      Caps_Lock a shift+a Caps_Lock Return)
expected=$(python3 -c 'print((b"aA\x01\x80\xc8\xd8\x84\x1b[A\x1b[D:0\r:$\r\x02\x06\xf8\xf9+\x08\t\x1b@\x1e\x1f{\x1c\x1d" + b"Aa\r\n").hex())')
for k in "${keys[@]}"; do
  xdotool key --delay 30 "$k"
done
wait_for_hex "$expected" || fail "terminal-mode keys: expected $expected, got $(received_hex)"

# Once the host echoes, Return sends CR alone. The program says nothing back
# to the offer, so on a busy machine a Return may still come before it has
# taken it: such a Return sends CR LF, and the next one is tried.
touch "$work/echo"
sleep 0.5
alone=""
for _ in $(seq 20); do
  : > "$work/received"
  xdotool key --delay 30 Return
  got=""
  for _ in $(seq 100); do
    got=$(received_hex)
    case "$got" in 0d*) break ;; esac
    sleep 0.1
  done
  sleep 0.2  # an LF would follow at once
  got=$(received_hex)
  [ "$got" = "0d" ] && { alone=yes; break; }
  [ "$got" = "0d0a" ] || fail "Return without local echo: expected CR only, got $got"
done
[ -n "$alone" ] || fail "Return kept sending CR LF after the host offered to echo"

# The host switches line mode on; a typed line goes out with its LF only.
: > "$work/received"
touch "$work/line"
term_on=$(python3 -c 'print(b"\nterm on\n".hex())')
wait_for_hex "$term_on" || fail "no answer to the line-mode switch"
: > "$work/received"
xdotool type --delay 30 "look"
xdotool key --delay 30 Return
wait_for_hex "$(python3 -c 'print(b"look\n".hex())')" || fail "line mode: expected look and LF, got $(received_hex)"
: > "$work/received"
xdotool type --delay 30 "kill"
xdotool key --delay 30 ctrl+c
wait_for_hex "$(python3 -c 'print(b"kill\n\x03".hex())')" || fail "line mode: expected kill, LF and 3, got $(received_hex)"

touch "$work/close"
echo "PASS"
