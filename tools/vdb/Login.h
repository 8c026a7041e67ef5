#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "copy/TargetLogin.h"
#include "engine/Database.h"
#include "vdb/Console.h"

namespace CLI {
class App;
}

namespace vdb {

// The user name and password a command opens its database with.
using Login = dbcopy::Credentials;

// The environment variable that may hold the password, so that it never has to appear on a
// command line that other users of the machine can read.
inline constexpr const char* kPasswordVariable = "VDB_PASSWORD";

// The environment variable that may hold the password of a target's own user.
inline constexpr const char* kTargetPasswordVariable = "VDB_TARGET_PASSWORD";

// The password from, in this order: the command line option, the password file (its first
// line, see readPasswordFile), the environment variable, the prompt ask; an empty password when
// none of them gives one. Throws CommandError for a password file that cannot be used.
std::string resolvePassword(const std::optional<std::string>& option,
                            const std::optional<std::string>& passwordFile, const char* variable,
                            const std::function<std::string()>& ask);

// The same without a password file, asking with the console's prompt.
std::string resolvePassword(const std::optional<std::string>& option, const Console& console,
                            const char* variable = kPasswordVariable);

// The login options -u, -p and --password-file of a command, as the parser fills them.
struct LoginArguments {
    std::string user = "ADMIN";
    std::string password;
    std::string passwordFile;
};

// Adds -u/--user, -p/--password and --password-file to command, with their German help.
void addLoginOptions(CLI::App& command, LoginArguments& arguments);

// The login those options give: the password from -p, --password-file, VDB_PASSWORD or ask.
Login loginFrom(const CLI::App& command, const LoginArguments& arguments,
                const std::function<std::string()>& ask);

// Opens file through a new engine server. Throws engine::Error as OpenDatabase does.
std::shared_ptr<engine::Database> openDatabase(const std::string& file, const Login& login,
                                               std::int32_t flags);

}  // namespace vdb
