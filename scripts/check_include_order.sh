#!/usr/bin/env bash
# Checks that every `#include "..."` of the tree runs down the layers: the room map of README.md
# (its "Layout" table) lists the folders in the order they build on each other and, below a folder
# that has rooms, its rooms in their own order. A file may include files of its own room, of an
# earlier room of its folder, and of earlier folders; anything else is reported, as is a source
# file in a folder or room that the map does not list. The files at the top of the tree (the
# program's main) stand above every folder.
#   bash scripts/check_include_order.sh [top folder]     (exit status 1 on any report)
set -euo pipefail
top=${1:-"$(dirname "$0")/.."}
cd "$top"

files=$(mktemp)
trap 'rm -f "$files"' EXIT
find . -path ./build -prune -o -path ./.git -prune -o -type f \
  \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' -o -name '*.cc' -o -name '*.inc' \) -print |
  sed 's|^\./||' | LC_ALL=C sort >"$files"

awk -v listfile="$files" '
  # The map: the first cell of every row of the Layout table names one folder (`render/`) or one
  # room (`render/canvas/`), in order.
  FILENAME == "README.md" {
    if ($0 ~ /^## /) { inLayout = ($0 == "## Layout") ; next }
    if (!inLayout || $0 !~ /^\| `/) next
    split($0, cells, "|")
    cell = cells[2]
    while (match(cell, /`[a-z0-9_]+\/([a-z0-9_]+\/)?`/)) {
      entry = substr(cell, RSTART + 1, RLENGTH - 3)
      cell = substr(cell, RSTART + RLENGTH)
      n = split(entry, part, "/")
      if (n == 1) { folderRank[part[1]] = ++folders }
      else { roomRank[entry] = ++rooms[part[1]]; hasRooms[part[1]] = 1 }
    }
    next
  }
  # The unit of a path: its room where its folder has rooms, else its folder; "" for a file at the
  # top. Reports a file the map does not place.
  function unitOf(path,   n, part) {
    n = split(path, part, "/")
    if (n == 1) return ""
    if (!(part[1] in folderRank)) { return "?" part[1] "/" }
    if (!hasRooms[part[1]]) return part[1]
    if (n == 2 || !((part[1] "/" part[2]) in roomRank)) return "?" part[1] "/" (n == 2 ? "" : part[2] "/")
    return part[1] "/" part[2]
  }
  function folderOf(unit) { sub(/\/.*/, "", unit); return unit }
  BEGIN {
    while ((getline line < listfile) > 0) known[line] = 1
    close(listfile)
  }
  FNR == 1 && FILENAME != "README.md" {
    if (folders == 0) { print "include order: README.md has no Layout table with folders" ; failed = 1 ; exit 1 }
    from = unitOf(FILENAME)
    if (from ~ /^\?[a-z0-9_]+\/$/ && hasRooms[folderOf(substr(from, 2))]) {
      printf "%s: a file of %s outside its rooms in the room map of README.md\n", FILENAME, substr(from, 2)
      failed = 1
    } else if (substr(from, 1, 1) == "?") {
      printf "%s: %s is not in the room map of README.md\n", FILENAME, substr(from, 2)
      failed = 1
    }
    dir = FILENAME; if (!sub(/\/[^\/]*$/, "", dir)) dir = "."
  }
  /^[ \t]*#[ \t]*include[ \t]*"/ {

    target = $0
    sub(/^[^"]*"/, "", target); sub(/".*$/, "", target)
    if (!(target in known)) {
      if ((dir "/" target) in known) target = dir "/" target
      else next  # not a file of the tree
    }
    checked++
    to = unitOf(target)
    if (from == "" || substr(from, 1, 1) == "?" || substr(to, 1, 1) == "?" || to == from) next
    f = folderOf(from); t = folderOf(to)
    if (f != t) {
      if (folderRank[t] > folderRank[f]) {
        printf "%s:%d: includes %s: %s/ comes after %s/ in the layers\n", FILENAME, FNR, target, t, f
        failed = 1; bad++
      }
    } else if (roomRank[to] > roomRank[from]) {
      printf "%s:%d: includes %s: room %s/ comes after %s/\n", FILENAME, FNR, target, to, from
      failed = 1; bad++
    }
  }
  END {
    if (failed) {
      printf "include order: %d include(s) against the room map of README.md, or files outside it (above)\n", bad
      exit 1
    }
    printf "include order: %d includes of %d files follow the room map of README.md\n", checked, nfiles
  }
  FNR == 1 && FILENAME != "README.md" { nfiles++ }
' README.md $(cat "$files")
