#include "engine/sqlite/file/FileMoves.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace engine::sqlite {

// A hard link fails when the name exists, where rename() would replace it.
std::error_code renameWithoutReplacing(const std::filesystem::path& from,
                                       const std::filesystem::path& to) noexcept {
    if (::link(from.c_str(), to.c_str()) == 0) return {};
    return {errno, std::generic_category()};
}

// The folder is synced after the rename, so that the new name survives a power cut.
std::error_code replaceFile(const std::filesystem::path& from,
                            const std::filesystem::path& to) noexcept {
    if (::rename(from.c_str(), to.c_str()) != 0) return {errno, std::generic_category()};
    const std::filesystem::path parent = to.has_parent_path() ? to.parent_path() : ".";
    const int folder = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return {};
}

}  // namespace engine::sqlite
