/*
 * Installs a pass-through SQLite VFS around the process's default one, so tests can fail writes,
 * limit file growth, kill the process at a write, stall reads and capture written bytes. Each
 * sqlite3_file that SQLite asks for is a FaultFile with the real layer's file object placed right
 * after it. Every file and VFS call is forwarded to the real layer, and only the read and write
 * paths consult the fault settings first. The test thread arms those settings through FaultVfs
 * while SQLite writes from another thread, so every access after construction goes through
 * stateMutex.
 */
#include "FaultVfs.h"

#include <sqlite3.h>

#ifndef _WIN32
#include <signal.h>
#endif

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>

namespace testsupport {

namespace {

// All fault settings and counters, in one global shared by the callbacks and FaultVfs; the
// constructor and the destructor both reset it whole.
struct FaultState {
    // The default VFS found at construction. It is non-null only while a FaultVfs exists, which is
    // how the constructor refuses a second one.
    sqlite3_vfs* real = nullptr;
    // SQLite keeps the pointer to this object while it is registered, so it lives in the global
    // rather than on the stack.
    sqlite3_vfs vfs{};
    // Counts down to 1 and then stays there, so from the nth write on every write fails; see
    // writeError.
    int writesUntilFailure = 0;  // 0: disarmed
    int writesUntilKill = 0;     // 0: disarmed
    // Shrunk by each write's growth. Once a write is refused it drops to 0, so every later write
    // that grows a file fails too.
    std::int64_t room = -1;      // how much more the files may grow; -1: no limit
    // Used only by the nth-write rule; a refusal for lack of room always returns SQLITE_FULL.
    int error = SQLITE_FULL;
    // Counts writes refused by either the room rule or the nth-write rule.
    int failed = 0;
    int writes = 0;
    std::int64_t heldFrom = -1;  // reads from this offset on wait; -1: none
    // Set by keepWrites and cleared only when the whole state is reset.
    bool keeping = false;
    // Indexed by the FileKind value, so its size has to match the enum's five kinds.
    std::array<FaultVfs::Written, 5> kept;  // by FileKind
};

FaultState state;
// The bulk load writes on a thread of its own while the test arms and reads the counts.
std::mutex stateMutex;
// Wakes reads held back by heldFrom; only releaseReads notifies it.
std::condition_variable readsReleased;

// Our file object, followed in memory by the real layer's file object.
struct FaultFile {
    // Must stay the first member so that SQLite's sqlite3_file* can be cast back to FaultFile*.
    sqlite3_file base;
    // Points just past this struct, into the same szOsFile-sized block that SQLite allocated.
    sqlite3_file* real;
    FileKind kind;
    bool kept;  // a write to it was kept
};

// The flags are checked in the order below and the first match wins; an open with none of them
// counts as Other.
FileKind kindOf(int flags) {
    if (flags & SQLITE_OPEN_MAIN_DB) return FileKind::Database;
    if (flags & SQLITE_OPEN_WAL) return FileKind::Log;
    if (flags & SQLITE_OPEN_MAIN_JOURNAL) return FileKind::Journal;
    if (flags & (SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TEMP_JOURNAL | SQLITE_OPEN_SUBJOURNAL |
                 SQLITE_OPEN_TRANSIENT_DB)) {
        return FileKind::Temporary;
    }
    return FileKind::Other;
}

// Runs only after a write has passed writeError, so refused writes are never kept. Bytes are
// appended in write order whatever their offset, and each file object counts once toward files
// however often it is written.
void keep(FaultFile& file, const void* buffer, int amount) {
    const std::lock_guard lock(stateMutex);
    if (!state.keeping) return;
    FaultVfs::Written& kept = state.kept[static_cast<std::size_t>(file.kind)];
    kept.bytes.append(static_cast<const char*>(buffer), static_cast<std::size_t>(amount));
    if (!file.kept) ++kept.files;
    file.kept = true;
}

// Valid for any sqlite3_file that faultOpen filled in, because base is FaultFile's first member.
sqlite3_file* real(sqlite3_file* file) {
    return reinterpret_cast<FaultFile*>(file)->real;
}

// The _Exit after raise covers the case where raise returns.
[[noreturn]] void killProcess() {
#ifdef _WIN32
    std::_Exit(137);
#else
    ::raise(SIGKILL);
    std::_Exit(137);
#endif
}

// The error the next write, growing its file by growth bytes, fails with, or SQLITE_OK.
int writeError(std::int64_t growth) {
    const std::lock_guard lock(stateMutex);
    ++state.writes;
    // The kill check comes first, so the killing write is counted in writes but neither reaches
    // the file nor touches room or the failure countdown. With nth 2, the first write leaves 1,
    // and the second reaches 0 and kills.
    if (state.writesUntilKill > 0 && --state.writesUntilKill == 0) killProcess();
    // Growth inside the file's present size costs no room. With room 10000, a 4096-byte write that
    // extends a file by 4096 leaves 5904, while rewriting an existing page leaves room unchanged.
    if (state.room >= 0 && growth > 0) {
        if (growth > state.room) {
            // A refused write uses up all the remaining room, not just part of it, so no later
            // growth fits.
            state.room = 0;
            ++state.failed;
            return SQLITE_FULL;
        }
        state.room -= growth;
    }
    if (state.writesUntilFailure == 0) return SQLITE_OK;
    // With nth 3, the first write moves the counter from 3 to 2 and the second from 2 to 1. The
    // third finds 1 and fails, and since 1 is never decremented, every later write fails as well.
    if (state.writesUntilFailure > 1) {
        --state.writesUntilFailure;
        return SQLITE_OK;
    }
    ++state.failed;
    return state.error;
}

int faultClose(sqlite3_file* f) {
    return real(f)->pMethods->xClose(real(f));
}
// Blocks the calling SQLite thread until releaseReads clears the hold, but only for reads that
// start at or past heldFrom. The lock is dropped before the real read.
int faultRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
    {
        std::unique_lock lock(stateMutex);
        readsReleased.wait(lock,
                           [offset] { return state.heldFrom < 0 || offset < state.heldFrom; });
    }
    return real(f)->pMethods->xRead(real(f), buffer, amount, offset);
}
int faultWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
    sqlite3_int64 size = 0;
    // If the size cannot be read, the write is treated as growing nothing, so only the countdown
    // or the kill can stop it.
    if (real(f)->pMethods->xFileSize(real(f), &size) != SQLITE_OK) size = offset + amount;
    // The check runs before keep and before the real write, so a refused write changes no file and
    // keeps no bytes.
    if (const int error = writeError(std::max<std::int64_t>(0, offset + amount - size))) {
        return error;
    }
    keep(*reinterpret_cast<FaultFile*>(f), buffer, amount);
    return real(f)->pMethods->xWrite(real(f), buffer, amount, offset);
}
int faultTruncate(sqlite3_file* f, sqlite3_int64 size) {
    return real(f)->pMethods->xTruncate(real(f), size);
}
int faultSync(sqlite3_file* f, int flags) {
    return real(f)->pMethods->xSync(real(f), flags);
}
int faultFileSize(sqlite3_file* f, sqlite3_int64* size) {
    return real(f)->pMethods->xFileSize(real(f), size);
}
int faultLock(sqlite3_file* f, int level) {
    return real(f)->pMethods->xLock(real(f), level);
}
int faultUnlock(sqlite3_file* f, int level) {
    return real(f)->pMethods->xUnlock(real(f), level);
}
int faultCheckReservedLock(sqlite3_file* f, int* out) {
    return real(f)->pMethods->xCheckReservedLock(real(f), out);
}
int faultFileControl(sqlite3_file* f, int op, void* arg) {
    return real(f)->pMethods->xFileControl(real(f), op, arg);
}
int faultSectorSize(sqlite3_file* f) {
    return real(f)->pMethods->xSectorSize(real(f));
}
int faultDeviceCharacteristics(sqlite3_file* f) {
    return real(f)->pMethods->xDeviceCharacteristics(real(f));
}
int faultShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    return real(f)->pMethods->xShmMap(real(f), page, size, extend, out);
}
int faultShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void faultShmBarrier(sqlite3_file* f) {
    real(f)->pMethods->xShmBarrier(real(f));
}
int faultShmUnmap(sqlite3_file* f, int deleteFlag) {
    return real(f)->pMethods->xShmUnmap(real(f), deleteFlag);
}

