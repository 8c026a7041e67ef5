#pragma once

#include <filesystem>

namespace engine::sqlite {

// A file being built beside the one it will become: a hidden name in the same folder, so that
// moving it in place is one step of the file system. The name is removed, with its journal and
// log, when this object goes away (once moved in place, nothing is left under it).
class TemporaryFile {
public:
    // A fresh name beside target (an absolute path).
    explicit TemporaryFile(const std::filesystem::path& target);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const std::filesystem::path& path() const noexcept { return m_path; }

private:
    std::filesystem::path m_path;
};

}  // namespace engine::sqlite
