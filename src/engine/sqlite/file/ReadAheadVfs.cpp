/*
 * Registers an SQLite file system layer that wraps the system's own and forwards every call to it;
 * a main database file opened by name also gets a ReadAhead, whose beforeRead runs before each
 * read. The wrapped file lives in the memory SQLite allocates for this layer's file, right after a
 * ReadAheadFile head padded to kHeadBytes, so it needs no allocation of its own. A connection
 * hands its KeepAlive to the file through a private file control code, which fileControl keeps
 * instead of forwarding. Registration happens once, at the first readAheadVfs call.
 */
#include "engine/sqlite/file/ReadAheadVfs.h"

#include <sqlite3.h>

#include <cstddef>

#include "engine/sqlite/file/ReadAhead.h"
#include "engine/sqlite/sql/KeepAlive.h"

namespace engine::sqlite {

namespace {

// A database file as SQLite sees it: the file of the layer below, right after this head in
// the same memory, and the read-ahead of it.
struct ReadAheadFile {
    // Must stay first: SQLite treats the memory it allocated as a sqlite3_file, and every cast
    // from sqlite3_file* to ReadAheadFile* relies on the head lying at its start.
    sqlite3_file head;
    sqlite3_io_methods methods;  // the forwarding methods, of the version the file below has
    sqlite3_file* below;
    // Null until vfsOpen makes a ReadAhead, and left null when making it throws; owned by the file
    // and deleted in fileClose.
    ReadAhead* readAhead;
    KeepAlive* keepAlive;  // one without a hook until a connection's keepAliveWhileReadingAhead
};

// The file control by which keepAliveWhileReadingAhead hands over the KeepAlive; SQLite passes
// codes it does not know to the file, and its own stay below 100.
constexpr int kKeepAliveControl = 0x5644;

// The head's size rounded up to a multiple of max_align_t's alignment, so the file below starts
// aligned; with, say, a 100-byte head and 16-byte alignment, (100 + 15) / 16 * 16 gives 112.
constexpr std::size_t kHeadBytes = (sizeof(ReadAheadFile) + alignof(std::max_align_t) - 1) /
                                   alignof(std::max_align_t) * alignof(std::max_align_t);

// The system's own layer, set by registerReadAheadVfs before this layer is registered, so every
// forwarding call finds it set.
sqlite3_vfs* g_below = nullptr;

sqlite3_file* below(sqlite3_file* file) {
    return reinterpret_cast<ReadAheadFile*>(file)->below;
}

// Deletes the ReadAhead before closing the file below, and returns the result of closing the file
// below.
int fileClose(sqlite3_file* file) {
    auto* self = reinterpret_cast<ReadAheadFile*>(file);
    delete self->readAhead;
    self->readAhead = nullptr;
    return self->below->pMethods->xClose(self->below);
}

int fileRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    auto* self = reinterpret_cast<ReadAheadFile*>(file);
    // The read-ahead is told first, so a block it is already reading is awaited before the same
    // pages are read here; without a ReadAhead the read goes straight below. keepAlive points at a
    // KeepAlive without a hook until fileControl replaces it.
    if (self->readAhead) self->readAhead->beforeRead(offset, *self->keepAlive);
    return self->below->pMethods->xRead(self->below, buffer, amount, offset);
}

int fileWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
    return below(file)->pMethods->xWrite(below(file), buffer, amount, offset);
}
int fileTruncate(sqlite3_file* file, sqlite3_int64 size) {
    return below(file)->pMethods->xTruncate(below(file), size);
}
int fileSync(sqlite3_file* file, int flags) {
    return below(file)->pMethods->xSync(below(file), flags);
}
int fileSize(sqlite3_file* file, sqlite3_int64* size) {
    return below(file)->pMethods->xFileSize(below(file), size);
}
int fileLock(sqlite3_file* file, int level) {
    return below(file)->pMethods->xLock(below(file), level);
}
int fileUnlock(sqlite3_file* file, int level) {
    return below(file)->pMethods->xUnlock(below(file), level);
}
int fileCheckReservedLock(sqlite3_file* file, int* reserved) {
    return below(file)->pMethods->xCheckReservedLock(below(file), reserved);
}
int fileControl(sqlite3_file* file, int op, void* argument) {
    // The code is consumed here and never reaches the layer below; every other code is forwarded
    // unchanged.
    if (op == kKeepAliveControl) {
        reinterpret_cast<ReadAheadFile*>(file)->keepAlive = static_cast<KeepAlive*>(argument);
        return SQLITE_OK;
    }
    return below(file)->pMethods->xFileControl(below(file), op, argument);
}
int fileSectorSize(sqlite3_file* file) {
    return below(file)->pMethods->xSectorSize(below(file));
}
int fileDeviceCharacteristics(sqlite3_file* file) {
    return below(file)->pMethods->xDeviceCharacteristics(below(file));
}
int fileShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** memory) {
    return below(file)->pMethods->xShmMap(below(file), region, size, extend, memory);
}
int fileShmLock(sqlite3_file* file, int offset, int count, int flags) {
    return below(file)->pMethods->xShmLock(below(file), offset, count, flags);
}
void fileShmBarrier(sqlite3_file* file) {
    below(file)->pMethods->xShmBarrier(below(file));
}
int fileShmUnmap(sqlite3_file* file, int deleteFlag) {
    return below(file)->pMethods->xShmUnmap(below(file), deleteFlag);
}
int fileFetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** pages) {
    return below(file)->pMethods->xFetch(below(file), offset, amount, pages);
}
int fileUnfetch(sqlite3_file* file, sqlite3_int64 offset, void* page) {
    return below(file)->pMethods->xUnfetch(below(file), offset, page);
}