// Version 2: no memory-mapped reads, so that every page goes through xRead.
const sqlite3_io_methods faultMethods = {2,
                                         faultClose,
                                         faultRead,
                                         faultWrite,
                                         faultTruncate,
                                         faultSync,
                                         faultFileSize,
                                         faultLock,
                                         faultUnlock,
                                         faultCheckReservedLock,
                                         faultFileControl,
                                         faultSectorSize,
                                         faultDeviceCharacteristics,
                                         faultShmMap,
                                         faultShmLock,
                                         faultShmBarrier,
                                         faultShmUnmap,
                                         nullptr,
                                         nullptr};

// SQLite calls xClose whenever pMethods is non-null after xOpen, even when the open failed. So
// ours mirrors the real object's: null before the call, and faultMethods only if the real layer
// set its own.
int faultOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    auto* ours = reinterpret_cast<FaultFile*>(file);
    // The szOsFile set in the constructor reserves room for the real object right after the
    // FaultFile.
    ours->real = reinterpret_cast<sqlite3_file*>(ours + 1);
    ours->base.pMethods = nullptr;
    ours->kind = kindOf(flags);
    ours->kept = false;
    const int rc = state.real->xOpen(state.real, name, ours->real, flags, outFlags);
    if (ours->real->pMethods) ours->base.pMethods = &faultMethods;
    return rc;
}

