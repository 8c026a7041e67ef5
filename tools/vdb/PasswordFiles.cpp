/*
 * Reads password files only after fileAccessOf has cleared their permissions. openPrivate refuses
 * a missing or unreadable file and one that others may read. Both readers share readLine, so CR-LF
 * files give the same text as LF files. Messages name the path and, for a malformed line, its
 * number, never its content.
 */
#include "vdb/PasswordFiles.h"

#include <fstream>

#include "engine/Error.h"
#include "engine/Utf8Path.h"
#include "vdb/CommandError.h"
#include "vdb/PrivateFile.h"

namespace vdb {

namespace {

CommandError unreadable(const std::string& path) {
    return CommandError("Die Kennwortdatei " + engine::quoted(path) +
                        " kann nicht gelesen werden.");
}

// The file opened for reading, once its permissions show that only its owner may read it.
std::ifstream openPrivate(const std::string& path) {
    const FileAccess access = fileAccessOf(path);
    // Unknown also covers a missing file, so a missing file and an unreadable one get the same
    // message.
    if (access == FileAccess::Unknown) throw unreadable(path);
    if (access == FileAccess::OpenToOthers) {
        throw CommandError("Die Kennwortdatei " + engine::quoted(path) +
                           " ist für andere Benutzer zugänglich; sie wird nicht verwendet. "
                           "Erlaubt ist nur der Zugriff des Eigentümers (" +
                           kOwnerOnlyHint + ").");
    }
    // Binary mode keeps any CR bytes on every platform, and readLine strips them.
    std::ifstream file(engine::pathFromUtf8(path), std::ios::binary);
    if (!file) throw unreadable(path);
    return file;
}

bool readLine(std::ifstream& file, std::string& line) {
    if (!std::getline(file, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

}  // namespace

std::string readPasswordFile(const std::string& path) {
    std::ifstream file = openPrivate(path);
    std::string line;
    // An empty file has no first line and is refused. A file whose first line is empty returns "",
    // and the caller decides what that means.
    if (!readLine(file, line)) throw unreadable(path);
    return line;
}

std::vector<UserPassword> readPasswordsFile(const std::string& path) {
    std::ifstream file = openPrivate(path);
    std::vector<UserPassword> passwords;
    int number = 0;
    for (std::string line; readLine(file, line);) {
        ++number;
        if (line.empty()) continue;
        const std::size_t tab = line.find('\t');
        // tab == 0 is a line without a user name. Only the first tab splits the line, so
        // "admin\ta\tb" gives user "admin" and password "a\tb".
        if (tab == std::string::npos || tab == 0) {
            throw CommandError("Die Kennwortdatei " + engine::quoted(path) + ", Zeile " +
                               std::to_string(number) +
                               ": erwartet ist BENUTZER, ein Tabulator, dann das Kennwort.");
        }
        passwords.push_back({line.substr(0, tab), line.substr(tab + 1)});
    }
    // getline stopping at end of file sets failbit, which is the normal end of the loop; only
    // badbit marks a read error.
    if (file.bad()) throw unreadable(path);
    return passwords;
}

}  // namespace vdb
