/*
 * Builds the vdb command line with CLI11 and runs the chosen command. runCommandLine defines every
 * subcommand on a fresh App, binding all options into one Arguments value, then parses. It hands
 * the one parsed subcommand to its command function and turns anything thrown into a German error
 * line and an exit code. An unknown first word is answered before parsing, with a list of the
 * commands. compare, copy, encrypt, decrypt and passwd run straight from runCommandLine; the other
 * commands go through dispatch, which resolves the login for all but create and demo.
 */
#include "vdb/CommandLine.h"

#include <algorithm>
#include <optional>

#include <CLI/CLI.hpp>

#include "engine/Error.h"
#include "engine/sqlite/SqliteEngine.h"
#include "vdb/CommandError.h"
#include "vdb/CompareCommand.h"
#include "vdb/CopyCommand.h"
#include "vdb/CreateCommand.h"
#include "vdb/DecryptCommand.h"
#include "vdb/DemoCommand.h"
#include "vdb/DumpCommand.h"
#include "vdb/EncryptCommand.h"
#include "vdb/GermanHelp.h"
#include "vdb/ImportCommand.h"
#include "vdb/InfoCommand.h"
#include "vdb/Login.h"
#include "vdb/PasswdCommand.h"
#include "vdb/RepairCommand.h"
#include "vdb/TableOptions.h"
#include "version/Version.h"

