/*
 * Reads a database file's user names once, through a read-only login. stored and same then match
 * names against them using the engine's name folding, and quotedNames joins names for messages.
 */
#include "vdb/FileUsers.h"

#include "engine/DbServer.h"
#include "engine/Error.h"
#include "engine/sqlite/SqliteEngine.h"
#include "engine/sqlite/text/NameFold.h"
#include "vdb/CommandError.h"

namespace vdb {

FileUsers::FileUsers(const std::string& file, const Login& login) {
    const auto database = openDatabase(file, login, engine::open_flags::ReadOnly);
    for (const auto& user : engine::sqlite::readSchema(*database).users) {
        m_names.push_back(user.name);
    }
}

// The match is the first one in file order. The returned reference points into m_names and stays
// valid only while this FileUsers exists.
const std::string& FileUsers::stored(const std::string& name) const {
    for (const std::string& candidate : m_names) {
        if (same(candidate, name)) return candidate;
    }
    throw UsageError("Die Datei kennt keinen Benutzer " + engine::quoted(name) + ".");
}

bool FileUsers::same(const std::string& left, const std::string& right) {
    return engine::sqlite::foldName(left) == engine::sqlite::foldName(right);
}

std::string quotedNames(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        // ", " goes before every name but the first; an empty list gives an empty string.
        text += (text.empty() ? "" : ", ") + engine::quoted(name);
    }
    return text;
}

}  // namespace vdb
