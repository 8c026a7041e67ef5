#include "engine/sqlite/file/TemporaryFile.h"

#include <random>
#include <system_error>

#include "engine/Utf8Path.h"

namespace engine::sqlite {

// E.g. target /data/a.db gives /data/.a.db.tmp-123456, the number drawn from random_device.
TemporaryFile::TemporaryFile(const std::filesystem::path& target) {
    std::random_device seed;
    m_path = target.parent_path() /
             pathFromUtf8("." + utf8Of(target.filename()) + ".tmp-" + std::to_string(seed()));
}

// Errors are ignored: the journal, log and shared-memory files, and the file itself, may already
// be gone.
TemporaryFile::~TemporaryFile() {
    std::error_code ignored;
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        std::filesystem::remove(std::filesystem::path(m_path) += suffix, ignored);
    }
    std::filesystem::remove(m_path, ignored);
}

}  // namespace engine::sqlite
