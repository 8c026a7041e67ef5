#pragma once

#include <string>
#include <vector>

#include "vdb/Console.h"
#include "vdb/Login.h"

namespace CLI {
class App;
}

namespace vdb {

// The values of `vdb encrypt`'s arguments as the parser fills them.
struct EncryptArguments {
    std::string file;
    LoginArguments login;
    std::string passwordsFile;              // NAME<TAB>PASSWORD per line, see readPasswordsFile
    std::vector<std::string> withoutUsers;  // users who lose their access
};

// Adds the subcommand `encrypt DATEI` with its options and German help to app.
void defineEncryptCommand(CLI::App& app, EncryptArguments& arguments);

// Replaces the plain file by an encrypted one with the same records (see
// engine::sqlite::encryptFile). Every user of the file keeps access with their password, which
// comes from the passwords file or the prompt "Kennwort für NAME: ", unless --without-user names
// them: they lose it. The login keeps access; its password comes as every login's, or else from
// its line of the passwords file. Prints who can open the file and who cannot. Throws
// UsageError, before anything is changed, for a user without password whom --without-user does
// not name and for names the file does not know; CommandError for an encrypted file or a
// password file that cannot be used; engine::Error as encryptFile does (AccessDenied names a
// user whose password is wrong).
int encryptCommand(const CLI::App& command, const EncryptArguments& arguments, Console& console);

}  // namespace vdb
