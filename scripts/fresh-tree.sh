# plix_fresh_tree TREE SOURCE: removes the build tree TREE when its cache was
# made for another source folder or in another place (a copied or moved
# checkout), which cmake refuses to reuse; it is then configured anew.
# shellcheck shell=bash
plix_fresh_tree() {
  local tree="$1" source="$2" cache="$1/CMakeCache.txt" home dir
  [ -f "$cache" ] || return 0
  home="$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$cache")"
  dir="$(sed -n 's/^CMAKE_CACHEFILE_DIR:INTERNAL=//p' "$cache")"
  if [ "$home" != "$(cd "$source" && pwd -P)" ] || [ "$dir" != "$(cd "$tree" && pwd -P)" ]; then
    echo "$(basename "$0"): $tree was configured for $home; made anew"
    rm -rf "$tree"
  fi
}