int faultDelete(sqlite3_vfs*, const char* name, int syncDir) {
    return state.real->xDelete(state.real, name, syncDir);
}
int faultAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    return state.real->xAccess(state.real, name, flags, out);
}
int faultFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return state.real->xFullPathname(state.real, name, size, out);
}
int faultRandomness(sqlite3_vfs*, int size, char* out) {
    return state.real->xRandomness(state.real, size, out);
}
int faultSleep(sqlite3_vfs*, int microseconds) {
    return state.real->xSleep(state.real, microseconds);
}
int faultCurrentTime(sqlite3_vfs*, double* out) {
    return state.real->xCurrentTime(state.real, out);
}
int faultGetLastError(sqlite3_vfs*, int size, char* out) {
    // A VFS may leave xGetLastError null; 0 is returned in that case.
    return state.real->xGetLastError ? state.real->xGetLastError(state.real, size, out) : 0;
}
int faultCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    return state.real->xCurrentTimeInt64(state.real, out);
}

}  // namespace

FaultVfs::FaultVfs() {
    if (state.real) throw std::logic_error("only one FaultVfs at a time");
    sqlite3_initialize();
    state = FaultState{};
    state.real = sqlite3_vfs_find(nullptr);
    sqlite3_vfs& vfs = state.vfs;
    // Version 2 covers every callback set below. The version-3 system-call hooks, pNext and
    // pAppData stay null from the value-initialised vfs.
    vfs.iVersion = 2;
    vfs.szOsFile = static_cast<int>(sizeof(FaultFile)) + state.real->szOsFile;
    vfs.mxPathname = state.real->mxPathname;
    vfs.zName = "veltrona-fault";
    vfs.xOpen = faultOpen;
    vfs.xDelete = faultDelete;
    vfs.xAccess = faultAccess;
    vfs.xFullPathname = faultFullPathname;
    vfs.xRandomness = faultRandomness;
    vfs.xSleep = faultSleep;
    vfs.xCurrentTime = faultCurrentTime;
    vfs.xGetLastError = faultGetLastError;
    vfs.xCurrentTimeInt64 = faultCurrentTimeInt64;
    // The 1 makes this the default, so connections opened without a VFS name go through it.
    sqlite3_vfs_register(&state.vfs, 1);
}

FaultVfs::~FaultVfs() {
    sqlite3_vfs_unregister(&state.vfs);
    // Registering the saved VFS again with 1 makes it the default once more.
    sqlite3_vfs_register(state.real, 1);
    // Clearing real is what lets a later FaultVfs be constructed.
    state = FaultState{};
}

void FaultVfs::failWritesFrom(int nth, int sqliteError) {
    const std::lock_guard lock(stateMutex);
    state.writesUntilFailure = nth;
    state.error = sqliteError;
}

void FaultVfs::fillDiskAfter(std::int64_t room) {
    const std::lock_guard lock(stateMutex);
    state.room = room;
}

void FaultVfs::killAtWrite(int nth) {
    const std::lock_guard lock(stateMutex);
    state.writesUntilKill = nth;
}

// Leaves writesUntilKill, heldFrom and keeping as they are.
void FaultVfs::disarm() {
    const std::lock_guard lock(stateMutex);
    state.writesUntilFailure = 0;
    state.room = -1;
}

int FaultVfs::failedWrites() const {
    const std::lock_guard lock(stateMutex);
    return state.failed;
}

int FaultVfs::writes() const {
    const std::lock_guard lock(stateMutex);
    return state.writes;
}

void FaultVfs::holdReadsFrom(std::int64_t offset) {
    const std::lock_guard lock(stateMutex);
    state.heldFrom = offset;
}

void FaultVfs::releaseReads() {
    {
        const std::lock_guard lock(stateMutex);
        state.heldFrom = -1;
    }
    // Notified after unlocking, so woken readers need not wait for the mutex. Each held read
    // rechecks its own offset against the cleared hold.
    readsReleased.notify_all();
}

void FaultVfs::keepWrites() {
    const std::lock_guard lock(stateMutex);
    state.keeping = true;
}

// Returns a copy taken under the lock, so it stays consistent while writes continue.
FaultVfs::Written FaultVfs::written(FileKind kind) const {
    const std::lock_guard lock(stateMutex);
    return state.kept[static_cast<std::size_t>(kind)];
}

}  // namespace testsupport
