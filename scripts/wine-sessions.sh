# Several Wine sessions side by side, for ctest -j: each a copy of the one
# prepared prefix (far quicker than a wineboot), with its own wineserver and
# Xvfb display, so the tool's mutexes and windows of one session are unseen
# by the others. ctest hands each end-to-end case one session at a time
# (RESOURCE_GROUPS wine_session:1); scripts/wine-run finds the session's
# environment by the id ctest gives. Sourced after wine-env.sh.
# shellcheck shell=bash

PLIX_SESSIONS_DIR="$PLIX_ROOT/build/wine-sessions"
PLIX_SESSION_XVFB_PIDS=()

# plix_sessions_up N: writes $PLIX_SESSIONS_DIR/resources.json for ctest.
# The prepared prefix (WINEPREFIX) has no server running once this returns.
plix_sessions_up() {
  local count="$1" i dir fifo display
  plix_sessions_down
  plix_wine_prefix || return 1
  # A Wine of another version updates the prefix on its first start: here,
  # before the copies share its files.
  plix_wine_first_start || return 1
  # A prefix is copied only while no server writes to it.
  "$WINESERVER" -k >/dev/null 2>&1 || true
  "$WINESERVER" -w
  rm -rf "$PLIX_SESSIONS_DIR"
  mkdir -p "$PLIX_SESSIONS_DIR"
  local ids=()
  for i in $(seq 1 "$count"); do
    dir="$PLIX_SESSIONS_DIR/$i"
    mkdir -p "$dir"
    plix_copy_prefix "$WINEPREFIX" "$dir/prefix" || return 1
    # Xvfb picks a free display itself and names it on the pipe once it
    # listens: no race with another run picking the same number.
    fifo="$dir/display.fifo"
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 "${PLIX_XVFB_SCREEN:-2560x1440x24}" -nolisten tcp \
      3>"$fifo" >/dev/null 2>&1 &
    PLIX_SESSION_XVFB_PIDS+=($!)
    display=""
    read -r -t 30 display <"$fifo" || true
    rm -f "$fifo"
    if [ -z "$display" ]; then echo "wine-sessions: Xvfb did not start for session $i" >&2; return 1; fi
    printf 'export PLIX_WINEPREFIX=%q\nexport DISPLAY=:%s\n' "$dir/prefix" "$display" >"$dir/env"
    ids+=("{\"id\":\"$i\",\"slots\":1}")
  done
  # One server for each session's whole life, and its desktop's keeper as
  # its first program (see plix_desktop_keeper_start); the sessions start
  # side by side.
  local pids=() rc=0 pid
  for i in $(seq 1 "$count"); do
    (
      export WINEPREFIX="$PLIX_SESSIONS_DIR/$i/prefix"
      export DISPLAY
      DISPLAY="$(sed -n 's/^export DISPLAY=//p' "$PLIX_SESSIONS_DIR/$i/env")"
      "$WINESERVER" -p && plix_desktop_keeper_start
    ) &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || rc=1; done
  [ "$rc" -eq 0 ] || { echo "wine-sessions: a session's server did not start" >&2; return 1; }
  local IFS=,
  printf '{"version":{"major":1,"minor":0},"local":[{"wine_session":[%s]}]}\n' "${ids[*]}" \
    >"$PLIX_SESSIONS_DIR/resources.json"
}

# The system folders (1.2 GB of DLLs Wine only reads once the prefix is
# made) are linked, not copied; the registry and the users' folders are the
# copy's own.
plix_copy_prefix() {
  local from="$1" to="$2" shared=(system32 syswow64 winsxs) d
  mkdir -p "$to" || return 1
  tar -C "$from" "${shared[@]/#/--exclude=./drive_c/windows/}" -cf - . | tar -C "$to" -xf - || return 1
  for d in "${shared[@]}"; do
    [ -d "$from/drive_c/windows/$d" ] || continue
    cp -al "$from/drive_c/windows/$d" "$to/drive_c/windows/" || return 1
  done
}

# Each session's busy time: the sum of its runs' times (scripts/wine-run logs
# them), one line per session.
plix_sessions_report() {
  local dir
  for dir in "$PLIX_SESSIONS_DIR"/*/; do
    [ -f "$dir/env" ] || continue
    awk -v s="$(basename "$dir")" '{ n++; t += $1 } END { printf "  session %s: %d runs, %d s busy\n", s, n, t }' \
      "$dir/runs.log" 2>/dev/null || printf '  session %s: no runs\n' "$(basename "$dir")"
  done
}

plix_sessions_down() {
  local dir pid
  for dir in "$PLIX_SESSIONS_DIR"/*/; do
    [ -d "$dir/prefix" ] || continue
    WINEPREFIX="$dir/prefix" "$WINESERVER" -k >/dev/null 2>&1 || true
  done
  for pid in "${PLIX_SESSION_XVFB_PIDS[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  PLIX_SESSION_XVFB_PIDS=()
}
