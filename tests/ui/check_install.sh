#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks each piece a Linux
# desktop looks for: both programs, the menu entry, the MIME type, the
# AppStream metainfo, the icons, the manual pages, the shell completion and
# the gallery's presets. Usage: check_install.sh BUILD_DIR WORK_DIR
set -euo pipefail
build=${1:?build folder}
work=${2:?work folder}
prefix=$(mktemp -d "$work/install-XXXXXX")
trap 'rm -rf "$prefix" "${stage:-}"' EXIT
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

# The MIME package, and the desktop's caches that the install rebuilt: the
# MIME database maps *.DOM to the type, the programs' cache opens the type
# with the window.
if [ -f "$prefix/share/mime/packages/$id.xml" ]; then
  if [ -f "$prefix/share/mime/globs2" ]; then
    grep -q '^50:application/x-cupolith-dome:\*\.dom' "$prefix/share/mime/globs2" ||
      fail "the MIME database has no glob *.dom for the type"
  else
    fail "the install did not run update-mime-database"
  fi
  if [ -f "$prefix/share/applications/mimeinfo.cache" ]; then
    grep -qx "application/x-cupolith-dome=$id.desktop;" "$prefix/share/applications/mimeinfo.cache" ||
      fail "the desktop database does not open the type with $id.desktop"
  else
    fail "the install did not run update-desktop-database"
  fi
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

# Icons at every size the desktop asks for, and the scalable one. The
# small ones are seen at a glance in menus and title bars: their drawing
# (its bounding box) spans at least three quarters of the square both ways.
for size in 16 24 32 48 64 128 256; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png
  if [ -f "$icon" ]; then
    [ "$(identify -format '%wx%h' "$icon")" = "${size}x${size}" ] || fail "$icon is not $size pixels square"
    if [ "$size" -le 24 ]; then
      drawn=$(identify -format '%@' "$icon")
      width=${drawn%%x*}
      height=${drawn#*x}
      height=${height%%+*}
      if [ $((4 * width)) -lt $((3 * size)) ] || [ $((4 * height)) -lt $((3 * size)) ]; then
        fail "the $size pixel icon draws only ${width}x${height} of its square"
      fi
    fi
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
# The page as a reader sees it, with plain hyphens and minus signs, on lines
# long enough that no path is broken.
rendered() {
  groff -man -Tutf8 -rLL=1000n -P-cbou "$1" 2>/dev/null | sed 's/\xe2\x88\x92/-/g; s/\xe2\x80\x90/-/g'
}
manual=$(rendered "$prefix/share/man/man1/cupolith-cli.1")
for option in $("$prefix/bin/cupolith-cli" --help | grep -oE '^  --[a-z-]+'); do
  grep -qE -- "(^| )$option( |$)" <<<"$manual" || fail "the manual page lacks $option"
done

# The window's page names the file of every format that --format's help
# names, the presets' folder of this install and the settings file.
window_manual=$(rendered "$prefix/share/man/man1/cupolith.1")
for file in $("$prefix/bin/cupolith-cli" --help | grep -- '--format' | grep -oE 'NAME\.[A-Za-z0-9]+' | sort -u); do
  grep -qF "$file" <<<"$window_manual" || fail "cupolith.1 does not name $file"
done
grep -qF "$prefix/share/cupolith/presets/*.DOM" <<<"$window_manual" || fail "cupolith.1 names another presets folder"
# shellcheck disable=SC2088 # the page's words, not a path to expand
grep -qF '~/.config/Cupolith/Cupolith.conf' <<<"$window_manual" || fail "cupolith.1 does not name the settings file"
if grep -q 'PREFIX' <<<"$window_manual"; then fail "cupolith.1 leaves PREFIX unset"; fi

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
  # Bash quotes a word beyond ASCII by its locale: with backslashes in a
  # UTF-8 one, as $'...' of octal bytes in the C locale of a minimal root
  # or container. Each quoting is checked in its own locale, whatever the
  # caller's (C.UTF-8 is in every glibc since 2.35).
  completion_locale=C.UTF-8
  complete_line() {
    (cd "$files" && PATH="$prefix/bin:$PATH" LC_ALL=$completion_locale bash -c '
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
  completion_locale=C
  expect_completion "\$'Chinoise-Racine carr\\303\\251e'" cupolith-cli --slope 'Chinoise-Racine\ c'
  expect_completion $'Crochet\nCroix\\ de\\ Malte' cupolith-cli --base Cr
  rm -rf "$files"
else
  fail "no bash completion"
fi

# The installed window answers --version without a display.
version=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/cupolith" --version)
[ "$version" = "Cupolith $(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")" ] ||
  fail "cupolith --version says \"$version\""

# A staged install (a package being built) leaves the desktop's caches to
# the target system, and its manual page names the final prefix.
stage=$(mktemp -d "$work/stage-XXXXXX")
DESTDIR=$stage cmake --install "$build" --prefix /opt/cupolith-test >/dev/null
staged=$stage/opt/cupolith-test/share
[ -f "$staged/mime/packages/$id.xml" ] || fail "the staged install has no MIME package"
[ ! -e "$staged/mime/mime.cache" ] || fail "the staged install ran update-mime-database"
[ ! -e "$staged/applications/mimeinfo.cache" ] || fail "the staged install ran update-desktop-database"
grep -qF '/opt/cupolith-test/share/cupolith/presets/*.DOM' <<<"$(rendered "$staged/man/man1/cupolith.1")" ||
  fail "the staged manual page names another presets folder"
rm -rf "$stage"

if [ "$failures" -ne 0 ]; then
  echo "$failures install checks failed"
  exit 1
fi
echo "install checks passed"
