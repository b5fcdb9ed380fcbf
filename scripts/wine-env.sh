# Shared environment for every Wine run: sourced by scripts/test, scripts/run,
# scripts/bench and the ctest emulator (scripts/wine-run).
# shellcheck shell=bash

PLIX_ROOT="${PLIX_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"

# The 64-bit loader, called directly: /usr/bin/wine may pick the 32-bit one,
# which runs here only under qemu. The 64-bit loader starts 32-bit exes too,
# in the same session.
export WINELOADER=/usr/lib/wine/wine64
export WINESERVER=/usr/lib/wine/wineserver64
[ -x "$WINESERVER" ] || WINESERVER=/usr/lib/wine/wineserver
export WINEPREFIX="${PLIX_WINEPREFIX:-$PLIX_ROOT/build/wineprefix}"
export WINEDEBUG=-all
# No crash debugger: its window would block wineboot and the tests.
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
export WINEARCH=win64
# The tool's languages, their locales and fonts: one table for every script.
PLIX_LANGUAGES="$PLIX_ROOT/res/lang/languages.txt"
# The table's rows without comments: tag|locale|package|face=stand-in|...
plix_languages() { grep -v '^[[:space:]]*\(#\|$\)' "$PLIX_LANGUAGES"; }
plix_language_locale() { plix_languages | awk -F'|' -v tag="$1" '$1 == tag { print $2 }'; }
# Code page 932 as the ANSI code page, as on a Japanese system.
export LANG="${PLIX_WINE_LANG:-$(plix_language_locale ja)}"
export LC_ALL="$LANG" 2>/dev/null

PLIX_XVFB_PID=""

plix_wine() { "$WINELOADER" "$@"; }

# Creates the prefix once (about 10 s); later calls only compare the font
# mapping with the one the prefix has. A prefix made before 32-bit Wine was
# installed has an empty syswow64 and cannot start a 32-bit exe: it is made
# anew, once no server runs in it (32-bit Wine may come while the x86_64
# cases run in it).
plix_wine_prefix() {
  if [ -f "$WINEPREFIX/system.reg" ] && [ ! -f "$WINEPREFIX/drive_c/windows/syswow64/kernel32.dll" ] \
     && [ -f /usr/lib/i386-linux-gnu/wine/i386-windows/kernel32.dll ]; then
    if "$WINESERVER" -k0 2>/dev/null; then
      echo "wine-env: $WINEPREFIX has no 32-bit Wine; it is made anew once no Wine server runs in it" >&2
    else
      rm -rf "$WINEPREFIX"
    fi
  fi
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    "$WINELOADER" wineboot -i >/dev/null 2>&1 || true
    "$WINESERVER" -w
  fi
  plix_wine_fonts
}

# The dialog asks for a font the prefix does not have; map it (and the
# other common Japanese faces) to the IPA Gothic font from the distribution.
# The mapping applied last is kept in the prefix, so a prefix made before a
# change of it gets the new one on its next use.
plix_wine_fonts() {
  # Wine draws the caption's buttons with Marlett glyphs, which it does not
  # find in its own font folder here.
  mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
  [ -f "$WINEPREFIX/drive_c/windows/Fonts/marlett.ttf" ] \
    || cp -f /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
  local applied="$WINEPREFIX/plix-fonts.reg" reg
  reg="$(mktemp --suffix=.reg)"
  {
    printf 'REGEDIT4\r\n\r\n'
    printf '[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n'
    # Each language's dialog and caption faces (Wine links its caption
    # font to SimSun, PMingLiU and Gulim for the CJK captions), mapped to
    # fonts of the distribution. Micro Hei (5 MB), not the 16 MB Zen Hei
    # collection: a 32-bit Wine process maps each font file whole while it
    # starts, and under qemu 10 it has less than 16 MB of address space free
    # for that then.
    local face
    plix_languages | cut -d'|' -f4- | tr '|' '\n' | while IFS= read -r face; do
      if [ -n "$face" ]; then printf '"%s"="%s"\r\n' "${face%%=*}" "${face#*=}"; fi
    done
    printf '\r\n'
  } | iconv -f UTF-8 -t UTF-16LE > "$reg.tmp"
  printf '\xff\xfe' | cat - "$reg.tmp" > "$reg"
  rm -f "$reg.tmp"
  if cmp -s "$reg" "$applied"; then rm -f "$reg"; return 0; fi
  # A session regedit starts is ended before anything else runs: its system
  # processes began without the display. A running one (it may be
  # persistent, and never end) takes regedit's values as they are.
  local running=""
  "$WINESERVER" -k0 2>/dev/null && running=1
  if "$WINELOADER" regedit /S "$(winepath_w "$reg")" >/dev/null 2>&1; then
    [ -n "$running" ] || "$WINESERVER" -w
    mv -f "$reg" "$applied"
  else
    echo "wine-env: the font mapping could not be written to $WINEPREFIX" >&2
    rm -f "$reg"
  fi
}

