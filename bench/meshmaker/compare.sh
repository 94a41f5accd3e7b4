#!/usr/bin/env bash
# The default hemisphere at 400 x 160 cells, smooth, two ways: POV-Ray's own
# Parametric macro (meshmaker.inc), timed as POV-Ray parses it, against
# cupolith-cli writing Hemi.INC plus POV-Ray parsing that. The pictures are
# 32 x 24 previews, so the times are the parse and little else. Each way
# runs RUNS times (default 3); the medians are shown. The include file is
# made twice: as the default union of triangles and as a mesh2 (--format
# mesh2), which is what the macro itself builds.
# Usage: bench/meshmaker/compare.sh [path/to/cupolith-cli]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
cli=${1:-$top/build-bench/cli/cupolith-cli}
runs=${RUNS:-3}
[ -x "$cli" ] || { echo "no cupolith-cli at $cli (scripts/bench.sh builds it)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$here"/*.pov "$work"/

now() { echo "$EPOCHREALTIME"; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.3f", b - a }'; }
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# POV-Ray's own parse time, from the statistics at the end of its log.
parse_time() { sed -nE 's/^ *Parse Time:.*\(([0-9.]+) seconds\).*/\1/p' "$1" | head -n 1; }

povray_run() {  # scene log
    (cd "$work" && povray -D +W32 +H24 "+I$1" "+O${1%.pov}.png" +L/usr/share/povray-3.7/include >"$2" 2>&1) ||
        { tail -n 8 "$2"; echo "POV-Ray could not render $1 (meshmaker.inc is in Debian's povray-includes)"; exit 1; }
    [ -n "$(parse_time "$2")" ] || { tail -n 8 "$2"; echo "POV-Ray gave no parse time for $1"; exit 1; }
}

macro=(); macro_parse=()
declare -A write parse parse_own mb
for ((r = 0; r < runs; r++)); do
    t=$(now); povray_run parametric_hemisphere.pov "$work/macro.log"; macro+=("$(since "$t")")
    macro_parse+=("$(parse_time "$work/macro.log")")
    for format in inc mesh2; do
        t=$(now)
        "$cli" --name Hemi --format "$format" --smooth --no-wire --sides 5 --meridian 80 --parallel 160 \
            --output-dir "$work" >/dev/null
        write[$format]+=" $(since "$t")"
        mb[$format]=$(awk -v b="$(stat -c %s "$work/Hemi.INC")" 'BEGIN { printf "%.0f", b / 1e6 }')
        t=$(now); povray_run cupolith_hemisphere.pov "$work/cupolith.log"; parse[$format]+=" $(since "$t")"
        parse_own[$format]+=" $(parse_time "$work/cupolith.log")"
    done
done
echo "Default hemisphere, 400 x 160 cells, smooth; seconds, medians of $runs runs"
printf '%-58s %7s   %s\n' "" "wall" "POV-Ray's parse time"
printf '%-58s %7s   %s\n' "POV-Ray with the Parametric macro" "$(median "${macro[@]}")" "$(median "${macro_parse[@]}")"
for format in inc mesh2; do
    label=$([ "$format" = inc ] && echo "union of triangles" || echo "mesh2")
    # shellcheck disable=SC2086  # the lists are blank-separated on purpose
    w=$(median ${write[$format]}); p=$(median ${parse[$format]}); o=$(median ${parse_own[$format]})
    printf '%-58s %7s\n' "cupolith-cli writing Hemi.INC as a $label (${mb[$format]} MB)" "$w"
    printf '%-58s %7s   %s\n' "POV-Ray parsing it" "$p" "$o"
    printf '%-58s %7s\n' "cupolith-cli and POV-Ray" "$(awk -v a="$w" -v b="$p" 'BEGIN { printf "%.3f", a + b }')"
done
