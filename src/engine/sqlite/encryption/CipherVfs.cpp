#include "engine/sqlite/encryption/CipherVfs.h"

#include <sodium.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <span>
#include <vector>

#include "engine/sqlite/encryption/FileKeys.h"
#include "engine/sqlite/encryption/PageCipher.h"

namespace engine::sqlite {

namespace {

using key_header::kRegionBytes;

// SQLite locks bytes from its "pending byte" at 1 GiB on; no page of the image lies there.
constexpr std::int64_t kLockedAt = 0x40000000;
constexpr std::int64_t kLockedGap = 64 * 1024;
// The image's bytes from here on lie behind the gap.
constexpr std::int64_t kBehindGap = kLockedAt - kRegionBytes;

// A write-ahead log: a header, then frames of a header and a page.
constexpr std::int64_t kLogHeaderBytes = 32;
constexpr std::int64_t kFrameHeaderBytes = 24;
// A rollback journal's pages follow their 4-byte page number, never at a multiple of this
// (its headers fill whole sectors of at least this size; see sectorSize).
constexpr std::int64_t kJournalSector = 512;

// ---- The keys in use, by the number a URI names them with.

struct Registry {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<const FileKeys>> keys;
    std::uint64_t next = 0;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

std::shared_ptr<const FileKeys> keysNamed(const char* name) {
    if (!name) return nullptr;
    Registry& keys = registry();
    std::lock_guard lock(keys.mutex);
    const auto found = keys.keys.find(name);
    return found == keys.keys.end() ? nullptr : found->second;
}

// ---- One file of the layer.

enum class Kind {
    Image,      // the database file
    Log,        // its write-ahead log
    Journal,    // its rollback journal
    Temporary,  // a temporary file of the connection, under a key of its own
    Plain,      // anything else (a super-journal names files only)
};

// The page an image's log last gave out, as it lies sealed in the log and as it was opened.
// Folding the log back into the image reads a page from the log and writes it to the image at
// once: that page is written as sealed in the log, bound to the same file and page number under
// the nonce drawn when it was written there, instead of being sealed anew. Only a page whose
// bytes are those given out, for the same number, is written so.
struct LoggedPage {
    std::uint32_t number = 0;  // none while 0
    std::vector<unsigned char> sealed;
    std::vector<unsigned char> opened;
};

struct CipherFile {
    sqlite3_io_methods methods;  // this layer's, of the version the file below has
    sqlite3_file* below = nullptr;
    std::vector<std::max_align_t> belowMemory;
    Kind kind = Kind::Plain;
    std::shared_ptr<const FileKeys> keys;
    std::unique_ptr<SecretBytes> streamKey;  // a temporary file's key and nonce
    std::int64_t pageSize = 0;
    std::vector<unsigned char> scratch;  // a page, or a log frame
    // The page number last written before a page (a log frame's header, a journal record's
    // first 4 bytes), to spare reading it back.
    std::int64_t numberAt = -1;
    std::uint32_t number = 0;
    // A log's or journal's: its database file, which SQLite closes after it. An image's: see
    // LoggedPage.
    CipherFile* database = nullptr;
    LoggedPage logged;
};

// What SQLite allocates for a file of this layer.
struct Head {
    sqlite3_file base;
    CipherFile* file;
};

CipherFile& fileOf(sqlite3_file* head) {
    return *reinterpret_cast<Head*>(head)->file;
}

sqlite3_file* below(sqlite3_file* head) {
    return fileOf(head).below;
}

std::uint32_t bigEndian32(const unsigned char* bytes) {
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
           std::uint32_t{bytes[2]} << 8 | bytes[3];
}

int readBelow(CipherFile& file, void* into, std::int64_t amount, std::int64_t offset) {
    return file.below->pMethods->xRead(file.below, into, static_cast<int>(amount), offset);
}

int writeBelow(CipherFile& file, const void* from, std::int64_t amount, std::int64_t offset) {
    return file.below->pMethods->xWrite(file.below, from, static_cast<int>(amount), offset);
}

// ---- The image: pages behind the key header and the gap.

// Reads the page at index into page (pageSize bytes) and opens it. SQLITE_IOERR_SHORT_READ, the
// page zeroed, for a page past the image's end.
int readImagePage(CipherFile& file, std::int64_t index, unsigned char* page) {
    const std::int64_t offset = index * file.pageSize;
    const int rc = readBelow(file, page, file.pageSize, image_layout::fileOffset(offset));
    if (rc == SQLITE_IOERR_SHORT_READ) {
        sqlite3_int64 size = 0;
        if (file.below->pMethods->xFileSize(file.below, &size) != SQLITE_OK)
            return SQLITE_IOERR_READ;
        if (image_layout::imageSize(size) > offset) return SQLITE_IOERR_AUTH;  // cut in two
        std::memset(page, 0, static_cast<std::size_t>(file.pageSize));
        return rc;
    }
    if (rc != SQLITE_OK) return rc;
    const auto number = static_cast<std::uint32_t>(index + 1);
    if (!page_cipher::open({page, static_cast<std::size_t>(file.pageSize)}, page, *file.keys,
                           number)) {
        return SQLITE_IOERR_AUTH;
    }
    return SQLITE_OK;
}

bool cameFromLog(const LoggedPage& logged, std::uint32_t number, const unsigned char* page) {
    return logged.number == number &&
           std::memcmp(logged.opened.data(), page, logged.opened.size()) == 0;
}

int writeImagePage(CipherFile& file, std::int64_t index, const unsigned char* page) {
    const auto number = static_cast<std::uint32_t>(index + 1);
    const unsigned char* sealed = file.logged.sealed.data();
    if (!cameFromLog(file.logged, number, page)) {
        page_cipher::seal({page, static_cast<std::size_t>(file.pageSize)}, file.scratch.data(),
                          *file.keys, number);
        sealed = file.scratch.data();
    }
    return writeBelow(file, sealed, file.pageSize, image_layout::fileOffset(index * file.pageSize));
}

int readImage(CipherFile& file, unsigned char* into, std::int64_t amount, std::int64_t offset) {
    const std::int64_t size = file.pageSize;
    if (offset % size == 0 && amount == size) return readImagePage(file, offset / size, into);
    // Part of a page (SQLite reads the file's header this way) or several: page by page.
    int result = SQLITE_OK;
    for (std::int64_t at = offset; at < offset + amount;) {
        const std::int64_t index = at / size;
        const std::int64_t within = at - index * size;
        const std::int64_t take = std::min(size - within, offset + amount - at);
        const int rc = readImagePage(file, index, file.scratch.data());
        if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ) return rc;
        if (rc == SQLITE_IOERR_SHORT_READ) result = rc;
        std::memcpy(into + (at - offset), file.scratch.data() + within,
                    static_cast<std::size_t>(take));
        at += take;
    }
    return result;
}

int writeImage(CipherFile& file, const unsigned char* from, std::int64_t amount,
               std::int64_t offset) {
    const std::int64_t size = file.pageSize;
    if (offset % size == 0 && amount == size) return writeImagePage(file, offset / size, from);
    for (std::int64_t at = offset; at < offset + amount;) {
        const std::int64_t index = at / size;
        const std::int64_t within = at - index * size;
        const std::int64_t take = std::min(size - within, offset + amount - at);
        const int rc = readImagePage(file, index, file.scratch.data());
        if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ) return rc;
        std::memcpy(file.scratch.data() + within, from + (at - offset),
                    static_cast<std::size_t>(take));
        if (const int written = writeImagePage(file, index, file.scratch.data());
            written != SQLITE_OK) {
            return written;
        }
        at += take;
    }
    return SQLITE_OK;
}

// ---- The write-ahead log: frames of a 24-byte header (the page number first, big-endian) and
// a page.

std::int64_t frameBytes(const CipherFile& file) {
    return kFrameHeaderBytes + file.pageSize;
}

// Where offset lies in its frame; negative within the log's header.
std::int64_t withinFrame(const CipherFile& file, std::int64_t offset) {
    return offset < kLogHeaderBytes ? -1 : (offset - kLogHeaderBytes) % frameBytes(file);
}

// Reads the frame that starts at frameStart into the scratch and opens its page into page: the
// scratch's own page, or elsewhere, which leaves the sealed page in the scratch.
int readFrame(CipherFile& file, std::int64_t frameStart, unsigned char* page) {
    const int rc = readBelow(file, file.scratch.data(), frameBytes(file), frameStart);
    if (rc != SQLITE_OK) return rc;
    const std::span<const unsigned char> sealed(file.scratch.data() + kFrameHeaderBytes,
                                                static_cast<std::size_t>(file.pageSize));
    if (!page_cipher::open(sealed, page, *file.keys, bigEndian32(file.scratch.data()))) {
        return SQLITE_IOERR_AUTH;
    }
    return SQLITE_OK;
}

// Notes the page of the frame in the scratch, opened into opened, for the database file (see
// LoggedPage).
void keepForImage(const CipherFile& log, const unsigned char* opened) {
    if (!log.database) return;
    LoggedPage& logged = log.database->logged;
    const unsigned char* sealed = log.scratch.data() + kFrameHeaderBytes;
    std::copy(sealed, sealed + log.pageSize, logged.sealed.begin());
    std::copy(opened, opened + log.pageSize, logged.opened.begin());
    logged.number = bigEndian32(log.scratch.data());
}

int readLog(CipherFile& file, unsigned char* into, std::int64_t amount, std::int64_t offset) {
    for (std::int64_t at = offset; at < offset + amount;) {
        const std::int64_t within = withinFrame(file, at);
        if (within < kFrameHeaderBytes) {  // the log's header or a frame's: as it lies
            const std::int64_t end = within < 0 ? kLogHeaderBytes : at - within + kFrameHeaderBytes;
            const std::int64_t take = std::min(end, offset + amount) - at;
            if (const int rc = readBelow(file, into + (at - offset), take, at); rc != SQLITE_OK)
                return rc;
            at += take;
            continue;
        }
        const std::int64_t take = std::min(frameBytes(file) - within, offset + amount - at);
        if (within == kFrameHeaderBytes && take == file.pageSize) {  // a page, as SQLite reads it
            unsigned char* page = into + (at - offset);
            if (const int rc = readFrame(file, at - within, page); rc != SQLITE_OK) return rc;
            keepForImage(file, page);
        } else {
            unsigned char* page = file.scratch.data() + kFrameHeaderBytes;
            if (const int rc = readFrame(file, at - within, page); rc != SQLITE_OK) return rc;
            std::memcpy(into + (at - offset), file.scratch.data() + within,
                        static_cast<std::size_t>(take));
        }
        at += take;
    }
    return SQLITE_OK;
}

// The page number at numberAt: the one last written there, or read back.
int pageNumberAt(CipherFile& file, std::int64_t numberAt, std::uint32_t& number) {
    if (file.numberAt == numberAt) {
        number = file.number;
        return SQLITE_OK;
    }
    unsigned char bytes[4];
    const int rc = readBelow(file, bytes, sizeof bytes, numberAt);
    number = bigEndian32(bytes);
    return rc;
}

int writeSealedPage(CipherFile& file, const unsigned char* page, std::uint32_t number,
                    std::int64_t offset) {
    page_cipher::seal({page, static_cast<std::size_t>(file.pageSize)}, file.scratch.data(),
                      *file.keys, number);
    return writeBelow(file, file.scratch.data(), file.pageSize, offset);
}

int writeLog(CipherFile& file, const unsigned char* from, std::int64_t amount,
             std::int64_t offset) {
    const std::int64_t within = withinFrame(file, offset);
    if (within == kFrameHeaderBytes && amount == file.pageSize) {
        std::uint32_t number = 0;
        if (const int rc = pageNumberAt(file, offset - kFrameHeaderBytes, number); rc != SQLITE_OK)
            return rc;
        return writeSealedPage(file, from, number, offset);
    }
    // Anything but a whole page lies outside the pages: the log's header or a frame's.
    if (within >= kFrameHeaderBytes || (within >= 0 && within + amount > kFrameHeaderBytes) ||
        (within < 0 && offset + amount > kLogHeaderBytes)) {
        return SQLITE_IOERR_WRITE;
    }
    if (within == 0 && amount == kFrameHeaderBytes) {
        file.numberAt = offset;
        file.number = bigEndian32(from);
    }
    return writeBelow(file, from, amount, offset);
}

// ---- The rollback journal: records of a page number (4 bytes, big-endian), a page and a
// checksum, after headers that fill whole sectors.

bool isJournalPage(const CipherFile& file, std::int64_t amount, std::int64_t offset) {
    return amount == file.pageSize && offset % kJournalSector != 0;
}

int readJournal(CipherFile& file, unsigned char* into, std::int64_t amount, std::int64_t offset) {
    if (!isJournalPage(file, amount, offset)) return readBelow(file, into, amount, offset);
    std::uint32_t number = 0;
    if (const int rc = pageNumberAt(file, offset - 4, number); rc != SQLITE_OK) return rc;
    if (const int rc = readBelow(file, into, amount, offset); rc != SQLITE_OK) return rc;
    return page_cipher::open({into, static_cast<std::size_t>(amount)}, into, *file.keys, number)
               ? SQLITE_OK
               : SQLITE_IOERR_AUTH;
}

int writeJournal(CipherFile& file, const unsigned char* from, std::int64_t amount,
                 std::int64_t offset) {
    if (isJournalPage(file, amount, offset)) {
        std::uint32_t number = 0;
        if (const int rc = pageNumberAt(file, offset - 4, number); rc != SQLITE_OK) return rc;
        return writeSealedPage(file, from, number, offset);
    }
    if (amount == 4) {
        file.numberAt = offset;
        file.number = bigEndian32(from);
    }
    return writeBelow(file, from, amount, offset);
}

// ---- Temporary files: XChaCha20 from the offset on, under the file's own key.

void xorStream(const CipherFile& file, unsigned char* bytes, std::int64_t amount,
               std::int64_t offset) {
    constexpr std::int64_t kBlock = 64;
    const unsigned char* key = file.streamKey->data();
    const unsigned char* nonce = key + crypto_stream_xchacha20_KEYBYTES;
    if (const std::int64_t skip = offset % kBlock; skip != 0) {
        unsigned char block[kBlock] = {};
        crypto_stream_xchacha20_xor_ic(block, block, kBlock, nonce,
                                       static_cast<std::uint64_t>(offset / kBlock), key);
        const std::int64_t take = std::min(kBlock - skip, amount);
        for (std::int64_t i = 0; i < take; ++i) bytes[i] ^= block[skip + i];
        bytes += take;
        amount -= take;
        offset += take;
    }
    if (amount > 0) {
        crypto_stream_xchacha20_xor_ic(bytes, bytes, static_cast<unsigned long long>(amount), nonce,
                                       static_cast<std::uint64_t>(offset / kBlock), key);
    }
}

int readStream(CipherFile& file, unsigned char* into, std::int64_t amount, std::int64_t offset) {
    const int rc = readBelow(file, into, amount, offset);
    std::int64_t valid = amount;
    if (rc == SQLITE_IOERR_SHORT_READ) {  // the bytes past the end stay zero
        sqlite3_int64 size = 0;
        if (file.below->pMethods->xFileSize(file.below, &size) != SQLITE_OK)
            return SQLITE_IOERR_READ;
        valid = std::clamp<std::int64_t>(size - offset, 0, amount);
    } else if (rc != SQLITE_OK) {
        return rc;
    }
    xorStream(file, into, valid, offset);
    return rc;
}

int writeStream(CipherFile& file, const unsigned char* from, std::int64_t amount,
                std::int64_t offset) {
    // Written a piece at a time, so that a large write needs no copy of its size.
    constexpr std::int64_t kPiece = 64 * 1024;
    if (static_cast<std::int64_t>(file.scratch.size()) < std::min(amount, kPiece)) {
        file.scratch.resize(static_cast<std::size_t>(std::min(amount, kPiece)));
    }
    for (std::int64_t done = 0; done < amount;) {
        const std::int64_t take = std::min(kPiece, amount - done);
        std::memcpy(file.scratch.data(), from + done, static_cast<std::size_t>(take));
        xorStream(file, file.scratch.data(), take, offset + done);
        if (const int rc = writeBelow(file, file.scratch.data(), take, offset + done);
            rc != SQLITE_OK)
            return rc;
        done += take;
    }
    return SQLITE_OK;
}

// ---- The methods SQLite calls.

int fileClose(sqlite3_file* head) {
    CipherFile* file = reinterpret_cast<Head*>(head)->file;
    const int rc = file->below->pMethods ? file->below->pMethods->xClose(file->below) : SQLITE_OK;
    delete file;
    return rc;
}

int fileRead(sqlite3_file* head, void* buffer, int amount, sqlite3_int64 offset) {
    CipherFile& file = fileOf(head);
    auto* into = static_cast<unsigned char*>(buffer);
    switch (file.kind) {
        case Kind::Image:
            return readImage(file, into, amount, offset);
        case Kind::Log:
            return readLog(file, into, amount, offset);
        case Kind::Journal:
            return readJournal(file, into, amount, offset);
        case Kind::Temporary:
            return readStream(file, into, amount, offset);
        case Kind::Plain:
            break;
    }
    return readBelow(file, into, amount, offset);
}

int fileWrite(sqlite3_file* head, const void* buffer, int amount, sqlite3_int64 offset) {
    CipherFile& file = fileOf(head);
    const auto* from = static_cast<const unsigned char*>(buffer);
    switch (file.kind) {
        case Kind::Image:
            return writeImage(file, from, amount, offset);
        case Kind::Log:
            return writeLog(file, from, amount, offset);
        case Kind::Journal:
            return writeJournal(file, from, amount, offset);
        case Kind::Temporary:
            return writeStream(file, from, amount, offset);
        case Kind::Plain:
            break;
    }
    return writeBelow(file, from, amount, offset);
}

int fileTruncate(sqlite3_file* head, sqlite3_int64 size) {
    CipherFile& file = fileOf(head);
    file.numberAt = -1;
    const sqlite3_int64 real = file.kind == Kind::Image ? image_layout::fileSize(size) : size;
    return file.below->pMethods->xTruncate(file.below, real);
}

int fileSync(sqlite3_file* head, int flags) {
    return below(head)->pMethods->xSync(below(head), flags);
}

int fileSize(sqlite3_file* head, sqlite3_int64* size) {
    CipherFile& file = fileOf(head);
    const int rc = file.below->pMethods->xFileSize(file.below, size);
    if (rc == SQLITE_OK && file.kind == Kind::Image) *size = image_layout::imageSize(*size);
    return rc;
}

int fileLock(sqlite3_file* head, int level) {
    return below(head)->pMethods->xLock(below(head), level);
}

int fileUnlock(sqlite3_file* head, int level) {
    return below(head)->pMethods->xUnlock(below(head), level);
}

int fileCheckReservedLock(sqlite3_file* head, int* reserved) {
    return below(head)->pMethods->xCheckReservedLock(below(head), reserved);
}

int fileControl(sqlite3_file* head, int op, void* argument) {
    CipherFile& file = fileOf(head);
    if (op == SQLITE_FCNTL_SIZE_HINT && file.kind == Kind::Image) {
        sqlite3_int64 real = image_layout::fileSize(*static_cast<sqlite3_int64*>(argument));
        return file.below->pMethods->xFileControl(file.below, op, &real);
    }
    return file.below->pMethods->xFileControl(file.below, op, argument);
}

// At least a journal sector, so that a rollback journal's headers end where no page starts.
int fileSectorSize(sqlite3_file* head) {
    const int size = below(head)->pMethods->xSectorSize(below(head));
    int sector = static_cast<int>(kJournalSector);
    while (sector < size && sector < 65536) sector *= 2;
    return sector;
}

// Pages are written whole: SQLite need not pad its log to whole sectors, which would write
// part of a page. Nothing is written in atomic batches past the journal.
int fileDeviceCharacteristics(sqlite3_file* head) {
    const int characteristics = below(head)->pMethods->xDeviceCharacteristics(below(head));
    return (characteristics & ~SQLITE_IOCAP_BATCH_ATOMIC) | SQLITE_IOCAP_POWERSAFE_OVERWRITE;
}

int fileShmMap(sqlite3_file* head, int region, int size, int extend, void volatile** memory) {
    return below(head)->pMethods->xShmMap(below(head), region, size, extend, memory);
}

int fileShmLock(sqlite3_file* head, int offset, int count, int flags) {
    return below(head)->pMethods->xShmLock(below(head), offset, count, flags);
}

void fileShmBarrier(sqlite3_file* head) {
    below(head)->pMethods->xShmBarrier(below(head));
}

int fileShmUnmap(sqlite3_file* head, int deleteFlag) {
    return below(head)->pMethods->xShmUnmap(below(head), deleteFlag);
}

// Version 2 at most: no memory-mapped reads, which would pass by the decryption.
constexpr sqlite3_io_methods kMethods = {
    2,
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
    nullptr,
    nullptr,
};

// ---- The layer.

sqlite3_vfs* belowVfs(sqlite3_vfs* vfs) {
    return sqlite3_vfs_find(static_cast<const char*>(vfs->pAppData));
}

// The database file whose log or journal name is, when it is one of this layer's.
CipherFile* databaseOf(const char* name) {
    sqlite3_file* database = sqlite3_database_file_object(name);
    if (!database || !database->pMethods || database->pMethods->xRead != fileRead) return nullptr;
    return &fileOf(database);
}

Kind kindOf(int flags) {
    if (flags & SQLITE_OPEN_MAIN_DB) return Kind::Image;
    if (flags & SQLITE_OPEN_WAL) return Kind::Log;
    if (flags & SQLITE_OPEN_MAIN_JOURNAL) return Kind::Journal;
    if (flags & (SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TEMP_JOURNAL | SQLITE_OPEN_SUBJOURNAL |
                 SQLITE_OPEN_TRANSIENT_DB)) {
        return Kind::Temporary;
    }
    return Kind::Plain;
}

// Gives file what its kind needs; false when a database file, its log or journal has no keys.
bool prepare(CipherFile& file, const char* name) {
    switch (file.kind) {
        case Kind::Image:
            file.keys = keysNamed(sqlite3_uri_parameter(name, kKeysParameter));
            break;
        case Kind::Log:
        case Kind::Journal:
            file.database = name ? databaseOf(name) : nullptr;
            if (file.database) file.keys = file.database->keys;
            break;
        case Kind::Temporary:
            file.streamKey = std::make_unique<SecretBytes>(crypto_stream_xchacha20_KEYBYTES +
                                                           crypto_stream_xchacha20_NONCEBYTES);
            randombytes_buf(file.streamKey->data(), file.streamKey->size());
            return true;
        case Kind::Plain:
            return true;
    }
    if (!file.keys) return false;
    file.pageSize = file.keys->header.pageSize;
    file.scratch.resize(static_cast<std::size_t>(frameBytes(file)));
    if (file.kind == Kind::Log) {
        file.database->logged.sealed.resize(static_cast<std::size_t>(file.pageSize));
        file.database->logged.opened.resize(static_cast<std::size_t>(file.pageSize));
    }
    return true;
}

int vfsOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* head, int flags, int* outFlags) {
    auto* self = reinterpret_cast<Head*>(head);
    self->base.pMethods = nullptr;
    sqlite3_vfs* lower = belowVfs(vfs);
    if (!lower) return SQLITE_CANTOPEN;
    CipherFile* file = nullptr;
    try {
        file = new CipherFile;
        file->kind = kindOf(flags);
        if (!prepare(*file, name)) {
            delete file;
            return SQLITE_CANTOPEN;
        }
        const std::size_t units =
            (static_cast<std::size_t>(lower->szOsFile) + sizeof(std::max_align_t) - 1) /
            sizeof(std::max_align_t);
        file->belowMemory.resize(units);
    } catch (...) {
        delete file;
        return SQLITE_NOMEM;
    }
    file->below = reinterpret_cast<sqlite3_file*>(file->belowMemory.data());
    const int rc = lower->xOpen(lower, name, file->below, flags, outFlags);
    if (!file->below->pMethods) {
        delete file;
        return rc;
    }
    file->methods = kMethods;
    file->methods.iVersion = std::min(kMethods.iVersion, file->below->pMethods->iVersion);
    self->file = file;
    self->base.pMethods = &file->methods;
    return rc;
}

