/*
 * Opens a database file through a sqlite3_vfs and drives it only through that layer's own methods.
 * The layer's file object lives in m_memory and success is kept in m_open. Each read, write and
 * sync forwards to pMethods, splitting large transfers, and the destructor closes through xClose.
 */
#include "engine/sqlite/sql/LayerFile.h"

#include <sqlite3.h>

#include <algorithm>

namespace engine::sqlite {

// m_memory holds szOsFile bytes for the layer's sqlite3_file; the vector zero-fills them, so
// pMethods stays null unless xOpen sets it.
LayerFile::LayerFile(sqlite3_vfs& vfs, const char* name, Access access)
    : m_memory(static_cast<std::size_t>(vfs.szOsFile)) {
    const int flags = (access == Access::Read ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) |
                      (access == Access::Create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_MAIN_DB;
    int openedFlags = 0;
    const int rc = vfs.xOpen(&vfs, name, file(), flags, &openedFlags);
    m_open = rc == SQLITE_OK;
    // A layer may set pMethods even when xOpen fails, and then its xClose still has to run.
    if (!m_open && file()->pMethods) file()->pMethods->xClose(file());
}

LayerFile::~LayerFile() {
    if (m_open) file()->pMethods->xClose(file());
}

std::int64_t LayerFile::size() const noexcept {
    sqlite3_int64 size = 0;
    if (!m_open || file()->pMethods->xFileSize(file(), &size) != SQLITE_OK) return 0;
    return size;
}

namespace {

// SQLite's own layers read and write at most this much at once, as SQLite itself never asks for
// more than a page.
constexpr int kMostAtOnce = 64 * 1024;

}  // namespace

bool LayerFile::read(void* buffer, int bytes, std::int64_t offset) const noexcept {
    // Reads in pieces of at most kMostAtOnce: 150000 bytes go as 65536, 65536 and 18928. A short
    // read returns a code other than SQLITE_OK and so gives false, while zero bytes just give
    // m_open.
    for (int done = 0; m_open && done < bytes; done += kMostAtOnce) {
        const int piece = std::min(kMostAtOnce, bytes - done);
        if (file()->pMethods->xRead(file(), static_cast<char*>(buffer) + done, piece,
                                    offset + done) != SQLITE_OK) {
            return false;
        }
    }
    return m_open;
}

int LayerFile::write(const void* buffer, int bytes, std::int64_t offset) noexcept {
    if (!m_open) return SQLITE_CANTOPEN;
    for (int done = 0; done < bytes; done += kMostAtOnce) {
        const int piece = std::min(kMostAtOnce, bytes - done);
        const int rc = file()->pMethods->xWrite(file(), static_cast<const char*>(buffer) + done,
                                                piece, offset + done);
        if (rc != SQLITE_OK) return rc;
    }
    return SQLITE_OK;
}

int LayerFile::sync() noexcept {
    // SQLITE_CANTOPEN answers for a file that never opened, as in write.
    return m_open ? file()->pMethods->xSync(file(), SQLITE_SYNC_FULL) : SQLITE_CANTOPEN;
}

sqlite3_file* LayerFile::file() const noexcept {
    return reinterpret_cast<sqlite3_file*>(const_cast<char*>(m_memory.data()));
}

}  // namespace engine::sqlite
