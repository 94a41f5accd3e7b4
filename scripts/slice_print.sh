#!/bin/sh
# Slices one dome with Face and Wire on as STL and as 3MF in PrusaSlicer and
# prints the filament each G-code file uses: the two should agree (one body
# in both). Usage: scripts/slice_print.sh CUPOLITH_CLI [cupolith-cli options]
set -eu
cli=$1
shift
command -v prusa-slicer >/dev/null || { echo "prusa-slicer is not installed: nothing sliced"; exit 0; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for format in stl 3mf; do
    "$cli" --name Slice --face --wire "$@" --format "$format" --output-dir "$work" >/dev/null
    prusa-slicer --export-gcode --output "$work/$format.gcode" "$work/Slice.$format" >"$work/$format.log" 2>&1 ||
        { echo "$format: prusa-slicer failed"; cat "$work/$format.log"; exit 1; }
    printf '%s: ' "$format"
    grep -E '^; (filament used \[cm3\]|estimated printing time \(normal mode\)|total layers count)' "$work/$format.gcode" |
        tr '\n' ' '
    echo
done
