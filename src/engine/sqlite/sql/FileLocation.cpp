/*
 * Builds the URI form of a file location so that SQLite hands the query parameters to its file
 * layer.
 */
#include "engine/sqlite/sql/FileLocation.h"

#include <sqlite3.h>

namespace engine::sqlite {

FileLocation uriLocation(const std::string& path,
                         const std::vector<std::pair<std::string, std::string>>& parameters,
                         const char* vfs) {
    std::string uri = "file:";
    for (const char c : path) {
        // These characters would end or change the path part, so each becomes %XX; for example,
        // '?' (0x3F) becomes "%3F".
        if (c == '%' || c == '?' || c == '#') {
            static constexpr char kHex[] = "0123456789ABCDEF";
            const auto byte = static_cast<unsigned char>(c);
            uri += {'%', kHex[byte >> 4], kHex[byte & 0xF]};
        } else {
            uri += c;
        }
    }
    char separator = '?';
    for (const auto& [name, value] : parameters) {
        uri += separator + name + "=" + value;
        separator = '&';
    }
    // SQLITE_OPEN_URI makes SQLite read the name as a URI, while path keeps the plain form for
    // messages.
    return {uri, SQLITE_OPEN_URI, vfs, path};
}

}  // namespace engine::sqlite
