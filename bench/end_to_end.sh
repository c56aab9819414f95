#!/usr/bin/env bash
# End-to-end figures under Xvfb, in one run:
#   - the flood: a flood host on 127.0.0.1 sends MEGABYTES of MUD-like output
#     and ESC [ 6 n; the time runs from the first byte sent to the status
#     answer received. Readers: the plain C reader with 1000-byte socket
#     buffers (the ceiling), the same with default buffers, Zentyl started
#     with HOST PORT in an 80 x 25 window (glyph mode, the default), and st
#     running socat in a raw tty. Peak memory from /usr/bin/time -v.
#   - the engine alone: the receive path with the scroll-back store and the
#     painter into an offscreen window against libvterm's screen layer, on the
#     same stream (ENGINE_MEGABYTES of it).
#   - latency: host byte to screen while idle, key press to socket.
#   - idle: CPU used by Zentyl connected to a host that sends nothing.
#
#   bench/end_to_end.sh [BUILD] [MEGABYTES] [ENGINE_MEGABYTES]   (build, 50, 5)
set -u
build=$(cd "${1:-build}" && pwd)
megabytes=${2:-50}
engine_megabytes=${3:-5}
bench=$build/bench
for tool in Xvfb xdotool /usr/bin/time; do
  command -v $tool >/dev/null || { echo "missing: $tool (tools/install-deps.sh installs it)"; exit 1; }
done
work=$(mktemp -d /tmp/zentyl-bench.XXXXXX)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; rm -rf "$work"; }
trap cleanup EXIT

display=""
for n in $(seq 140 180); do
  [ -e /tmp/.X$n-lock ] && continue
  Xvfb :$n -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do [ -e /tmp/.X11-unix/X$n ] && break; sleep 0.1; done
  if [ -e /tmp/.X11-unix/X$n ]; then display=:$n; break; fi
done
[ -n "$display" ] || { echo "no X server could start"; exit 1; }
export DISPLAY=$display XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run
mkdir -p "$XDG_CONFIG_HOME/zentyl" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
printf '[Zentyl1]\nDefault_Port=-1\nScreen_Size=25\n' > "$work/bench.zty"
printf '[Zentyl]\nDefault_Config=%s\n' "$work/bench.zty" > "$XDG_CONFIG_HOME/zentyl/zentyl.ini"

"$bench/flood_host" --make "$work/stream" "$megabytes"
"$bench/flood_host" --make "$work/engine-stream" "$engine_megabytes"
echo "stream: $megabytes MB of MUD-like output ($(nproc) cores, $(uname -r))"

rate_of() { sed -n 's/.*MB\/s \([0-9.]*\).*/\1/p' "$1"; }
peak_of() { awk -F': ' '/Maximum resident set size/ {printf "%.1f", $2 / 1024}' "$1"; }

# One reader against one flood: flood FILE-PREFIX COMMAND... (PORT in the command is replaced).
flood() {
  local name=$1; shift
  rm -f "$work/port"
  "$bench/flood_host" "$work/stream" "$work/port" 300 > "$work/$name.rate" 2> "$work/$name.host" &
  local host=$!
  for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.05; done
  local port; port=$(cat "$work/port")
  local args=()
  for a in "$@"; do args+=("${a//PORT/$port}"); done
  /usr/bin/time -v -o "$work/$name.time" "${args[@]}" > "$work/$name.log" 2>&1 &
  local reader=$!
  wait $host
  for _ in $(seq 100); do kill -0 $reader 2>/dev/null || break; sleep 0.1; done
  kill $reader 2>/dev/null
  wait $reader 2>/dev/null
}

