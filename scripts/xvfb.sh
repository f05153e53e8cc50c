# Starts an Xvfb display with openbox when none is usable (sourced); sets KOVA_XVFB_PIDS.
kova_start_xvfb() {
  KOVA_XVFB_PIDS=""
  local n
  for n in $(seq 90 130); do
    [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] || break
  done
  Xvfb :$n -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  KOVA_XVFB_PIDS=$!
  for _ in $(seq 100); do [ -e /tmp/.X11-unix/X$n ] && break; sleep 0.05; done
  export DISPLAY=:$n
  openbox --sm-disable >/dev/null 2>&1 &
  KOVA_XVFB_PIDS="$KOVA_XVFB_PIDS $!"
}
kova_stop_xvfb() {
  [ -n "${KOVA_XVFB_PIDS:-}" ] && kill $KOVA_XVFB_PIDS 2>/dev/null || true
}
