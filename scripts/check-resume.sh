#!/usr/bin/env bash
# Cuts a copy of a demo of some 2,000,000 records with kill -9 at each of: the emptying, the
# middle of the first table, a table boundary, the last table and the index rebuild, and
# resumes it each time with `vdb copy --resume`, which must exit 0; `vdb compare --data` must
# then find every table the same as the source, with the source's record counts.
#   check-resume.sh [CUSTOMERS]   (1142834 by default: with the demo's other tables some
#                                  2,000,000 records)
# Needs the Linux vdb (BUILD_DIR, build) and some 2 GB of free disk.
set -euo pipefail
cd "$(dirname "$0")/.."
export LC_ALL=C.UTF-8

customers=${1:-1142834}
build=${BUILD_DIR:-build}
root=$PWD
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export VDB_PASSWORD=demo
vdb() { (cd "$work" && "$root/$build/tools/vdb/vdb" "$@"); }
fail() {
    echo "check-resume: $*" >&2
    exit 1
}
[[ -x $build/tools/vdb/vdb ]] || fail "no $build/tools/vdb/vdb: make build first"

# Starts a copy that empties the full target first and kills it once its output has a line that
# begins with the point's text.
cut_at() {
    local line=$1
    cp "$work/voll.vdb" "$work/ziel.vdb"
    (cd "$work" && exec "$root/$build/tools/vdb/vdb" copy quelle.vdb ziel.vdb --delete \
        >"$work/lauf.txt" 2>&1) &
    local copy=$!
    until grep -q -- "^$line" "$work/lauf.txt"; do
        kill -0 "$copy" 2>/dev/null || fail "the copy ended before \"$line\""
        sleep 0.05
    done
    kill -9 "$copy" 2>/dev/null || true
    wait "$copy" 2>/dev/null || true
}

vdb demo --records "$customers" quelle.vdb >/dev/null
vdb copy quelle.vdb voll.vdb >/dev/null
termine=$((customers / 2))
for point in "Lösche bestehende Datensätze in der Ziel-DB" \
    "Kunden: $((customers / 2000 * 1000))/$customers" \
    "Exportvorgang für Tabelle Termine beginnt." \
    "Exportvorgang für Tabelle Produkte beginnt." \
    "Tabelle Kunden, Index ID"; do
    cut_at "$point"
    vdb copy quelle.vdb ziel.vdb --resume >"$work/fortsetzung.txt" 2>&1 ||
        fail "--resume after \"$point\" exited with $?: $(tail -3 "$work/fortsetzung.txt")"
    vdb compare quelle.vdb ziel.vdb --data >"$work/vergleich.txt" 2>&1 || true
    same=$(grep -c ": gleich (" "$work/vergleich.txt" || true)
    [[ $same == 4 ]] || fail "after \"$point\": $(grep -v "gleich (" "$work/vergleich.txt")"
    grep -q "^Kunden: gleich ($customers Datensätze)" "$work/vergleich.txt" &&
        grep -q "^Termine: gleich ($termine Datensätze)" "$work/vergleich.txt" ||
        fail "after \"$point\": wrong record counts"
    echo "cut at \"$point\": resumed, every table the same ($(grep -c "" "$work/lauf.txt") lines before the cut)"
done
echo "check-resume: all cuts resumed to a whole copy"