flood reader_small "$bench/plain_reader" 127.0.0.1 PORT
flood reader_default "$bench/plain_reader" --default-buffers 127.0.0.1 PORT
flood zentyl env QT_QPA_PLATFORM=xcb "$build/zentyl" 127.0.0.1 PORT
ceiling=$(rate_of "$work/reader_small.rate")
printf '  %-44s %8s MB/s\n' "plain reader, 1000-byte socket buffers" "$ceiling"
printf '  %-44s %8s MB/s\n' "plain reader, default socket buffers" "$(rate_of "$work/reader_default.rate")"
z=$(rate_of "$work/zentyl.rate")
if [ -n "$z" ]; then
  printf '  %-44s %8s MB/s  %.2f of the ceiling, peak %s MiB\n' "Zentyl 80 x 25, glyph mode" "$z" \
    "$(echo "$z / $ceiling" | bc -l)" "$(peak_of "$work/zentyl.time")"
else
  echo "  Zentyl: no figure ($(cat "$work/zentyl.host"))"; tail -5 "$work/zentyl.log"
fi
if command -v st >/dev/null && command -v socat >/dev/null; then
  flood st st -g 80x25 -e sh -c 'stty raw -echo; exec socat - TCP:127.0.0.1:PORT'
  s=$(rate_of "$work/st.rate")
  if [ -n "$s" ]; then
    printf '  %-44s %8s MB/s  %.2f of the ceiling, peak %s MiB\n' "st 80 x 25 with socat" "$s" \
      "$(echo "$s / $ceiling" | bc -l)" "$(peak_of "$work/st.time")"
    [ -n "$z" ] && printf '  Zentyl / st: %.2f\n' "$(echo "$z / $s" | bc -l)"
  else
    echo "  st: no figure ($(cat "$work/st.host"))"
  fi
else
  echo "  st: not installed (Debian's stterm and socat)"
fi

echo "engine alone, $engine_megabytes MB in reads of 2048 bytes, 80 x 25:"
QT_QPA_PLATFORM=offscreen "$bench/bench_terminal" "$work/engine-stream" 2>/dev/null | sed -n 's/^  /    /p' | head -4 > "$work/engine"
cat "$work/engine"
if [ -x "$bench/vterm_engine" ]; then
  v=$("$bench/vterm_engine" "$work/engine-stream" | sed -n 's/vterm MB\/s \([0-9.]*\).*/\1/p')
  printf '    %-28s %8s MB/s\n' "libvterm screen layer" "$v"
  g=$(awk '/glyph bitmaps, no cache/ {print $(NF-1)}' "$work/engine")
  [ -n "$g" ] && printf '    glyph mode / libvterm: %.2f\n' "$(echo "$g / $v" | bc -l)"
fi

if [ -x "$bench/latency_probe" ]; then
  rm -f "$work/port" "$work/window"
  "$bench/latency_probe" "$work/port" "$work/window" 30 > "$work/latency" 2>&1 &
  probe=$!
  for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.05; done
  QT_QPA_PLATFORM=xcb "$build/zentyl" 127.0.0.1 "$(cat "$work/port")" > "$work/latency.log" 2>&1 &
  zentyl=$!
  pids+=($zentyl)
  for _ in $(seq 100); do
    win=$(xdotool search --pid $zentyl --name '^Zentyl' 2>/dev/null | head -1)
    [ -n "$win" ] && break
    sleep 0.1
  done
  echo "$win" > "$work/window"
  wait $probe
  echo "latency:"
  sed 's/^/    /' "$work/latency"
  kill $zentyl 2>/dev/null
fi

rm -f "$work/port"
"$bench/flood_host" --idle 12 "$work/port" &
idle_host=$!
for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.05; done
QT_QPA_PLATFORM=xcb "$build/zentyl" 127.0.0.1 "$(cat "$work/port")" > "$work/idle.log" 2>&1 &
zentyl=$!
pids+=($zentyl)
sleep 2
ticks() { awk '{print $14 + $15}' /proc/$zentyl/stat; }
t0=$(ticks); sleep 8; t1=$(ticks)
printf 'idle, connected, nothing arriving: %.2f%% of one core\n' "$(echo "($t1 - $t0) * 100 / $(getconf CLK_TCK) / 8" | bc -l)"
wait $idle_host
