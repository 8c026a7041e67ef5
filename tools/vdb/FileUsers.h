#pragma once

#include <string>
#include <vector>

#include "vdb/Login.h"

namespace vdb {

// The users of a database file, as a login of it reads them: the names the file stores, which
// the engine matches case-insensitively.
class FileUsers {
public:
    // Opens file read-only with login and reads its users. Throws engine::Error as opening does.
    FileUsers(const std::string& file, const Login& login);

    // Every stored name, in the file's order.
    const std::vector<std::string>& names() const noexcept { return m_names; }

    // The stored name that name matches. Throws UsageError when the file has no such user.
    const std::string& stored(const std::string& name) const;

    // Whether two names match as the engine matches them.
    static bool same(const std::string& left, const std::string& right);

private:
    std::vector<std::string> m_names;
};

// The names quoted and separated by commas: „ADMIN“, „MEIER“.
std::string quotedNames(const std::vector<std::string>& names);

}  // namespace vdb
