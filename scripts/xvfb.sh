# Starts an Xvfb display with openbox (sourced); sets DISPLAY and KOVA_XVFB_PIDS.
# Xvfb chooses a free display number itself (-displayfd), so parallel runs never share one.
kova_start_xvfb() {
  KOVA_XVFB_PIDS=""
  local numfile n
  command -v Xvfb >/dev/null && command -v openbox >/dev/null \
    || { echo "Xvfb or openbox is not installed: run 'bash scripts/setup-packages.sh' as root" >&2; return 1; }
  numfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$numfile" >/dev/null 2>&1 &
  KOVA_XVFB_PIDS=$!
  for _ in $(seq 600); do [ -s "$numfile" ] && break; sleep 0.05; done
  n=$(tr -dc '0-9' < "$numfile"); rm -f "$numfile"
  if [ -z "$n" ]; then echo "Xvfb did not start (try 'Xvfb -displayfd 1' by hand to see why)" >&2; return 1; fi
  export DISPLAY=:$n
  openbox --sm-disable >/dev/null 2>&1 &
  KOVA_XVFB_PIDS="$KOVA_XVFB_PIDS $!"
  # Windows opened before the window manager runs are not managed by it: wait until it does.
  for _ in $(seq 600); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.05
  done
  echo "openbox did not start on $DISPLAY" >&2
  return 1
}
kova_stop_xvfb() {
  [ -n "${KOVA_XVFB_PIDS:-}" ] && kill $KOVA_XVFB_PIDS 2>/dev/null || true
}