// Version 3 lists every method up to xUnfetch; vfsOpen lowers each file's copy to the version of
// the file below, so SQLite calls no method beyond what the file below offers.
constexpr sqlite3_io_methods kForwarding = {
    3,
    fileClose,
    fileRead,
    fileWrite,
    fileTruncate,
    fileSync,
    fileSize,
    fileLock,
    fileUnlock,
    fileCheckReservedLock,
    fileControl,
    fileSectorSize,
    fileDeviceCharacteristics,
    fileShmMap,
    fileShmLock,
    fileShmBarrier,
    fileShmUnmap,
    fileFetch,
    fileUnfetch,
};

// Logs, journals and temporary files are opened by the layer below into SQLite's memory
// directly; a database file below the head of a ReadAheadFile.
int vfsOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    // Journals, logs, temporary files and files without a name are opened by the layer below
    // directly in SQLite's memory, with no head, so none of this layer's file methods sees them.
    if (!(flags & SQLITE_OPEN_MAIN_DB) || !name) {
        return g_below->xOpen(g_below, name, file, flags, outFlags);
    }
    auto* self = reinterpret_cast<ReadAheadFile*>(file);
    // Left null until the file below has methods: SQLite calls xClose after a failed open only
    // when pMethods is set.
    self->head.pMethods = nullptr;
    self->below = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + kHeadBytes);
    self->readAhead = nullptr;
    // One KeepAlive without a hook, shared by every file until keepAliveWhileReadingAhead gives a
    // file its own; as a function-local static it is made once.
    static KeepAlive withoutHook;
    self->keepAlive = &withoutHook;
    const int rc = g_below->xOpen(g_below, name, self->below, flags, outFlags);
    // The file below was not set up, so the head is not either, and SQLite calls none of its
    // methods.
    if (!self->below->pMethods) return rc;
    self->methods = kForwarding;
    // E.g. above a version-1 file below, SQLite does not call the Shm or Fetch methods, whose
    // forwards would reach entries the file below does not have.
    self->methods.iVersion = self->below->pMethods->iVersion;
    self->head.pMethods = &self->methods;
    // A failed open keeps its methods so SQLite can close the file below, but gets no read-ahead.
    if (rc == SQLITE_OK) {
        try {
            // The ReadAhead opens its own handle by the same name through the system layer rather
            // than this one, so its reads are not themselves read ahead.
            self->readAhead = new ReadAhead(*g_below, name);
        } catch (...) {  // no thread, no memory: the file is read as it comes
        }
    }
    return rc;
}

