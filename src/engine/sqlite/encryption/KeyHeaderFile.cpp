#include "engine/sqlite/encryption/KeyHeaderFile.h"

#include <sqlite3.h>

#include <memory>
#include <vector>

#include "engine/Error.h"
#include "engine/ErrorCodes.h"
#include "engine/sqlite/encryption/FileKeys.h"
#include "engine/sqlite/sql/ErrorMapping.h"
#include "engine/sqlite/sql/LayerFile.h"
#include "engine/sqlite/text/Messages.h"

namespace engine::sqlite {

namespace {

using key_header::kCopyBytes;
using key_header::kRegionBytes;

using FileName = std::unique_ptr<const char, decltype(&sqlite3_free_filename)>;

FileName layerName(const std::string& path) {
    return FileName(sqlite3_create_filename(path.c_str(), "", "", 0, nullptr),
                    &sqlite3_free_filename);
}

// The file's first kRegionBytes, or as many as it has.
std::vector<unsigned char> readRegion(const LayerFile& file) {
    std::vector<unsigned char> bytes(static_cast<std::size_t>(std::min(file.size(), kRegionBytes)));
    if (!bytes.empty() && !file.read(bytes.data(), static_cast<int>(bytes.size()), 0))
        bytes.clear();
    return bytes;
}

int writeCopy(LayerFile& file, const std::vector<unsigned char>& copy, std::int64_t at) {
    const int rc = file.write(copy.data(), static_cast<int>(copy.size()), at);
    return rc == SQLITE_OK ? file.sync() : rc;
}

// Writes keys' header into both copies, the one that is not the newest first; the first
// failure's code, or SQLITE_OK.
int writeHeader(LayerFile& file, FileKeys& keys) {
    const std::vector<unsigned char> region = readRegion(file);
    const auto first = key_header::newestCopy(
        std::span(region).first(std::min<std::size_t>(region.size(), kCopyBytes)));
    const auto newest = key_header::newestCopy(region);
    keys.header.generation = newest ? newest->generation + 1 : 1;
    signHeader(keys);
    const std::vector<unsigned char> copy = key_header::copyBytes(keys.header);
    // The copy that holds the newest header is overwritten last.
    const bool firstIsNewest = first && newest && first->generation == newest->generation;
    const std::int64_t older = firstIsNewest ? kCopyBytes : 0;
    const int rc = writeCopy(file, copy, older);
    return rc == SQLITE_OK ? writeCopy(file, copy, kCopyBytes - older) : rc;
}

// Whether the newest whole copy in the file is header.
bool holds(const LayerFile& file, const key_header::KeyHeader& header) {
    const auto newest = key_header::newestCopy(readRegion(file));
    return newest && newest->generation == header.generation && newest->code == header.code;
}

// Writes keys' header into the file at path. In a file that had a header, a write that failed
// may still have left a whole copy of the new one: it then counts, and nothing is thrown.
void writeHeaderInto(const std::string& path, LayerFile::Access access, FileKeys& keys) {
    const FileName name = layerName(path);
    if (!name) throwSqlite(SQLITE_NOMEM, nullptr, {});
    LayerFile file(*sqlite3_vfs_find(nullptr), name.get(), access);
    if (!file.isOpen()) throwSqlite(SQLITE_CANTOPEN, nullptr, path);
    const int rc = writeHeader(file, keys);
    if (rc != SQLITE_OK && (access == LayerFile::Access::Create || !holds(file, keys.header))) {
        throwSqlite(rc, nullptr, {});
    }
}

}  // namespace

std::optional<key_header::KeyHeader> readKeyHeader(const std::string& path) {
    const FileName name = layerName(path);
    if (!name) return std::nullopt;
    const LayerFile file(*sqlite3_vfs_find(nullptr), name.get());
    if (!file.isOpen()) return std::nullopt;
    const std::vector<unsigned char> region = readRegion(file);
    if (!key_header::looksEncrypted(region)) return std::nullopt;
    auto header = key_header::newestCopy(region);
    if (!header) throw Error(codes::NotADatabase, messages::notADatabase(path));
    return header;
}

void writeKeyHeader(const std::string& path, FileKeys& keys) {
    writeHeaderInto(path, LayerFile::Access::ReadWrite, keys);
}

void createKeyHeaderFile(const std::string& path, FileKeys& keys) {
    writeHeaderInto(path, LayerFile::Access::Create, keys);
}

}  // namespace engine::sqlite
