/*
 * Implements the private-file checks with POSIX permission bits. fileAccessOf inspects the group
 * and other bits, and createPrivateFile makes or empties a file with mode 0600.
 */
#include "vdb/PrivateFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vdb {

const char* const kOwnerOnlyHint = "chmod 600";

FileAccess fileAccessOf(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return FileAccess::Unknown;
    // Any group or other bit counts, not only the read bits, so mode 0640 and even 0610 both give
    // OpenToOthers.
    return (status.st_mode & (S_IRWXG | S_IRWXO)) != 0 ? FileAccess::OpenToOthers
                                                       : FileAccess::OwnerOnly;
}

bool createPrivateFile(const std::string& path) {
    constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kOwnerOnly);
    if (file < 0) return false;
    // A file that was there keeps its bits unless they are set again.
    const bool made = ::fchmod(file, kOwnerOnly) == 0;
    // The file is closed even when fchmod failed, and the result is true only if both calls
    // succeeded.
    return ::close(file) == 0 && made;
}

}  // namespace vdb