int vfsDelete(sqlite3_vfs* vfs, const char* name, int syncDir) {
    sqlite3_vfs* lower = belowVfs(vfs);
    return lower->xDelete(lower, name, syncDir);
}
int vfsAccess(sqlite3_vfs* vfs, const char* name, int flags, int* result) {
    sqlite3_vfs* lower = belowVfs(vfs);
    return lower->xAccess(lower, name, flags, result);
}
int vfsFullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
    sqlite3_vfs* lower = belowVfs(vfs);
    return lower->xFullPathname(lower, name, size, out);
}
void* vfsDlOpen(sqlite3_vfs* vfs, const char* name) {
    sqlite3_vfs* lower = belowVfs(vfs);
    return lower->xDlOpen(lower, name);
}
void vfsDlError(sqlite3_vfs* vfs, int size, char* message) {
    sqlite3_vfs* lower = belowVfs(vfs);
    lower->xDlError(lower, size, message);
}
void (*vfsDlSym(sqlite3_vfs* vfs, void* library, const char* symbol))(void) {
    sqlite3_vfs* lower = belowVfs(vfs);
    return lower->xDlSym(lower, library, symbol);
}
void vfsDlClose(sqlite3_vfs* vfs, void* library) {
    sqlite3_vfs* lower = belowVfs(vfs);
    lower->xDlClose(lower, library);
}
int vfsRandomness(sqlite3_vfs* vfs, int size, char* out) {
    sqlite3_vfs* lower = belowVfs(vfs);
    return lower->xRandomness(lower, size, out);
}
int vfsSleep(sqlite3_vfs* vfs, int microseconds) {
    sqlite3_vfs* lower = belowVfs(vfs);
    return lower->xSleep(lower, microseconds);
}
int vfsCurrentTime(sqlite3_vfs* vfs, double* now) {
    sqlite3_vfs* lower = belowVfs(vfs);
    return lower->xCurrentTime(lower, now);
}
int vfsLastError(sqlite3_vfs* vfs, int size, char* message) {
    sqlite3_vfs* lower = belowVfs(vfs);
    return lower->xGetLastError(lower, size, message);
}
int vfsCurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* now) {
    sqlite3_vfs* lower = belowVfs(vfs);
    return lower->xCurrentTimeInt64(lower, now);
}

