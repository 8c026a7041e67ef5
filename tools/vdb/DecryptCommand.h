#pragma once

#include <string>

#include "vdb/Console.h"
#include "vdb/Login.h"

namespace CLI {
class App;
}

namespace vdb {

// The values of `vdb decrypt`'s arguments as the parser fills them.
struct DecryptArguments {
    std::string file;
    LoginArguments login;
    bool confirmed = false;  // --yes: no question asked
};

// Adds the subcommand `decrypt DATEI` with its options and German help to app.
void defineDecryptCommand(CLI::App& app, DecryptArguments& arguments);

// Replaces the encrypted file by a plain one with the same records and the same users and
// passwords (see engine::sqlite::decryptFile), once the user has confirmed it on the terminal
// or with --yes. Returns exit_code::Success, or Cancelled when the user did not confirm. Throws
// UsageError without --yes where no one can be asked; engine::Error as decryptFile does.
int decryptCommand(const CLI::App& command, const DecryptArguments& arguments, Console& console);

}  // namespace vdb
