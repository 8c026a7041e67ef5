#!/usr/bin/env bash
# Checks the includes inside the engine folder $1 (src/engine/sqlite): no unit (a header with its
# .cpp and its _posix/_win forms) includes, directly or through others, one that includes it
# back, and no room (sub-folder) includes a room above it. The rooms from the bottom up are in
# ROOMS; files directly in the folder form the top. Prints each fault and exits 1 on any.
set -euo pipefail
folder=${1:?usage: check-engine-includes.sh ENGINE-FOLDER}
ROOMS="text sql catalog values encryption file bulkload objects"

cd "$folder"
# "including-unit included-unit", one line per include of another unit of the folder.
edges=$(find . -name '*.h' -o -name '*.cpp' | sed 's|^\./||' | sort | while read -r file; do
    unit=${file%.*}
    unit=${unit%_posix}
    unit=${unit%_win}
    grep -oE '^#include "engine/sqlite/[^"]+\.h"' "$file" |
        sed -E 's|^#include "engine/sqlite/(.*)\.h"|\1|' |
        while read -r included; do
            [[ $included == "$unit" ]] || echo "$unit $included"
        done
done)

faults=0
rank_faults=$(awk -v rooms="$ROOMS" '
    function room(unit) { return index(unit, "/") ? substr(unit, 1, index(unit, "/") - 1) : "" }
    BEGIN { n = split(rooms, names, " "); for (i = 1; i <= n; i++) rank[names[i]] = i; rank[""] = n + 1 }
    {
        from = room($1); to = room($2)
        if (!(from in rank)) { print "room " from "/ has no place in ROOMS (" $1 ")"; next }
        if (!(to in rank)) { print "room " to "/ has no place in ROOMS (" $2 ")"; next }
        if (rank[to] > rank[from]) print $1 " includes " $2 ", which lies in a room above its own"
    }' <<<"$edges")
if [[ -n $rank_faults ]]; then
    echo "$rank_faults"
    faults=1
fi

if ! loops=$(tsort <<<"$edges" 2>&1 >/dev/null) || [[ -n $loops ]]; then
    # tsort names each loop it finds, then the units on it.
    sed -n 's/^tsort: //p' <<<"$loops" | sed -E 's/^-: input contains a loop:$/include cycle:/; /^include cycle:$/!s/^/  /'
    faults=1
fi

if [[ $faults -eq 0 ]]; then
    echo "engine includes: $(wc -l <<<"$edges") between units, no cycle, none up a room"
fi
exit $faults
