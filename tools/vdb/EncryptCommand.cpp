/*
 * Defines and runs the encrypt subcommand. encryptCommand refuses an already encrypted file and
 * reads the optional passwords file. It then logs in, where the login's password may come from its
 * own line there, and lists the file's users through FileUsers. accessFor splits those users into
 * kept ones with passwords and left-out ones, and it raises every usage error before encryptFile
 * runs. report then prints the outcome from the same FileUsers list.
 */
#include "vdb/EncryptCommand.h"

#include <algorithm>

#include <CLI/CLI.hpp>

#include "engine/Error.h"
#include "engine/sqlite/SqliteEngine.h"
#include "vdb/CommandError.h"
#include "vdb/CommandLine.h"
#include "vdb/FileUsers.h"
#include "vdb/PasswordFiles.h"

namespace vdb {

namespace {

using engine::sqlite::UserSpec;

// Who keeps access to the encrypted file, the login first, and who loses it.
struct Access {
    // The login comes first, then the other users in the order FileUsers lists them.
    std::vector<UserSpec> kept;
    // Names are in the spelling stored in the file, because accessFor takes them from
    // users.names().
    std::vector<std::string> leftOut;
};

// Membership is tested with FileUsers::same, so two spellings that fold to the same name count as
// one user.
bool holds(const std::vector<std::string>& names, const std::string& name) {
    return std::any_of(names.begin(), names.end(),
                       [&name](const std::string& held) { return FileUsers::same(held, name); });
}

// The password of the passwords file for name; nullptr when it has none.
const std::string* passwordFor(const std::vector<UserPassword>& passwords,
                               const std::string& name) {
    // The first matching line wins. In encryptCommand the login's lookup runs before checkNames
    // rejects a duplicate line.
    for (const UserPassword& entry : passwords) {
        if (FileUsers::same(entry.user, name)) return &entry.password;
    }
    return nullptr;
}

// Every name of the passwords file and of --without-user is a user of the file, named once.
void checkNames(const FileUsers& users, const std::string& login,
                const std::vector<UserPassword>& passwords,
                const std::vector<std::string>& without) {
    std::vector<std::string> listed;
    for (const UserPassword& entry : passwords) {
        // stored throws UsageError for a name the file lacks. Duplicates are compared after
        // mapping to the stored spelling, so two lines naming the same stored user are refused.
        const std::string& name = users.stored(entry.user);
        if (holds(listed, name)) {
            throw UsageError("Die Kennwortdatei nennt den Benutzer " + engine::quoted(name) +
                             " mehr als einmal.");
        }
        listed.push_back(name);
    }
    // A name repeated in --without-user is not refused here. accessFor only tests membership, so
    // the name counts once.
    for (const std::string& given : without) {
        const std::string& name = users.stored(given);
        // The name as typed is compared with the login through same, so no spelling of the login
        // passes.
        if (FileUsers::same(name, login)) {
            throw UsageError("Der angemeldete Benutzer " + engine::quoted(name) +
                             " behält den Zugang; --without-user kann ihn nicht nennen.");
        }
        if (holds(listed, name)) {
            throw UsageError("Der Benutzer " + engine::quoted(name) +
                             " hat ein Kennwort in der Kennwortdatei und steht bei "
                             "--without-user; er kann nur eines von beiden.");
        }
    }
}

// The access each user of the file gets: the login and every user with a password keep it,
// the users named by --without-user lose it; the others are asked for on the terminal.
Access accessFor(const FileUsers& users, const Login& login,
                 const std::vector<UserPassword>& passwords,
                 const std::vector<std::string>& without, const Console& console) {
    // All name checks finish before any prompt, so a bad name never follows half-answered
    // questions.
    checkNames(users, login.user, passwords, without);
    Access access;
    const std::string& self = users.stored(login.user);
    // This password already opened the file when FileUsers was built.
    access.kept.push_back({self, login.password, {}});
    std::vector<std::string> unasked;
    for (const std::string& name : users.names()) {
        // The login was added first above and is skipped here so it is not added twice.
        if (FileUsers::same(name, self)) continue;
        // --without-user is tested before the passwords file; checkNames has already ruled out a
        // name being in both.
        if (holds(without, name)) {
            access.leftOut.push_back(name);
        } else if (const std::string* password = passwordFor(passwords, name)) {
            access.kept.push_back({name, *password, {}});
        } else {
            unasked.push_back(name);
        }
    }
    // Every user without a password is named in one error before any prompt, so a run without a
    // terminal asks nothing and changes nothing.
    if (!unasked.empty() && !console.askSecret) {
        throw UsageError("Für diese Benutzer ist kein Kennwort angegeben: " + quotedNames(unasked) +
                         ". Ihre Kennwörter kommen aus --passwords-file oder der Abfrage am "
                         "Terminal; wer den Zugang verlieren soll, wird mit --without-user "
                         "genannt. Die Datei bleibt unverändert.");
    }
    // Prompts follow the file's user order. The typed password is not checked here, and a wrong
    // one surfaces from encryptFile.
    for (const std::string& name : unasked) {
        access.kept.push_back({name, console.askSecret("Kennwort für " + name + ": "), {}});
    }
    return access;
}

void report(const std::string& file, const FileUsers& users, const Access& access,
            std::ostream& out) {
    // The list is rebuilt from the file's order rather than access.kept, so the login is not
    // forced first. It always holds at least the login, since checkNames keeps the login out of
    // --without-user.
    std::vector<std::string> kept;
    for (const std::string& name : users.names()) {
        if (!holds(access.leftOut, name)) kept.push_back(name);
    }
    out << "Die Datei " << engine::quoted(file) << " ist verschlüsselt.\n"
        << "Öffnen können sie, jeder mit seinem bisherigen Kennwort: " << quotedNames(kept) << "\n";
    if (!access.leftOut.empty()) {
        out << "Keinen Zugang mehr haben (--without-user): " << quotedNames(access.leftOut) << "\n";
    }
    // The warning appears only when the login is the sole user left with access.
    if (kept.size() == 1) {
        out << "Hinweis: nur dieser eine Benutzer kann die Datei öffnen. Geht sein Kennwort "
               "verloren, ist kein Datensatz mehr zu lesen; bewahren Sie es sicher auf.\n";
    }
}

}  // namespace

void defineEncryptCommand(CLI::App& app, EncryptArguments& arguments) {
    auto* encrypt = app.add_subcommand(
        "encrypt", "verschlüsselt eine unverschlüsselte Datei für ihre Benutzer");
    encrypt->add_option("DATEI", arguments.file, "die .vdb-Datei")->required();
    addLoginOptions(*encrypt, arguments.login);
    encrypt
        ->add_option("--passwords-file", arguments.passwordsFile,
                     "Datei mit einer Zeile je Benutzer: NAME, Tabulator, Kennwort (nur für den "
                     "Eigentümer lesbar)")
        ->type_name("DATEI");
    encrypt
        ->add_option("--without-user", arguments.withoutUsers,
                     "dieser Benutzer verliert den Zugang (mehrfach möglich)")
        ->type_name("BENUTZER");
    encrypt->footer(
        "Schreibt die verschlüsselte Datei neben die alte, prüft sie und ersetzt die alte erst "
        "dann: ein Absturz oder ein voller Datenträger lässt die alte Datei, wie sie war.\n"
        "Jeder Benutzer der Datei behält den Zugang mit seinem Kennwort; jedes Kennwort wird "
        "geprüft. Die Kennwörter der anderen Benutzer kommen aus --passwords-file, sonst fragt "
        "vdb am Terminal nach („Kennwort für NAME:“). Wer den Zugang verlieren soll, wird "
        "mit --without-user genannt; ein Benutzer ohne Kennwort, den --without-user nicht "
        "nennt, ergibt Rückgabewert 2, und die Datei bleibt unverändert. Der angemeldete "
        "Benutzer (-u) behält den Zugang; sein Kennwort kommt aus -p, --password-file, "
        "VDB_PASSWORD, seiner Zeile in --passwords-file oder der Abfrage.\n"
        "Rückgabewerte: 0 verschlüsselt; 1 Fehler der Datenbank (etwa ein falsches Kennwort, "
        "die Meldung nennt den Benutzer) oder der Kennwortdatei, die Datei bleibt unverändert; "
        "2 falscher Aufruf (auch ein Benutzer ohne Kennwort), nichts geändert.");
}

int encryptCommand(const CLI::App& command, const EncryptArguments& arguments, Console& console) {
    const std::string& file = arguments.file;
    // This is checked before the passwords file is read or anyone is asked for a password.
    if (engine::sqlite::encryptionOf(file).encrypted) {
        throw CommandError("Die Datei " + engine::quoted(file) + " ist bereits verschlüsselt.");
    }
    std::vector<UserPassword> passwords;
    // The count of the option is tested rather than an empty path, so an explicitly given path is
    // always read.
    if (command.get_option("--passwords-file")->count() > 0) {
        passwords = readPasswordsFile(arguments.passwordsFile);
    }
    // The fallback uses the login's line in the passwords file first, then the terminal, and
    // otherwise an empty password.
    const Login login = loginFrom(command, arguments.login, [&]() -> std::string {
        if (const std::string* password = passwordFor(passwords, arguments.login.user)) {
            return *password;
        }
        return console.askPassword ? console.askPassword() : std::string();
    });
    // The file is opened read-only with this login, so a wrong login fails here before any user is
    // asked.
    const FileUsers users(file, login);
    const Access access = accessFor(users, login, passwords, arguments.withoutUsers, console);
    engine::sqlite::encryptFile(file, access.kept, access.leftOut);
    report(file, users, access, console.out);
    return exit_code::Success;
}

}  // namespace vdb
