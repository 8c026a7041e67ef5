#!/usr/bin/env bash
# Instructions per record of `vdb copy`, counted by callgrind, against SQLite's own column-wise
# copy of the same records with the bulk load's settings (bench/vdb_sqlite_baseline).
#   bench-instructions.sh [BUILD_DIR]        CUSTOMERS=N sets the demo's size (50000)
#
# Both copy two demos, one of CUSTOMERS customers (87,540 records in four tables at 50,000) and
# one without customers (its 40 products), each into a new target. The small run's count is the
# fixed cost (start, logins, catalog, closing); it is subtracted from the large run's, and the
# rest divided by the difference in records. With --separate-threads=yes callgrind writes one
# file per thread: thread 1 is the calling thread (it reads, converts and hands the records
# over), all threads are the sum of the files. Everything stays in BUILD_DIR/bench-instructions/,
# with the calling thread's profile of the large copy (calling-thread-self.txt, -inclusive.txt).
set -euo pipefail
build=${1:-build}
customers=${CUSTOMERS:-50000}
vdb="$build/tools/vdb/vdb"
baseline="$build/bench/vdb_sqlite_baseline"
work="$build/bench-instructions"

rm -rf "$work"
mkdir -p "$work"

# make_demo NAME CUSTOMERS: writes $work/NAME.vdb and its report $work/NAME.demo.txt; plain, as
# SQLite's own copy reads it.
make_demo() {
    "$vdb" demo "$work/$1.vdb" --records "$2" --unencrypted >"$work/$1.demo.txt"
}

# The records of demo NAME, from the record counts its report lists per table.
records_of() {
    awk '/ Datensätze$/ { sum += $2 } END { print sum }' "$work/$1.demo.txt"
}

# count RUN COMMAND...: runs COMMAND under callgrind into $work/RUN.callgrind-NN, one per thread.
count() {
    local run=$1
    shift
    if ! valgrind --tool=callgrind --separate-threads=yes \
        --callgrind-out-file="$work/$run.callgrind" "$@" >"$work/$run.out" 2>"$work/$run.log"; then
        echo "$run failed under callgrind:" >&2
        cat "$work/$run.out" "$work/$run.log" >&2
        exit 1
    fi
    rm -f "$work/$run.callgrind"  # left empty: every thread has a file of its own
}

# The instructions (Ir) of the given callgrind files together.
instructions() {
    awk '/^summary:/ { sum += $2 } END { printf "%.0f\n", sum }' "$@"
}

threads_of() {
    local files=("$work/$1".callgrind-*)
    echo "${#files[@]}"
}

# per_record LARGE SMALL RECORDS: the instructions per record of the difference.
per_record() {
    awk -v large="$1" -v small="$2" -v records="$3" 'BEGIN { printf "%.0f\n", (large - small) / records }'
}

# per_function FILE [--inclusive=yes]: "Ir<TAB>function" for every function of a callgrind file.
# callgrind_annotate lists the lines inlined from a header under the header's name: their self
# cost is added to the function's, while the function's own entry already holds its inclusive
# cost. A function without a symbol keeps its library's name.
per_function() {
    local file=$1
    shift
    callgrind_annotate --threshold=100 --auto=no "$@" "$file" | awk -v inclusive="$*" '
        /^ *[0-9,]+ \([ 0-9.]+%\)  / && !/PROGRAM TOTALS/ {
            ir = $1
            gsub(",", "", ir)
            ir += 0
            name = $0
            sub(/^ *[0-9,]+ \([ 0-9.]+%\)  [^:]*:/, "", name)
            if (name !~ /^0x/) sub(/ \[[^]]*\]$/, "", name)
            if (inclusive == "") sum[name] += ir
            else if (ir > sum[name]) sum[name] = ir
        }
        END { for (name in sum) printf "%d\t%s\n", sum[name], name }'
}

# per_record_profile LARGE SMALL RECORDS [--inclusive=yes]: the 25 functions with the most
# instructions per record in the difference between two callgrind files.
per_record_profile() {
    local large=$1 small=$2 records=$3
    shift 3
    awk -F '\t' -v records="$records" '
        NR == FNR { small[$2] = $1; next }
        { printf "%8.0f  %s\n", ($1 - small[$2]) / records, $2 }' \
        <(per_function "$small" "$@") <(per_function "$large" "$@") | sort -rn | sed -n 1,25p
}

ratio() {
    awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f\n", a / b }'
}

for demo in small large; do
    [[ $demo == small ]] && size=0 || size=$customers
    make_demo "$demo" "$size"
    password=$(sed -n 's/^Benutzer: .*, Kennwort: \([^ ]*\) .*/\1/p' "$work/$demo.demo.txt")
    echo "== $demo demo: $(records_of "$demo") records, under callgrind" >&2
    VDB_PASSWORD=$password count "$demo-vdb" "$vdb" copy --quiet "$work/$demo.vdb" "$work/$demo-target.vdb"
    count "$demo-sqlite" "$baseline" "$work/$demo.vdb" "$work/$demo-target.sqlite"
done

records=$(($(records_of large) - $(records_of small)))
calling_thread=$(per_record "$(instructions "$work"/large-vdb.callgrind-01)" \
    "$(instructions "$work"/small-vdb.callgrind-01)" "$records")
all_threads=$(per_record "$(instructions "$work"/large-vdb.callgrind-*)" \
    "$(instructions "$work"/small-vdb.callgrind-*)" "$records")
sqlite=$(per_record "$(instructions "$work"/large-sqlite.callgrind-*)" \
    "$(instructions "$work"/small-sqlite.callgrind-*)" "$records")

callgrind_annotate "$work/large-vdb.callgrind-01" >"$work/calling-thread-self.txt"
callgrind_annotate --inclusive=yes "$work/large-vdb.callgrind-01" >"$work/calling-thread-inclusive.txt"
per_record_profile "$work"/{large,small}-vdb.callgrind-01 "$records" \
    >"$work/calling-thread-per-record-self.txt"
per_record_profile "$work"/{large,small}-vdb.callgrind-01 "$records" --inclusive=yes \
    >"$work/calling-thread-per-record-inclusive.txt"

echo "records=$records"
echo "vdb_threads=$(threads_of large-vdb)"
echo "sqlite_threads=$(threads_of large-sqlite)"
echo "instructions_per_record_calling_thread=$calling_thread"
echo "instructions_per_record_all_threads=$all_threads"
echo "sqlite_instructions_per_record=$sqlite"
echo "calling_thread_vs_sqlite=$(ratio "$calling_thread" "$sqlite")"
echo "all_threads_vs_sqlite=$(ratio "$all_threads" "$sqlite")"
echo "== the calling thread, instructions per record by function (self, top 15)"
head -15 "$work/calling-thread-per-record-self.txt"
echo "The calling thread's profiles: $work/calling-thread-*.txt" >&2
