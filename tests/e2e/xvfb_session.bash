# Sourced by the end-to-end checks. Checks for the tools named in $e2e_tools,
# makes a work folder that goes when the script ends, starts an Xvfb on a
# free display from $e2e_first_display on, and points Zentyl's files there
# with a network setup file ($work/e2e.zty, extra lines in $e2e_setup).
# Leaves: $work, $display, the array pids (killed at the end).
for tool in Xvfb "${e2e_tools[@]}"; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
work=$(mktemp -d /tmp/zentyl-e2e.XXXXXX)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; rm -rf "$work"; }
trap cleanup EXIT
display=""
for n in $(seq "$e2e_first_display" $((e2e_first_display + 40))); do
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
printf '[Zentyl1]\nDefault_Port=-1\n%s' "${e2e_setup:-}" > "$work/e2e.zty"
printf '[Zentyl]\nDefault_Config=%s\n' "$work/e2e.zty" > "$XDG_CONFIG_HOME/zentyl/zentyl.ini"
