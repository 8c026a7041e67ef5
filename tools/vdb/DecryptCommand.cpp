/*
 * Defines and runs the decrypt subcommand. decryptCommand first makes sure a confirmation can be
 * given, then asks the question only for an encrypted file. Only after that does it log in and
 * hand the file to the engine's decryptFile. The user count in the final message comes from
 * encryptionOf, read before decrypting.
 */
#include "vdb/DecryptCommand.h"

#include <cctype>

#include <CLI/CLI.hpp>

#include "engine/Error.h"
#include "engine/sqlite/SqliteEngine.h"
#include "vdb/CommandError.h"
#include "vdb/CommandLine.h"

namespace vdb {

namespace {

// Whether the user answers the question with "j" or "ja".
bool confirmed(const std::string& file, const Console& console) {
    // This is reached only without --yes, and decryptCommand has already required askAnswer to
    // exist in that case.
    std::string answer = console.askAnswer(
        "Die Datei " + engine::quoted(file) +
        " wird entschlüsselt; danach liest jedes SQLite-Werkzeug ihre Datensätze ohne Anmeldung. "
        "Fortfahren? (j/n) ");
    // The unsigned char cast keeps bytes above 127 from reaching std::tolower as negative values.
    // Lowercasing lets "J" and "JA" count as yes. The answer is not trimmed, so " ja" is a no.
    for (char& c : answer) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return answer == "j" || answer == "ja";
}

}  // namespace

void defineDecryptCommand(CLI::App& app, DecryptArguments& arguments) {
    auto* decrypt = app.add_subcommand(
        "decrypt", "macht aus einer verschlüsselten Datei eine unverschlüsselte");
    decrypt->add_option("DATEI", arguments.file, "die .vdb-Datei")->required();
    addLoginOptions(*decrypt, arguments.login);
    decrypt->add_flag("--yes", arguments.confirmed, "fragt nicht nach (nötig ohne Terminal)");
    decrypt->footer(
        "Fragt vorher nach, ob jedes SQLite-Werkzeug die Datensätze danach ohne Anmeldung lesen "
        "soll. Schreibt die unverschlüsselte Datei neben die alte, prüft sie und ersetzt die alte "
        "erst dann: ein Absturz oder ein voller Datenträger lässt die alte Datei, wie sie war. "
        "Alle Benutzer behalten ihre Kennwörter.\n"
        "Rückgabewerte: 0 entschlüsselt; 1 Fehler der Datenbank, die Datei bleibt unverändert; "
        "2 falscher Aufruf (auch ohne --yes, wenn kein Terminal fragen kann); 4 nicht "
        "bestätigt.");
}

int decryptCommand(const CLI::App& command, const DecryptArguments& arguments, Console& console) {
    const std::string& file = arguments.file;
    // This is checked before the file is looked at. A call without a terminal and without --yes is
    // therefore refused even for a plain file, where no question would follow.
    if (!arguments.confirmed && !console.askAnswer) {
        throw UsageError(
            "decrypt fragt vor dem Entschlüsseln nach; ohne Terminal bestätigt "
            "--yes. Die Datei bleibt unverändert.");
    }
    const engine::sqlite::Encryption encryption = engine::sqlite::encryptionOf(file);
    // A plain or missing file is the engine's to refuse, without a question.
    if (encryption.encrypted && !arguments.confirmed && !confirmed(file, console)) {
        console.err << "vdb: nicht bestätigt; die Datei bleibt verschlüsselt.\n";
        return exit_code::Cancelled;
    }
    // The login comes after the confirmation, so declining never leads to a password prompt.
    const Login login = loginFrom(command, arguments.login, console.askPassword);
    engine::sqlite::decryptFile(file, login.user, login.password);
    // The singular wording is used for exactly one user; zero users gets the plural.
    console.out << "Die Datei " << engine::quoted(file)
                << " ist entschlüsselt: jedes SQLite-Werkzeug liest ihre Datensätze jetzt ohne "
                   "Anmeldung. "
                << encryption.users
                << (encryption.users == 1 ? " Benutzer meldet" : " Benutzer melden")
                << " sich weiter mit "
                << (encryption.users == 1 ? "seinem Kennwort" : "ihren Kennwörtern") << " an.\n";
    return exit_code::Success;
}

}  // namespace vdb