namespace vdb {

namespace {

// The default of demo's --records.
constexpr std::int32_t kDefaultCustomers = 100000;

// The values of every command's arguments; each command uses its own.
struct Arguments {
    std::string file;
    std::string table;
    std::string csvFile;
    std::string rejectsFile;  // import: where refused records go instead of failing it
    std::string schemaFile;
    std::int32_t records = kDefaultCustomers;
    // The default login user; capture_default_str shows it in the help.
    std::string user = "ADMIN";
    std::string password;
    std::string targetFile;
    std::string targetUser;
    std::string targetPassword;
    bool deleteTarget = false;
    bool compareData = false;  // compare: also value by value
    bool unencrypted = false;  // create, demo: a plain file instead of an encrypted one
    TableOptions tables;       // compare: the tables the copy would copy
    std::string mapFile;       // compare: the copy's map
    // copy, encrypt, decrypt and passwd define and read their own argument structs.
    CopyArguments copy;
    EncryptArguments encrypt;
    DecryptArguments decrypt;
    PasswdArguments passwd;
};

void addLoginOptions(CLI::App& command, Arguments& arguments) {
    // -u and -p are for the commands that open an existing file. The help text of -p points users
    // to the environment variable and the prompt instead.
    command.add_option("-u,--user", arguments.user, "Benutzername")->capture_default_str();
    command.add_option("-p,--password", arguments.password,
                       std::string("Kennwort; besser über die Umgebungsvariable ") +
                           kPasswordVariable + " oder die Abfrage am Terminal");
}

CLI::App* addFileCommand(CLI::App& app, const std::string& name, const std::string& description,
                         Arguments& arguments) {
    // Each file command binds its required DATEI to the same arguments.file.
    auto* command = app.add_subcommand(name, description);
    command->add_option("DATEI", arguments.file, "die .vdb-Datei")->required();
    return command;
}

// A command that makes a new file, encrypted unless told otherwise.
CLI::App* addNewFileCommand(CLI::App& app, const std::string& name, const std::string& description,
                            Arguments& arguments) {
    auto* command = addFileCommand(app, name, description, arguments);
    command->add_flag("--unencrypted", arguments.unencrypted,
                      "legt eine unverschlüsselte Datei an, die jedes SQLite-Werkzeug ohne "
                      "Anmeldung liest");
    return command;
}

engine::sqlite::Protection protectionOf(const Arguments& arguments) {
    return arguments.unencrypted ? engine::sqlite::Protection::Plain
                                 : engine::sqlite::Protection::Encrypted;
}

// The login of a command with login options: the password option wins when it was given.
Login login(const CLI::App& command, const Arguments& arguments, const Console& console) {
    std::optional<std::string> option;
    // count() tells an absent -p from an empty one. -p "" still passes an empty password, while an
    // absent option leaves the choice to resolvePassword.
    if (command.get_option("--password")->count() > 0) option = arguments.password;
    return {arguments.user, resolvePassword(option, console)};
}

// The target's login of `vdb compare`: its own user with --target-user, whose password comes
// from --target-password, VDB_TARGET_PASSWORD or the prompt; otherwise the source's login.
Login targetLogin(const CLI::App& command, const Arguments& arguments, const Login& source,
                  Console& console) {
    // Without --target-user the source's login is used, even when --target-password was given.
    if (command.get_option("--target-user")->count() == 0) return source;
    std::optional<std::string> option;
    if (command.get_option("--target-password")->count() > 0) option = arguments.targetPassword;
    // A copy of the console whose password prompt is the target's. resolvePassword therefore asks
    // through askTargetPassword, and the caller's console keeps its own prompt.
    Console prompt = console;
    prompt.askPassword = console.askTargetPassword;
    // The target's environment variable is passed as resolvePassword's third argument.
    return {arguments.targetUser, resolvePassword(option, prompt, kTargetPasswordVariable)};
}

int compare(const CLI::App& command, const Arguments& arguments, Console& console) {
    const Login source = login(command, arguments, console);
    const Login target = targetLogin(command, arguments, source, console);
    // compareCommand's own exit code is returned; it writes only to console.out.
    return compareCommand(
        {arguments.file, arguments.targetFile, source, target, arguments.deleteTarget,
         arguments.compareData, arguments.tables, arguments.mapFile},
        console.out);
}

// Runs the command the parser chose and returns its exit code; throws what the command throws.
int dispatch(const CLI::App& command, const Arguments& arguments, Console& console) {
    // create and demo return before login is called, so they never ask for a password.
    const std::string name = command.get_name();
    if (name == "create") {
        createCommand(arguments.file, arguments.schemaFile, protectionOf(arguments), console.out);
        return exit_code::Success;
    }
    if (name == "demo") {
        demoCommand(arguments.file, arguments.records, protectionOf(arguments), console.out);
        return exit_code::Success;
    }
    const Login user = login(command, arguments, console);
    if (name == "import") {
        const std::int64_t refused =
            importCommand(arguments.file, arguments.table, arguments.csvFile, arguments.rejectsFile,
                          user, console.out);
        // importCommand returns how many records were refused. Any refused record makes the exit
        // code Partial: for example, 2 refused gives Partial, and 0 gives Success.
        return refused > 0 ? exit_code::Partial : exit_code::Success;
    }
    if (name == "dump") {
        dumpCommand(arguments.file, arguments.table, user, console.out);
        return exit_code::Success;
    }
    if (name == "repair") return repairCommand(arguments.file, user, console.out);
    // runCommandLine handles compare, copy, encrypt, decrypt and passwd itself, so a name that is
    // none of those above is info here.
    return infoCommand(arguments.file, user, console.out);
}

void defineCompare(CLI::App& app, Arguments& arguments) {
    auto* compare = app.add_subcommand(
        "compare", "sagt voraus, was eine Kopie der Quelle in das Ziel abweisen würde");
    compare->add_option("QUELLE", arguments.file, "die Quelldatenbank (.vdb)")->required();
    compare->add_option("ZIEL", arguments.targetFile, "die Zieldatenbank (.vdb)")->required();
    addLoginOptions(*compare, arguments);
    compare->add_option("--target-user", arguments.targetUser,
                        "eigener Benutzer der Ziel-DB; ohne ihn gilt die Anmeldung der Quelle");
    compare->add_option("--target-password", arguments.targetPassword,
                        std::string("Kennwort des Benutzers der Ziel-DB; besser über ") +
                            kTargetPasswordVariable + " oder die Abfrage am Terminal");
    compare->add_flag("--delete", arguments.deleteTarget,
                      "die Kopie würde die Ziel-DB vorher leeren");
    addTableOptions(*compare, arguments.tables);
    compare
        ->add_option("--map", arguments.mapFile,
                     "Zuordnungsdatei der Kopie: umbenannte Tabellen und Felder")
        ->type_name("DATEI");
    compare->add_flag("--data", arguments.compareData,
                      "vergleicht danach eine schon gemachte Kopie Wert für Wert; Rückgabewert "
                      "dann 0 alle Tabellen gleich, 3 sonst, 1 Ziel-DB nicht zu öffnen");
    compare->footer(
        "Öffnet beide Dateien schreibgeschützt und ändert nichts. Rückgabewerte: 0 nichts "
        "würde abgewiesen; 3 Werte oder Schlüssel würden abgewiesen; 1 Fehler der Datenbank; "
        "2 falscher Aufruf.");
}

void defineCommands(CLI::App& app, Arguments& arguments) {
    // Exactly one subcommand is required, so a run with none is a parse error and ends with exit
    // 2.
    app.require_subcommand(1);
    app.footer(
        "Rückgabewerte: 0 Erfolg; 1 Fehler der Datenbank (mit Fehlercode) oder einer "
        "Eingabedatei (Schema, CSV, Kennwortdatei); 2 falscher Aufruf; bei copy außerdem 3 "
        "(Lauf beendet, aber mit Fehlern) und 4 (abgebrochen), siehe vdb copy --help; bei "
        "import --rejects außerdem 3 (Datensätze abgewiesen); bei info "
        "und repair außerdem 3 (die Datei muss repariert werden); bei decrypt außerdem 4 (nicht "
        "bestätigt). encrypt, decrypt und passwd lassen die Datei bei 1 und 2, wie sie war.\n"
        "create und demo legen verschlüsselte Dateien an (mit --unencrypted unverschlüsselte). "
        "Eine verschlüsselte Datei öffnet nur die Anmeldung eines ihrer Benutzer; wer ein "
        "Kennwort hat, liest alles. Ein verlorenes Kennwort lässt sich nicht wiederherstellen, "
        "doch jeder andere Benutzer der Datei kann mit vdb passwd ein neues geben: halten Sie "
        "einen zweiten Benutzer, dessen Kennwort sicher verwahrt ist. Eine unverschlüsselte "
        "Datei liest jedes SQLite-Werkzeug ohne Anmeldung: legen Sie sie nur in Ordner, die "
        "allein ihre Benutzer lesen können, oder verschlüsseln Sie sie mit vdb encrypt.\n"
        "CSV: UTF-8, Zeilenende CR LF (LF wird beim Import ebenso gelesen), Texte in "
        "Anführungszeichen, leere Zelle ohne Anführungszeichen = kein Wert, \"\" = leerer Text, "
        "Wahrheitswerte true/false.\n"
        "Kennwort: -p, sonst --password-file (copy, encrypt, decrypt, passwd), sonst "
        "Umgebungsvariable VDB_PASSWORD, sonst Abfrage am Terminal.");
    auto* create =
        addNewFileCommand(app, "create", "legt eine leere Datenbank nach Schema an", arguments);
    create->add_option("--schema", arguments.schemaFile, "Schemadatei (JSON)")->required();

    auto* import =
        addFileCommand(app, "import", "hängt die Datensätze einer CSV-Datei an", arguments);
    import->add_option("TABELLE", arguments.table, "Tabelle")->required();
    import->add_option("CSV-DATEI", arguments.csvFile, "CSV-Datei (UTF-8)")->required();
    import
        ->add_option("--rejects", arguments.rejectsFile,
                     "ein Datensatz, den die Tabelle abweist, kommt in diese Datei (Spalten "
                     "Tabelle, Nr. = Zeile der CSV-Datei, Fehler, Meldung, dann die Zellen; im "
                     "Klartext, nur für den Eigentümer lesbar), und der Import geht weiter; "
                     "Rückgabewert dann 3")
        ->type_name("DATEI.csv");
    addLoginOptions(*import, arguments);

    auto* dump = addFileCommand(app, "dump", "gibt eine Tabelle als CSV aus", arguments);
    dump->add_option("TABELLE", arguments.table, "Tabelle")->required();
    addLoginOptions(*dump, arguments);

    auto* info =
        addFileCommand(app, "info", "zeigt Tabellen, Felder, Indizes und Datensätze", arguments);
    addLoginOptions(*info, arguments);
    info->footer(
        "Öffnet die Datei schreibgeschützt und ändert nichts, auch wenn sie beim letzten "
        "Schreiben nicht sauber geschlossen wurde. Rückgabewerte: 0 die Datei ist vollständig; "
        "3 sie muss repariert werden (ausgesetzter Index, nicht sauber geschlossen, siehe vdb "
        "repair); 1 sie kann nicht gelesen werden.");

    auto* repair = addFileCommand(
        app, "repair", "stellt eine Datei wieder her und baut ausgesetzte Indizes neu auf",
        arguments);
    addLoginOptions(*repair, arguments);
    repair->footer(
        "Öffnet die Datei mit Schreibzugriff (das stellt eine nicht sauber geschlossene Datei "
        "wieder her), baut jeden ausgesetzten Index neu auf und prüft die Datei mit der "
        "Integritätsprüfung von SQLite. Ein eindeutiger Index, dessen Schlüssel mehrfach "
        "vorkommen, wird mit diesen Schlüsseln gemeldet und bleibt ausgesetzt. Kein Datensatz "
        "wird gelöscht oder geändert. Rückgabewerte: 0 die Datei ist vollständig und jeder Index "
        "aufgebaut; 3 ein Index bleibt ausgesetzt; 1 die Datei kann nicht geöffnet werden oder "
        "ist beschädigt.");

    auto* demo = addNewFileCommand(app, "demo", "legt eine Demodatenbank an", arguments);
    // A count outside 0 to 10,000,000 fails parsing and so ends with the usage exit code.
    demo->add_option("--records", arguments.records, "Anzahl der Kunden")
        ->capture_default_str()
        ->check(CLI::Range(0, 10000000));

    defineCompare(app, arguments);
    defineCopyCommand(app, arguments.copy);
    defineEncryptCommand(app, arguments.encrypt);
    defineDecryptCommand(app, arguments.decrypt);
    definePasswdCommand(app, arguments.passwd);
}

// When the first word names no command: "vdb: unbekannter Befehl „WORT“", the list of
// commands and the exit code.
std::optional<int> refuseUnknownCommand(CLI::App& app, const std::vector<std::string>& args,
                                        Console& console) {
    // Empty arguments and a first word such as --help are left to the parser.
    if (args.empty() || args.front().starts_with('-')) return std::nullopt;
    // An empty filter returns every subcommand.
    const std::vector<CLI::App*> commands = app.get_subcommands({});
    std::size_t width = 0;
    for (const CLI::App* command : commands) {
        if (command->get_name() == args.front()) return std::nullopt;
        // The longest name sets the column. With create (6 letters) and compare (7 letters) the
        // width is 7, so create is followed by 3 spaces and compare by 2 before the description.
        width = std::max(width, command->get_name().size());
    }
    console.err << "vdb: unbekannter Befehl „" << args.front() << "“\nBefehle:\n";
    for (const CLI::App* command : commands) {
        const std::string& name = command->get_name();
        console.err << "  " << name << std::string(width - name.size() + 2, ' ')
                    << command->get_description() << "\n";
    }
    console.err << "Aufruf mit --help zeigt die Hilfe.\n";
    return exit_code::Usage;
}

// Parses args; returns the exit code when the run ends here (help or a usage error).
std::optional<int> parse(CLI::App& app, const std::vector<std::string>& args, Console& console) {
    if (auto code = refuseUnknownCommand(app, args, console)) return code;
    std::vector<std::string> reversed(args.rbegin(), args.rend());  // the parser's order
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError& error) {
        // app.exit writes the help or the parse error to the streams. Help and version come back
        // as CLI11's success and end with 0; every other parse error ends with Usage.
        const int code = app.exit(error, console.out, console.err);
        return code == static_cast<int>(CLI::ExitCodes::Success) ? exit_code::Success
                                                                 : exit_code::Usage;
    }
    return std::nullopt;
}

}  // namespace

