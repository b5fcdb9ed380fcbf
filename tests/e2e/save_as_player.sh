#!/bin/bash
# Runs a Windows program as another uid, in a Wine session of its own: Wine
# serves a prefix only to the uid owning it, so the suite's prefix is copied
# for that uid (the system files hard-linked, read-only to it), and the copy
# and its session end with the program.
#
#   save_as_player.sh UID GID DRIVE_C WORK [NAME=VALUE...] EXE [ARGS...]
#
# DRIVE_C: the suite's drive C:, whose folder is in the prefix. WORK: an
# empty folder for the run; the program's output goes to WORK/out, its exit
# status, once all is over, to WORK/rc. The copy itself lies outside WORK:
# its dosdevices hold links to / and to drive_c, and a Windows program that
# removes WORK (the driver, after a run that outlived its wait) would follow
# them, as Wine's deletes follow links. It stands beside the suite's prefix,
# on its file system, for the hard links.
set -u
uid=$1 gid=$2 work=$4
source=$(cd -P "$3/.." && pwd)
shift 4
vars=()
while [[ $# -gt 0 && $1 == *=* ]]; do vars+=("$1"); shift; done
loader=${WINELOADER:-/usr/lib/wine/wine64}
server=${WINESERVER:-/usr/lib/wine/wineserver64}
prefix=""
as_player() { setpriv --reuid="$uid" --regid="$gid" --groups="$gid" env WINEPREFIX="$prefix" HOME="$work" "$@"; }
# The session's desktop held open from its first start, by the keeper built
# beside EXE, as in the suite's own sessions: Wine closes a desktop a second
# after its last program ends (the prefix's first start is such a program),
# and a tool started as it closes ends at once.
start_keeper() {
  local keeper ready i
  keeper="$(dirname "$1")/e2e_desktop_keeper.exe" ready="$prefix/desktop-keeper.ready"
  [ -f "$keeper" ] || { echo "save_as_player: no $keeper"; return 1; }
  as_player "$loader" "$keeper" "$(printf 'Z:%s' "$ready" | tr '/' '\\')" </dev/null >/dev/null 2>&1 &
  for i in $(seq 1 600); do
    [ -f "$ready" ] && return 0
    sleep 0.1
  done
  echo "save_as_player: the desktop keeper did not come up"
  return 1
}
rc=125
{
  chmod 755 "$work" &&
    prefix=$(mktemp -d "$source.player.XXXXXXXX") &&
    cp -a "$source"/*.reg "$source"/.update-timestamp "$source"/dosdevices "$prefix"/ &&
    mkdir "$prefix/drive_c" &&
    for entry in "$source"/drive_c/*; do
      if [ "$(basename "$entry")" = windows ]; then cp -al "$entry" "$prefix/drive_c/"; else cp -a "$entry" "$prefix/drive_c/"; fi
    done &&
    find "$prefix" -path "$prefix/drive_c/windows" -prune -o -exec chown -h "$uid:$gid" {} + &&
    find "$prefix/drive_c/windows" -type d -exec chown "$uid:$gid" {} + &&
    start_keeper "$1" &&
    { as_player "${vars[@]}" "$loader" "$@"; rc=$?; }
  as_player "$server" -k 2>/dev/null
  as_player "$server" -w 2>/dev/null
  [ -n "$prefix" ] && rm -rf "$prefix"
  # The session's socket folder: this uid is the case's alone.
  find /tmp -maxdepth 1 -name 'wine-*' -user "$uid" -exec rm -rf {} +
} >"$work/out" 2>&1
echo "$rc" >"$work/rc.part" && mv "$work/rc.part" "$work/rc"
