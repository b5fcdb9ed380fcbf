#!/bin/bash
# The Unix halves of the save's attack cases: what no Win32 call can do.
#
#   save_attack.sh pin MARK CFG OUT peek|hold|kill
#     Finds the tool's process (the first whose command line names a
#     plixcfg.exe in a path holding MARK), writes OUT/ready, and stops it
#     the moment CFG's first bytes change (its save has begun to write the
#     file). Then writes OUT/pinned: the names beside CFG, and every file
#     under the saver's %LOCALAPPDATA%\plixcfg as "MODE UID:GID PATH" (its
#     Wine prefix to OUT/prefix; CFG's size and the tool's open files to
#     OUT/state). peek: goes on at once; hold: goes on once OUT/go appears;
#     kill: copies CFG to OUT/read (a program reading the name before the
#     tool's next start), then kills it.
#     OUT/missed instead, saying why, when the save never began.
#
#   save_attack.sh swap UID DIR TARGET STOP
#     As UID (the players' group), renames a link to TARGET over every
#     plix.cfg.journal or plix.cfg.*.tmp that appears in DIR, until STOP
#     appears; then writes how many to STOP.count.
#
# Every wait is bounded, and a stopped process is never left stopped.
set -u
limit=150

# Under Wine a process's command line is its Windows one.
tool_process() {
  local line name
  for name in /proc/[0-9]*/cmdline; do
    line=""
    IFS= read -r -d '' line 2>/dev/null <"$name"
    case $line in
      *"$1"*plixcfg.exe*) name=${name#/proc/}; echo "${name%/cmdline}"; return 0 ;;
    esac
  done
  return 1
}

pin() {
  local mark=$1 cfg=$2 out=$3 how=$4 pid="" old now
  local end=$((SECONDS + limit))
  IFS= read -r -N 32 old <"$cfg" || { echo "no $cfg" >"$out/missed"; return 1; }
  while ! pid=$(tool_process "$mark"); do
    [ $SECONDS -lt $end ] || { echo "no process with the mark" >"$out/missed"; return 1; }
    sleep 0.05
  done
  # Ahead of the tool, whose save the load of a shared machine must not
  # let past before this looks.
  renice -n -5 -p $$ >/dev/null
  : >"$out/ready"
  while IFS= read -r -N 32 now <"$cfg" 2>/dev/null && [ "$now" = "$old" ]; do
    kill -0 "$pid" 2>/dev/null || { echo "the tool ended before its save wrote" >"$out/missed"; return 1; }
    [ $SECONDS -lt $end ] || { echo "no save within ${limit}s" >"$out/missed"; return 1; }
  done
  kill -STOP "$pid"
  local prefix dir
  prefix=$(tr '\0' '\n' <"/proc/$pid/environ" | sed -n 's/^WINEPREFIX=//p')
  dir=$(dirname "$cfg")
  echo "$prefix" >"$out/prefix"
  # Where the save was when stopped, for a failure's message.
  { stat -c '%s bytes' "$cfg"; for fd in /proc/"$pid"/fd/*; do readlink "$fd"; done | grep -e plix -e journal; } \
    >"$out/state" 2>&1
  {
    echo "beside:"
    ls -A "$dir"
    echo "journals:"
    [ -n "$prefix" ] && find "$prefix/drive_c/users" -path '*/AppData/Local/plixcfg/*' ! -type d \
      -printf '%m %U:%G %p\n' 2>/dev/null
  } >"$out/pinned.part"
  case $how in
    kill)
      cp "$cfg" "$out/read"
      kill -KILL "$pid"
      ;;
    hold)
      mv "$out/pinned.part" "$out/pinned"
      while [ ! -e "$out/go" ] && [ $SECONDS -lt $end ]; do sleep 0.05; done
      kill -CONT "$pid"
      return 0
      ;;
    *) kill -CONT "$pid" ;;
  esac
  mv "$out/pinned.part" "$out/pinned"
}

swap() {
  local uid=$1 dir=$2 target=$3 stop=$4
  local swapped
  swapped=$(setpriv --reuid="$uid" --regid=60 --groups=60 bash -c '
    dir=$1 target=$2 stop=$3 swapped=0
    while [ ! -e "$stop" ] && [ $SECONDS -lt '"$limit"' ]; do
      for name in "$dir"/plix.cfg.journal "$dir"/plix.cfg.*.tmp; do
        [ -e "$name" ] && [ ! -L "$name" ] || continue
        ln -s "$target" "$dir/.swap" && mv -fT "$dir/.swap" "$name" && swapped=$((swapped + 1))
      done
    done
    echo "$swapped"' swap "$dir" "$target" "$stop")
  echo "$swapped" >"$stop.count.part" && mv "$stop.count.part" "$stop.count"
}

case ${1:-} in
  pin) shift; pin "$@" ;;
  swap) shift; swap "$@" ;;
  *) echo "usage: save_attack.sh pin|swap ..." >&2; exit 2 ;;
esac
