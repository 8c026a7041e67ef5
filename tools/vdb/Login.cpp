/*
 * Resolves the login a command uses and opens databases with it. addLoginOptions registers the
 * options that fill a LoginArguments. loginFrom then checks which options the parser actually saw
 * and passes only those to resolvePassword, which stops at the first source that yields a
 * password. openDatabase uses the resulting user and password.
 */
#include "vdb/Login.h"

#include <cstdlib>

#include <CLI/CLI.hpp>

#include "engine/DbServer.h"
#include "engine/sqlite/SqliteEngine.h"
#include "vdb/PasswordFiles.h"

namespace vdb {

std::string resolvePassword(const std::optional<std::string>& option,
                            const std::optional<std::string>& passwordFile, const char* variable,
                            const std::function<std::string()>& ask) {
    // A given option wins even when it is empty: -p "" yields an empty password, and no prompt
    // follows.
    if (option) return *option;
    if (passwordFile) return readPasswordFile(*passwordFile);
    // A variable that is set but empty also yields an empty password and ends the search.
    if (const char* fromEnvironment = std::getenv(variable)) return fromEnvironment;
    // ask may be an empty std::function, and then the result is the empty password.
    if (ask) return ask();
    return {};
}

std::string resolvePassword(const std::optional<std::string>& option, const Console& console,
                            const char* variable) {
    return resolvePassword(option, std::nullopt, variable, console.askPassword);
}

void addLoginOptions(CLI::App& command, LoginArguments& arguments) {
    command.add_option("-u,--user", arguments.user, "Benutzername der Anmeldung")
        ->type_name("BENUTZER")
        ->capture_default_str();
    // excludes makes the parser refuse -p and --password-file given together.
    auto* password = command
                         .add_option("-p,--password", arguments.password,
                                     "Kennwort; besser --password-file, die Umgebungsvariable "
                                     "VDB_PASSWORD oder die Abfrage am Terminal")
                         ->type_name("KENNWORT");
    command
        .add_option("--password-file", arguments.passwordFile,
                    "Datei, deren erste Zeile das Kennwort ist (nur für den Eigentümer lesbar)")
        ->type_name("DATEI")
        ->excludes(password);
}

Login loginFrom(const CLI::App& command, const LoginArguments& arguments,
                const std::function<std::string()>& ask) {
    const auto given = [&command](const char* name) -> bool {
        // count() separates an option that was given from the default-initialized string, so an
        // explicit empty -p still counts as given.
        return command.get_option(name)->count() > 0;
    };
    std::optional<std::string> option;
    if (given("--password")) option = arguments.password;
    std::optional<std::string> file;
    if (given("--password-file")) file = arguments.passwordFile;
    return {arguments.user, resolvePassword(option, file, kPasswordVariable, ask)};
}

std::shared_ptr<engine::Database> openDatabase(const std::string& file, const Login& login,
                                               std::int32_t flags) {
    // Each call creates a new server; flags pass straight through to OpenDatabase.
    return engine::sqlite::createServer()->OpenDatabase(file, login.user, login.password, flags);
}

}  // namespace vdb
