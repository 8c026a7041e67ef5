#pragma once

#include <array>
#include <cstdint>
#include <string>

// Fails SQLite's writes on demand, to test disk-full and write errors: while a FaultVfs
// exists it is SQLite's default file layer, passing every call to the real one, except
// that once armed, the Nth write from then on and every later one fail. It also holds reads
// back on demand, as a busy disk would, kills the process at a write, as kill -9 would, and
// keeps on demand every byte written, to show what reached the disk: also in temporary files,
// which SQLite deletes as it opens them. (The cipher layer of an encrypted file lies above it:
// what it sees is what the disk holds.)
namespace testsupport {

// The kinds of files SQLite writes, by what it opens them for.
enum class FileKind { Database, Log, Journal, Temporary, Other };

class FaultVfs {
public:
    FaultVfs();   // registers itself as the default
    ~FaultVfs();  // restores the previous default
    FaultVfs(const FaultVfs&) = delete;
    FaultVfs& operator=(const FaultVfs&) = delete;

    // The nth write from now (1 = the next one) and all after it fail with sqliteError
    // (SQLITE_FULL by default: "database or disk is full").
    void failWritesFrom(int nth, int sqliteError = 13);
    // From now on the files may grow by room bytes in all, as on a disk about to be full: a
    // write that would grow them further fails with SQLITE_FULL, one within a file's present
    // size still succeeds.
    void fillDiskAfter(std::int64_t room);
    // The nth write from now (1 = the next one) kills the process before it reaches the file
    // (SIGKILL; where there is none, an immediate exit): for a child process a test forked.
    void killAtWrite(int nth);
    // Ends both kinds of failure.
    void disarm();
    int failedWrites() const;
    // Every write asked of the layer since it was made, failed or not.
    int writes() const;

    // Reads at offset or beyond wait until releaseReads.
    void holdReadsFrom(std::int64_t offset);
    void releaseReads();

    // From now on every byte written is kept, by the kind of file it went to.
    void keepWrites();
    // What was kept: the bytes of every write to files of that kind, one after the other, and
    // how many such files were written to.
    struct Written {
        std::string bytes;
        int files = 0;
    };
    Written written(FileKind kind) const;
};

}  // namespace testsupport
