#!/usr/bin/env bash
# Checks encrypted files under Wine where Windows differs: SQLite locks bytes at 1 GiB of a
# database file, and Windows refuses reads and writes of locked bytes to every other handle, so
# no page of an encrypted file may lie there. A demo larger than 1 GiB made by the Linux vdb is
# copied by vdb.exe while a second vdb.exe reads the source; the copy is compared value by value
# with its source, by vdb.exe and by the Linux vdb (each exits 0 only when every table is the
# same); then one vdb.exe imports into the copy while another reads it. So a file encrypted on
# Linux opens on Windows and the other way round.
#   check-windows-encrypted.sh [CUSTOMERS]   (7000000 by default: some 1.1 GB a file)
# Needs `make windows` (WIN_BUILD_DIR, build-win by default), the Linux vdb (BUILD_DIR, build)
# and some 5 GB of free disk; takes some 20 minutes on two cores.
set -euo pipefail
cd "$(dirname "$0")/.."
export LC_ALL=C.UTF-8

customers=${1:-7000000}
build=${WIN_BUILD_DIR:-build-win}
linux_build=${BUILD_DIR:-build}
root=$PWD
work=$(mktemp -d)
prefix="$root/$build/wineprefix"
cleanup() {
    WINEPREFIX="$prefix" wineserver --kill 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

started=$SECONDS
step() { printf '\n== [%d min] %s\n' $(((SECONDS - started) / 60)) "$*"; }
fail() {
    echo "check-windows-encrypted: $*" >&2
    exit 1
}
export VDB_PASSWORD=demo
linux_vdb() { (cd "$work" && "$root/$linux_build/tools/vdb/vdb" "$@"); }
windows_vdb() { (cd "$work" && "$root/scripts/wine-run.sh" "$prefix" "$root/$build/bin/vdb.exe" "$@"); }

[[ -x $build/bin/vdb.exe ]] || fail "no $build/bin/vdb.exe: make windows first"
[[ -x $linux_build/tools/vdb/vdb ]] || fail "no $linux_build/tools/vdb/vdb: make build first"

step "an encrypted demo of $customers customers, made on Linux"
linux_vdb demo quelle.vdb --records "$customers" >/dev/null
size=$(stat -c %s "$work/quelle.vdb")
echo "quelle.vdb: $size bytes"
((size > 1024 * 1024 * 1024)) || fail "the demo is not larger than 1 GiB"
linux_vdb info quelle.vdb | grep -q '^Verschlüsselt: ja' || fail "the demo is not encrypted"

step "vdb.exe copies it while another vdb.exe reads the source"
windows_vdb copy quelle.vdb ziel.vdb --quiet --report bericht.json >"$work/copy.out" 2>&1 &
copy=$!
reads=0
while kill -0 "$copy" 2>/dev/null; do
    windows_vdb dump quelle.vdb Produkte >"$work/produkte.csv" ||
        fail "reading the source while it is copied: $(cat "$work/produkte.csv")"
    reads=$((reads + 1))
done
wait "$copy" || fail "vdb.exe copy: $(tail -n 5 "$work/copy.out")"
echo "the source was read $reads times during the copy"
target_size=$(stat -c %s "$work/ziel.vdb")
((target_size > 1024 * 1024 * 1024)) || fail "the copy is not larger than 1 GiB"

step "the copy against its source, value by value: vdb.exe, then the Linux vdb"
windows_vdb compare quelle.vdb ziel.vdb --data | tr -d '\r' | tail -n 5 ||
    fail "vdb.exe compare --data: the copy differs from its source"
linux_vdb compare quelle.vdb ziel.vdb --data | tail -n 5 ||
    fail "the Linux vdb compare --data: the copy differs from its source"
linux_vdb repair ziel.vdb | tail -n 2

step "vdb.exe writes the copy while another vdb.exe reads it"
linux_vdb dump quelle.vdb Termine >"$work/alle-termine.csv"
head -n 20001 "$work/alle-termine.csv" >"$work/termine.csv"
termine() { windows_vdb info ziel.vdb | tr -d '\r' | sed -n 's/^Tabelle Termine .*, \([0-9]*\) Datensätze$/\1/p'; }
before=$(termine)
windows_vdb import ziel.vdb Termine termine.csv >"$work/import.out" 2>&1 &
import=$!
while kill -0 "$import" 2>/dev/null; do
    # A read that meets the writer's commit waits, then may give up with FileLocked (exit 1,
    # 0x80041004); any other failure (a read refused under a lock) fails the check.
    if ! windows_vdb dump ziel.vdb Produkte >"$work/read.out" 2>&1; then
        grep -q 0x80041004 "$work/read.out" || fail "reading the copy while it is written: $(tail -n 2 "$work/read.out")"
    fi
done
wait "$import" || fail "vdb.exe import: $(cat "$work/import.out")"
[[ $(termine) -eq $((before + 20000)) ]] || fail "the import did not add its 20000 records once"

step "done: a file encrypted on Linux read and copied on Windows, and the copy read on Linux"
