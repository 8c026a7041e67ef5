/*
 * Defines the `passwd` subcommand and runs it. definePasswdCommand registers the file, the
 * optional account, the login options and --new-password-file on the parser, and passwdCommand
 * later reads the filled PasswdArguments. A run first checks that a new password can be obtained
 * at all, then logs in, resolves the account through FileUsers, gets the new password, and only
 * then calls engine::sqlite::changePassword, so a refusal at any earlier step leaves the file as
 * it was. The new password comes from a private file or from two secret prompts on the Console,
 * never from the command line.
 */
#include "vdb/PasswdCommand.h"

#include <CLI/CLI.hpp>

#include "engine/Error.h"
#include "engine/sqlite/SqliteEngine.h"
#include "vdb/CommandError.h"
#include "vdb/CommandLine.h"
#include "vdb/FileUsers.h"
#include "vdb/PasswordFiles.h"

namespace vdb {

namespace {

// The new password for account: from the file, or typed twice the same on the terminal.
std::string newPassword(const CLI::App& command, const PasswdArguments& arguments,
                        const std::string& account, const Console& console) {
    std::string password;
    // count() tells whether the option was given at all, so even an explicitly empty path goes to
    // readPasswordFile instead of the terminal.
    if (command.get_option("--new-password-file")->count() > 0) {
        password = readPasswordFile(arguments.newPasswordFile);
    } else {
        password = console.askSecret("Neues Kennwort für " + account + ": ");
        // The second entry must equal the first, and a mismatch stops before changePassword is
        // called, so a typing slip cannot set an unknown password.
        if (console.askSecret("Neues Kennwort wiederholen: ") != password) {
            throw CommandError(
                "Die beiden Eingaben stimmen nicht überein; das Kennwort bleibt "
                "unverändert.");
        }
    }
    // This check runs after both sources, so an empty first line in the password file is refused
    // just like an empty terminal entry.
    if (password.empty()) {
        throw CommandError("Das neue Kennwort ist leer; das Kennwort bleibt unverändert.");
    }
    return password;
}

}  // namespace

void definePasswdCommand(CLI::App& app, PasswdArguments& arguments) {
    auto* passwd = app.add_subcommand("passwd", "gibt einem Benutzer der Datei ein neues Kennwort");
    passwd->add_option("DATEI", arguments.file, "die .vdb-Datei")->required();
    passwd->add_option("BENUTZER", arguments.account,
                       "dessen Kennwort sich ändert; ohne Angabe der angemeldete Benutzer (-u)");
    addLoginOptions(*passwd, arguments.login);
    passwd
        ->add_option("--new-password-file", arguments.newPasswordFile,
                     "Datei, deren erste Zeile das neue Kennwort ist (nur für den Eigentümer "
                     "lesbar); sonst fragt vdb am Terminal zweimal danach")
        ->type_name("DATEI");
    passwd->footer(
        "Jeder Benutzer der Datei kann mit seiner Anmeldung jedem Benutzer ein neues Kennwort "
        "geben, auch einem, der seines vergessen hat. Das neue Kennwort steht nie auf der "
        "Befehlszeile. In einer verschlüsselten Datei ändern sich sein Schlüssel und der "
        "gespeicherte Hash in einem Schritt; ein Absturz lässt das alte oder das neue Kennwort "
        "gelten.\n"
        "Rückgabewerte: 0 geändert; 1 Fehler der Datenbank (etwa eine falsche Anmeldung), "
        "abweichende oder leere Eingabe, das Kennwort bleibt unverändert; 2 falscher Aufruf "
        "(auch ohne --new-password-file, wenn kein Terminal fragen kann, oder ein unbekannter "
        "Benutzer).");
}

int passwdCommand(const CLI::App& command, const PasswdArguments& arguments, Console& console) {
    const std::string& file = arguments.file;
    // askSecret is tested as a callable. Without it (no terminal) and without the option there is
    // no source for the new password, so the call is refused as a usage error before any login.
    if (command.get_option("--new-password-file")->count() == 0 && !console.askSecret) {
        throw UsageError(
            "Das neue Kennwort kommt aus --new-password-file oder der Abfrage am "
            "Terminal, nie von der Befehlszeile. Die Datei bleibt unverändert.");
    }
    const Login login = loginFrom(command, arguments.login, console.askPassword);
    const FileUsers users(file, login);
    // An omitted BENUTZER means the logged-in user changes their own password. users.stored gives
    // the account name as the file holds it, and the prompt, changePassword and the final message
    // all use that name.
    const std::string account =
        users.stored(arguments.account.empty() ? login.user : arguments.account);
    const std::string password = newPassword(command, arguments, account, console);
    // The login's own credentials authorise the change, even when account is a different user.
    engine::sqlite::changePassword(file, login.user, login.password, account, password);
    console.out << "Der Benutzer " << engine::quoted(account) << " der Datei "
                << engine::quoted(file) << " hat ein neues Kennwort.\n";
    return exit_code::Success;
}

}  // namespace vdb
