#pragma once

#include <string>

#include "vdb/Console.h"
#include "vdb/Login.h"

namespace CLI {
class App;
}

namespace vdb {

// The values of `vdb passwd`'s arguments as the parser fills them.
struct PasswdArguments {
    std::string file;
    std::string account;  // whose password changes; empty: the login's own
    LoginArguments login;
    std::string newPasswordFile;
};

// Adds the subcommand `passwd DATEI [BENUTZER]` with its options and German help to app.
void definePasswdCommand(CLI::App& app, PasswdArguments& arguments);

// Gives a user of the file a new password (see engine::sqlite::changePassword); any user's
// login may do so. The new password comes from --new-password-file or is asked twice on the
// terminal, never from the command line. Throws UsageError where neither can give it or the
// file has no such user, before anything is changed; CommandError when the two entries differ
// or the new password is empty; engine::Error as changePassword does.
int passwdCommand(const CLI::App& command, const PasswdArguments& arguments, Console& console);

}  // namespace vdb
