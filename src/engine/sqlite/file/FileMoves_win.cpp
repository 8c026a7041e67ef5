/*
 * Both functions move files with MoveFileExW and MOVEFILE_WRITE_THROUGH; only replaceFile adds the
 * flag to replace an existing name. Windows error codes are mapped to generic errc values, so
 * callers can compare with std::errc::file_exists as on other systems.
 */
#include "engine/sqlite/file/FileMoves.h"

#include <windows.h>

namespace engine::sqlite {

namespace {

// The system's own message texts come in the user's code page; the generic ones are kept instead.
std::errc genericError(DWORD error) {
    switch (error) {
        // Either code means the target name is taken.
        case ERROR_ALREADY_EXISTS:
        case ERROR_FILE_EXISTS:
            return std::errc::file_exists;
        case ERROR_ACCESS_DENIED:
        // A sharing violation, another handle holding the file, is reported as permission denied.
        case ERROR_SHARING_VIOLATION:
            return std::errc::permission_denied;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return std::errc::no_space_on_device;
        case ERROR_PATH_NOT_FOUND:
        case ERROR_FILE_NOT_FOUND:
            return std::errc::no_such_file_or_directory;
        // Without MOVEFILE_COPY_ALLOWED a move to another volume fails with this code.
        case ERROR_NOT_SAME_DEVICE:
            return std::errc::cross_device_link;
        default:
            // Every unmapped code becomes io_error.
            return std::errc::io_error;
    }
}

}  // namespace

// Without MOVEFILE_REPLACE_EXISTING the move fails when the name exists.
std::error_code renameWithoutReplacing(const std::filesystem::path& from,
                                       const std::filesystem::path& to) noexcept {
    // MOVEFILE_WRITE_THROUGH makes the call return only after the move has reached the disk.
    if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) return {};
    return std::make_error_code(genericError(::GetLastError()));
}

std::error_code replaceFile(const std::filesystem::path& from,
                            const std::filesystem::path& to) noexcept {
    if (::MoveFileExW(from.c_str(), to.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return {};
    }
    return std::make_error_code(genericError(::GetLastError()));
}

}  // namespace engine::sqlite