# Wine's system processes (services, explorer, ...) start with the first
# program of a session and inherit its output; started from a program whose
# output is a pipe (ctest), they would hold that pipe open for as long as the
# server lives. Starting them here, on /dev/null, keeps them off it. Also
# brings a prefix up to date with the installed Wine.
plix_wine_first_start() {
  "$WINELOADER" cmd /c exit </dev/null >/dev/null 2>&1 && return 0
  echo "wine-env: the first Wine start in $WINEPREFIX ended with code $?" >&2
  return 1
}

# The desktop keeper (tests/e2e/desktop_keeper.cpp) of the x86_64 tree, or of
# the i686 one where only that is built.
plix_desktop_keeper_exe() {
  local tree
  for tree in win64 win32; do
    [ -f "$PLIX_ROOT/build/$tree/tests/e2e/e2e_desktop_keeper.exe" ] || continue
    echo "$PLIX_ROOT/build/$tree/tests/e2e/e2e_desktop_keeper.exe"
    return 0
  done
  return 1
}

# Wine closes a session's desktop a second after its last program ends: the
# server then unlinks the desktop's name and tells its owner, explorer, to
# quit, which takes it another second and a half here. A program started in
# that time ends at once or shows no window. So every session has a keeper
# on its desktop from its first start to its end, and the desktop never
# closes. Started only where no desktop can be closing: as the first program
# of a new server (DISPLAY already set). It also starts the system processes
# off any pipe, as plix_wine_first_start does.
plix_desktop_keeper_start() {
  local exe ready="$WINEPREFIX/desktop-keeper.ready" pid i
  exe="$(plix_desktop_keeper_exe)" || { echo "wine-env: no e2e_desktop_keeper.exe built" >&2; return 1; }
  rm -f "$ready" "$WINEPREFIX/desktop-keeper.pid"
  "$WINELOADER" "$exe" "$(winepath_w "$ready")" </dev/null >/dev/null 2>&1 &
  pid=$!
  for i in $(seq 1 600); do
    if [ -f "$ready" ]; then echo "$pid" >"$WINEPREFIX/desktop-keeper.pid"; return 0; fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "wine-env: the desktop keeper did not come up in $WINEPREFIX" >&2
  kill "$pid" 2>/dev/null
  return 1
}

# True when the prefix's keeper runs.
plix_desktop_kept() {
  local pid
  pid="$(cat "$WINEPREFIX/desktop-keeper.pid" 2>/dev/null)" || return 1
  [ -n "$pid" ] && tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline" | grep -q e2e_desktop_keeper
}

winepath_w() { printf 'Z:%s' "$1" | tr '/' '\\'; }

# Uses the existing DISPLAY, or starts Xvfb on a free display; plix_stop_x
# stops only what this shell started.
plix_start_x() {
  if [ -n "${DISPLAY:-}" ] && [ -z "${PLIX_FORCE_XVFB:-}" ]; then return 0; fi
  local n=90
  while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
  # A screen of 192 DPI is 2560x1440 or larger; the dialog must fit on it.
  Xvfb ":$n" -screen 0 "${PLIX_XVFB_SCREEN:-2560x1440x24}" -nolisten tcp >/dev/null 2>&1 &
  PLIX_XVFB_PID=$!
  export DISPLAY=":$n"
  local i
  for i in $(seq 1 100); do
    [ -e "/tmp/.X11-unix/X$n" ] && return 0
    kill -0 "$PLIX_XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  echo "Xvfb did not start on :$n" >&2
  return 1
}

plix_stop_x() {
  if [ -n "$PLIX_XVFB_PID" ]; then
    kill "$PLIX_XVFB_PID" 2>/dev/null || true
    wait "$PLIX_XVFB_PID" 2>/dev/null || true
    PLIX_XVFB_PID=""
  fi
}

plix_wine_stop() {
  "$WINESERVER" -k >/dev/null 2>&1 || true
  plix_stop_x
}