int vfsDelete(sqlite3_vfs*, const char* name, int syncDir) {
    return g_below->xDelete(g_below, name, syncDir);
}
int vfsAccess(sqlite3_vfs*, const char* name, int flags, int* result) {
    return g_below->xAccess(g_below, name, flags, result);
}
int vfsFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return g_below->xFullPathname(g_below, name, size, out);
}
void* vfsDlOpen(sqlite3_vfs*, const char* name) {
    return g_below->xDlOpen(g_below, name);
}
void vfsDlError(sqlite3_vfs*, int size, char* message) {
    g_below->xDlError(g_below, size, message);
}
void (*vfsDlSym(sqlite3_vfs*, void* library, const char* symbol))(void) {
    return g_below->xDlSym(g_below, library, symbol);
}
void vfsDlClose(sqlite3_vfs*, void* library) {
    g_below->xDlClose(g_below, library);
}
int vfsRandomness(sqlite3_vfs*, int size, char* out) {
    return g_below->xRandomness(g_below, size, out);
}
int vfsSleep(sqlite3_vfs*, int microseconds) {
    return g_below->xSleep(g_below, microseconds);
}
int vfsCurrentTime(sqlite3_vfs*, double* now) {
    return g_below->xCurrentTime(g_below, now);
}
int vfsLastError(sqlite3_vfs*, int size, char* message) {
    return g_below->xGetLastError(g_below, size, message);
}
int vfsCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* now) {
    return g_below->xCurrentTimeInt64(g_below, now);
}

// SQLite's own layer for the system, whichever layer is the default at the time.
sqlite3_vfs* systemVfs() {
#ifdef _WIN32
    return sqlite3_vfs_find("win32");
#else
    return sqlite3_vfs_find("unix");
#endif
}

// Fills a static sqlite3_vfs, which must outlive its registration, from the system layer: each
// file is the head plus the system layer's file, and path lengths are the system's. Version 2
// reaches xCurrentTimeInt64, the last method set here. The second argument 0 registers the layer
// without making it the default. Returns nullptr without registering when the system layer is
// missing.
const char* registerReadAheadVfs() {
    static sqlite3_vfs vfs{};
    g_below = systemVfs();
    if (!g_below) return nullptr;
    vfs.iVersion = 2;
    vfs.szOsFile = static_cast<int>(kHeadBytes) + g_below->szOsFile;
    vfs.mxPathname = g_below->mxPathname;
    vfs.zName = "vdb-read-ahead";
    vfs.xOpen = vfsOpen;
    vfs.xDelete = vfsDelete;
    vfs.xAccess = vfsAccess;
    vfs.xFullPathname = vfsFullPathname;
    vfs.xDlOpen = vfsDlOpen;
    vfs.xDlError = vfsDlError;
    vfs.xDlSym = vfsDlSym;
    vfs.xDlClose = vfsDlClose;
    vfs.xRandomness = vfsRandomness;
    vfs.xSleep = vfsSleep;
    vfs.xCurrentTime = vfsCurrentTime;
    vfs.xGetLastError = vfsLastError;
    vfs.xCurrentTimeInt64 = vfsCurrentTimeInt64;
    sqlite3_vfs_register(&vfs, 0);
    return vfs.zName;
}

}  // namespace

const char* readAheadVfs() {
    // A function-local static, so registration runs once even when several threads make the first
    // call; later calls return the stored name, nullptr included.
    static const char* const name = registerReadAheadVfs();
    return name;
}

void keepAliveWhileReadingAhead(sqlite3* db, KeepAlive& keepAlive) noexcept {
    // Reaches the main database's file as a file control, which fileControl stores in the file's
    // head; the result is not checked.
    sqlite3_file_control(db, "main", kKeepAliveControl, &keepAlive);
}

}  // namespace engine::sqlite