int runCommandLine(const std::vector<std::string>& args, Console& console) {
    CLI::App app("Verwaltungswerkzeug für .vdb-Datenbankdateien", "vdb");
    // A fresh App and Arguments are built on each call, so in-process runs share no parsed state.
    useGermanTexts(app, veltrona::kVersion);
    Arguments arguments;
    defineCommands(app, arguments);
    if (auto code = parse(app, args, console)) return *code;
    try {
        // front() is the one subcommand that require_subcommand(1) guarantees after a successful
        // parse.
        const CLI::App& command = *app.get_subcommands().front();
        const std::string& name = command.get_name();
        if (name == "compare") return compare(command, arguments, console);
        if (name == "copy") return copyCommand(command, arguments.copy, console);
        if (name == "encrypt") return encryptCommand(command, arguments.encrypt, console);
        if (name == "decrypt") return decryptCommand(command, arguments.decrypt, console);
        if (name == "passwd") return passwdCommand(command, arguments.passwd, console);
        return dispatch(command, arguments, console);
    } catch (const engine::Error& error) {
        // An engine error is printed through errorText, which gives lines such as Fehler
        // 0x80041003: followed by the message, and the run ends with Failure.
        console.err << "vdb: " << errorText(error) << "\n";
    } catch (const UsageError& error) {
        console.err << "vdb: " << error.what() << "\n";
        return exit_code::Usage;
    } catch (const CommandError& error) {
        console.err << "vdb: " << error.what() << "\n";
    } catch (const std::exception& error) {
        // Any other standard exception also ends with Failure, and its line is marked as
        // unexpected.
        console.err << "vdb: unerwarteter Fehler: " << error.what() << "\n";
    }
    return exit_code::Failure;
}

}  // namespace vdb
