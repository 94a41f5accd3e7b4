#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks each piece a Linux
# desktop looks for: both programs, the menu entry, the MIME type, the
# AppStream metainfo, the icons, the manual pages, the manual, the shell
# completion and the gallery's presets. Usage: check_install.sh BUILD_DIR WORK_DIR
set -euo pipefail
build=${1:?build folder}
work=${2:?work folder}
prefix=$(mktemp -d "$work/install-XXXXXX")
trap 'rm -rf "$prefix"' EXIT
id=org.cupolith.cupolith
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

cmake --install "$build" --prefix "$prefix" >/dev/null

for program in cupolith cupolith-cli; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program is not installed"
done

# The menu entry: valid, opening one file, for the dome type.
entry=$prefix/share/applications/$id.desktop
if [ -f "$entry" ]; then
  report=$(desktop-file-validate "$entry" 2>&1) || true
  [ -z "$report" ] || fail "desktop-file-validate: $report"
  grep -qx 'Exec=cupolith %f' "$entry" || fail "the desktop entry does not open a file with %f"
  grep -qx 'MimeType=application/x-cupolith-dome;' "$entry" || fail "the desktop entry declares no MIME type"
  grep -qx "Icon=$id" "$entry" || fail "the desktop entry names another icon"
else
  fail "no desktop entry $entry"
fi

# The MIME package: the database built from it maps *.DOM to the type.
if [ -f "$prefix/share/mime/packages/$id.xml" ]; then
  # It notes on stderr that the prefix is not on XDG_DATA_DIRS: expected here.
  report=$(update-mime-database "$prefix/share/mime" 2>&1) || fail "update-mime-database: $report"
  grep -q '^50:application/x-cupolith-dome:\*\.dom' "$prefix/share/mime/globs2" ||
    fail "the MIME database has no glob *.dom for the type"
else
  fail "no MIME package"
fi

# AppStream: valid with nothing to say, even pedantically.
metainfo=$prefix/share/metainfo/$id.metainfo.xml
if [ -f "$metainfo" ]; then
  report=$(appstreamcli validate --no-net --pedantic --no-color "$metainfo" 2>&1) || fail "appstreamcli: $report"
  if grep -qE '^[EWIP]: ' <<<"$report"; then fail "appstreamcli: $report"; fi
  grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "metainfo launches nothing"
  grep -q '<screenshot' "$metainfo" || fail "metainfo has no screenshot"
  grep -q '<release ' "$metainfo" || fail "metainfo has no release"
else
  fail "no metainfo"
fi

# Icons at every size the desktop asks for, and the scalable one.
for size in 16 32 48 64 128 256; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png
  if [ -f "$icon" ]; then
    [ "$(identify -format '%wx%h' "$icon")" = "${size}x${size}" ] || fail "$icon is not $size pixels square"
  else
    fail "no icon at $size pixels"
  fi
done
svg=$prefix/share/icons/hicolor/scalable/apps/$id.svg
if [ -f "$svg" ]; then
  xmllint --noout "$svg" || fail "the scalable icon is not well-formed"
  grep -q '<svg' "$svg" || fail "the scalable icon is not an SVG"
else
  fail "no scalable icon"
fi

# Manual pages, free of roff warnings; the command line's names every
# option that --help names.
for page in cupolith cupolith-cli; do
  file=$prefix/share/man/man1/$page.1
  if [ -f "$file" ]; then
    warnings=$(groff -man -Tutf8 -ww -z "$file" 2>&1)
    [ -z "$warnings" ] || fail "$page.1: $warnings"
  else
    fail "no manual page $page.1"
  fi
done
manual=$(groff -man -Tutf8 -P-cbou "$prefix/share/man/man1/cupolith-cli.1" 2>/dev/null | sed 's/\xe2\x88\x92/-/g; s/\xe2\x80\x90/-/g')
for option in $("$prefix/bin/cupolith-cli" --help | grep -oE '^  --[a-z-]+'); do
  grep -qE -- "(^| )$option( |$)" <<<"$manual" || fail "the manual page lacks $option"
done

# The gallery: at least twelve presets, the installed program's list.
presets=$prefix/share/cupolith/presets
count=$(find "$presets" -name '*.DOM' | wc -l)
[ "$count" -ge 12 ] || fail "only $count presets are installed"
expected=$(find "$presets" -name '*.DOM' -printf '%f\n' | sed 's/\.DOM$//' | LC_ALL=C sort)
listed=$("$prefix/bin/cupolith-cli" --list-presets)
[ "$listed" = "$expected" ] || fail "cupolith-cli --list-presets lists \"$listed\", not the installed \"$expected\""

# Bash completion: options, catalogue labels, presets, files by type.
completion=$prefix/share/bash-completion/completions/cupolith-cli
if [ -f "$completion" ]; then
  files=$(mktemp -d "$work/files-XXXXXX")
  touch "$files/Onion.DOM" "$files/shot.png" "$files/notes.txt"
  mkdir "$files/folder"
  complete_line() {
    (cd "$files" && PATH="$prefix/bin:$PATH" bash -c '
      source "$1"; shift
      COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
      _cupolith_cli; printf "%s\n" "${COMPREPLY[@]}" | LC_ALL=C sort' _ "$completion" "$@")
  }
  expect_completion() {
    local want=$1
    shift
    local got
    got=$(complete_line "$@")
    [ "$got" = "$want" ] || fail "completing \"$*\" gave \"$got\", not \"$want\""
  }
  expect_completion $'--list\n--list-presets' cupolith-cli --lis
  expect_completion 'Cercle' cupolith-cli --base Cer
  expect_completion $'Crochet\nCroix\\ de\\ Malte' cupolith-cli --base Cr
  expect_completion 'Chinoise-Racine\ carrée' cupolith-cli --slope 'Chinoise-Racine\ c'
  expect_completion $'Moscou\nMoscouInverse' cupolith-cli --window Mosc
  expect_completion 'mesh2' cupolith-cli --format m
  expect_completion 'Onion' cupolith-cli --preset On
  expect_completion $'Onion.DOM\nfolder' cupolith-cli --load ''
  expect_completion $'folder\nshot.png' cupolith-cli --render ''
  expect_completion 'folder' cupolith-cli --output-dir ''
  expect_completion '' cupolith-cli --sides ''
  rm -rf "$files"
else
  fail "no bash completion"
fi

# The manual the Help menu opens, with the pictures and documents it links to.
docs=$prefix/share/doc/Cupolith
if [ -f "$docs/README.md" ]; then
  for linked in $(grep -oE '\(docs/[A-Za-z0-9_.-]+\.(md|png)' "$docs/README.md" | sed 's/^(//' | sort -u); do
    [ -f "$docs/$linked" ] || fail "the manual links to $linked, which is not installed"
  done
else
  fail "no manual $docs/README.md"
fi

# The installed window answers --version without a display.
version=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/cupolith" --version)
[ "$version" = "Cupolith $(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")" ] ||
  fail "cupolith --version says \"$version\""

if [ "$failures" -ne 0 ]; then
  echo "$failures install checks failed"
  exit 1
fi
echo "install checks passed"