// One registered layer per layer below, for the life of the process.
struct Layer {
    std::string name;
    std::string below;
    sqlite3_vfs vfs{};
};

const char* registerLayer(const char* below) {
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<Layer>> layers;
    std::lock_guard lock(mutex);
    const std::string key = below ? below : "";
    if (const auto found = layers.find(key); found != layers.end())
        return found->second->name.c_str();
    sqlite3_vfs* lower = sqlite3_vfs_find(below);
    if (!lower) return nullptr;
    auto layer = std::make_unique<Layer>();
    layer->below = key;
    layer->name = below ? "vdb-cipher-" + key : "vdb-cipher";
    sqlite3_vfs& vfs = layer->vfs;
    vfs.iVersion = 2;
    vfs.szOsFile = static_cast<int>(sizeof(Head));
    vfs.mxPathname = lower->mxPathname;
    vfs.zName = layer->name.c_str();
    vfs.pAppData = below ? const_cast<char*>(layer->below.c_str()) : nullptr;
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
    const char* name = layer->name.c_str();
    layers.emplace(key, std::move(layer));
    return name;
}

}  // namespace

const char* cipherVfs(const char* below) {
    return registerLayer(below);
}

KeysInUse::KeysInUse(std::shared_ptr<const FileKeys> keys) : m_keys(std::move(keys)) {
    Registry& registered = registry();
    std::lock_guard lock(registered.mutex);
    m_name = std::to_string(++registered.next);
    registered.keys.emplace(m_name, m_keys);
}

KeysInUse::~KeysInUse() {
    Registry& registered = registry();
    std::lock_guard lock(registered.mutex);
    registered.keys.erase(m_name);
}

namespace image_layout {

std::int64_t fileOffset(std::int64_t imageOffset) {
    return imageOffset + kRegionBytes + (imageOffset >= kBehindGap ? kLockedGap : 0);
}

std::int64_t imageSize(std::int64_t fileSize) {
    if (fileSize <= kRegionBytes) return 0;
    if (fileSize <= kLockedAt) return fileSize - kRegionBytes;
    if (fileSize < kLockedAt + kLockedGap) return kBehindGap;
    return fileSize - kRegionBytes - kLockedGap;
}

std::int64_t fileSize(std::int64_t imageSize) {
    return imageSize <= kBehindGap ? imageSize + kRegionBytes
                                   : imageSize + kRegionBytes + kLockedGap;
}

}  // namespace image_layout

}  // namespace engine::sqlite
