/*
 * Defines the copy subcommand's options and runs one copy from the parsed arguments. copyCommand
 * first builds a CopyForm with resolved passwords, so a dry run, which hands the form to
 * compareCommand, uses the same logins as a real run. A resumed run takes its tables and map from
 * the cut-off run recorded in the target; any other run has chooseCopy check them against the
 * files opened read-only. An ImportRun then copies with a set of observers attached: a recorder
 * always, and a log file, progress display or fault-line stream depending on the options. The
 * recorder's summary is extended with the map rules and an optional content check, printed as a
 * table, written to the log and report, and turned into the exit code.
 */
#include "vdb/CopyCommand.h"

#include <cstdint>
#include <memory>
#include <optional>

#include <CLI/CLI.hpp>

#include "copy/CutOffRun.h"
#include "copy/ImportRun.h"
#include "copy/TargetLogin.h"
#include "engine/DbServer.h"
#include "engine/Error.h"
#include "engine/sqlite/SqliteEngine.h"
#include "log/ProgressLog.h"
#include "report/JsonReport.h"
#include "report/LogFile.h"
#include "report/RunRecorder.h"
#include "report/SummaryTable.h"
#include "vdb/CommandError.h"
#include "vdb/CommandLine.h"
#include "vdb/CompareCommand.h"
#include "vdb/CopyPlatform.h"
#include "vdb/Login.h"
#include "vdb/MapCheck.h"
#include "vdb/MapFile.h"
#include "vdb/ProgressDisplay.h"
#include "vdb/RejectsFiles.h"
#include "vdb/SignalCancel.h"
#include "verify/CopyCheck.h"

namespace vdb {

namespace {

// A count above zero means the option appeared on the command line, which tells an explicit empty
// value apart from one left at its default.
bool given(const CLI::App& command, const char* option) {
    return command.get_option(option)->count() > 0;
}

// The password from the option, the password file, the environment or the prompt, in order.
std::string passwordFrom(const CLI::App& command, const char* option, const std::string& value,
                         const char* fileOption, const std::string& file, const char* variable,
                         const std::function<std::string()>& ask) {
    // An option that was not given becomes nullopt, so resolvePassword moves on to the next
    // source: file, then environment variable, then prompt.
    return resolvePassword(given(command, option) ? std::optional(value) : std::nullopt,
                           given(command, fileOption) ? std::optional(file) : std::nullopt,
                           variable, ask);
}

// The source password is resolved on every call, which may prompt the user even for a dry run. The
// target's own login is filled only with --target-user; otherwise the form's target fields keep
// their defaults.
CopyForm makeForm(const CLI::App& command, const CopyArguments& arguments, const Console& console) {
    CopyForm form;
    form.source = arguments.source;
    form.target = arguments.target;
    form.user = arguments.user;
    form.password = passwordFrom(command, "--password", arguments.password, "--password-file",
                                 arguments.passwordFile, kPasswordVariable, console.askPassword);
    form.ownTargetLogin = given(command, "--target-user");
    if (form.ownTargetLogin) {
        form.targetUser = arguments.targetUser;
        form.targetPassword = passwordFrom(command, "--target-password", arguments.targetPassword,
                                           "--target-password-file", arguments.targetPasswordFile,
                                           kTargetPasswordVariable, console.askTargetPassword);
    }
    form.deleteValue = arguments.deleteTarget ? 1 : 0;
    return form;
}

// The switch covers all four statuses; the return after it only handles a value outside the enum.
int exitCodeFor(dbcopy::RunStatus status) {
    switch (status) {
        case dbcopy::RunStatus::Ok:
            return exit_code::Success;
        case dbcopy::RunStatus::Partial:
            return exit_code::Partial;
        case dbcopy::RunStatus::Failed:
            return exit_code::Failure;
        case dbcopy::RunStatus::Cancelled:
            return exit_code::Cancelled;
    }
    return exit_code::Failure;
}

// The dry run: what the copy would refuse, with the copy's own logins and tables; nothing is
// written.
int predictCopy(const CopyForm& form, const CopyArguments& arguments, Console& console) {
    // Positional fields of CompareRequest: the source login, the target credentials as the copy
    // would use them, deleteTarget, data set to false so no value-by-value comparison runs, then
    // tables and map file.
    return compareCommand(
        {form.source, form.target, Login{form.user, form.password}, dbcopy::targetCredentials(form),
         form.deleteValue != 0, false, arguments.tables, arguments.mapFile},
        console.out);
}

// What the run copies beyond the form: its tables and its map.
struct CopyChoice {
    // The source tables the run copies; default-constructed when no table option was given.
    dbcopy::TableChoice tables;
    // Renamed tables and fields; default-constructed when there is no --map.
    dbcopy::CopyMap map;
};

// The tables and the map the options give, checked against the source opened read-only and,
// for a map, the target opened read-only (the source, from which a missing target is created).
CopyChoice chooseCopy(const CopyForm& form, const CopyArguments& arguments) {
    const TableOptions& options = arguments.tables;
    // Without table options or a map, no file is opened and a default-constructed choice is
    // returned.
    if (options.tables.empty() && options.excluded.empty() && arguments.mapFile.empty()) return {};
    const auto source =
        openDatabase(form.source, Login{form.user, form.password}, engine::open_flags::ReadOnly);
    // chooseTables checks the named tables against the open source before any map file is read.
    CopyChoice choice{chooseTables(*source, options), {}};
    if (arguments.mapFile.empty()) return choice;
    const std::vector<MapLine> lines = readMapFile(arguments.mapFile);
    FilesystemProbe files;
    // A target file that does not exist would be created from the source, so the map is checked
    // against the source instead.
    const auto target = files.fileExists(form.target)
                            ? openDatabase(form.target, dbcopy::targetCredentials(form),
                                           engine::open_flags::ReadOnly)
                            : source;
    choice.map = checkMap(arguments.mapFile, lines, *source, *target);
    return choice;
}

// The cut-off run the target holds, checked against the source and the login; nothing is
// written. Throws UsageError when there is none to continue.
dbcopy::CopyRecord cutOffRun(const CopyForm& form, const dbcopy::ServerFactory& createServer) {
    FilesystemProbe files;
    // The refusal text becomes the UsageError message, which tells the user why there is nothing
    // to continue.
    dbcopy::CutOffRun found = dbcopy::findCutOffRun(*createServer(), form, files);
    if (!found.run) throw UsageError(found.refusal);
    return *std::move(found.run);
}

// Rule texts are kept in the map's order for the summary.
std::vector<std::string> ruleTexts(const dbcopy::CopyMap& map) {
    std::vector<std::string> texts;
    for (const dbcopy::MapRule& rule : map.rules()) texts.push_back(rule.text);
    return texts;
}

// The run's server. Cancel requests arrive by signal (SignalCancel) and nothing is shown that
// needs repainting, so the keep-alive hook has nothing to do; that there is one makes the engine
// run its long steps (checking a password, emptying a table, building an index) on a thread of
// its own while this one waits, as it does for the window.
std::shared_ptr<engine::DbServer> createRunServer() {
    return engine::sqlite::createServer([] {});
}

// The check after the run, with the logins the run opened both files with.
void verifyCopy(const CopyForm& form, const CopyChoice& choice, dbcopy::ProgressLog& log,
                dbcopy::LogFile* logFile, dbcopy::RunSummary& summary) {
    NoYield yield;
    // A separate server without the keep-alive hook is created for the check.
    const auto server = engine::sqlite::createServer();
    dbcopy::CheckedCopy copy = dbcopy::checkedCopyOf(form);
    copy.tables = choice.tables;
    copy.map = choice.map;
    for (const dbcopy::TableSummary& table : summary.tables) {
        // Only tables with rejected records get an entry, so the check can report those records as
        // refused rather than as differing.
        if (table.rejected > 0) copy.refused[table.name] = table.rejected;
    }
    summary.setContent(
        dbcopy::checkCopyOfRun(*server, copy, yield, log, [logFile](const std::string& line) {
            if (logFile) logFile->lineWritten(line, dbcopy::LineKind::Plain);
        }));
}

}  // namespace

// Binds each option to a field of arguments, which must outlive parsing because CLI11 writes into
// it.
void defineCopyCommand(CLI::App& app, CopyArguments& arguments) {
    auto* copy = app.add_subcommand(
        "copy", "kopiert alle Tabellen der Quelle in die gleichnamigen Tabellen des Ziels");
    copy->add_option("QUELLE", arguments.source, "Quelldatenbank (.vdb)")->required();
    copy->add_option("ZIEL", arguments.target,
                     "Zieldatenbank (.vdb); fehlt sie, wird sie aus der Quelle angelegt")
        ->required();
    copy->add_option("-u,--user", arguments.user, "Benutzername der Quelle")
        ->type_name("BENUTZER")
        ->capture_default_str();
    // The pointer is kept so that --password-file can exclude it.
    auto* password = copy->add_option("-p,--password", arguments.password,
                                      "Kennwort der Quelle; besser --password-file, die "
                                      "Umgebungsvariable VDB_PASSWORD oder die Abfrage")
                         ->type_name("KENNWORT");
    copy->add_option("--password-file", arguments.passwordFile,
                     "Datei, deren erste Zeile das Kennwort der Quelle ist (nur für den "
                     "Eigentümer lesbar)")
        ->type_name("DATEI")
        ->excludes(password);
    auto* targetUser =
        copy->add_option(
                "--target-user", arguments.targetUser,
                "eigener Benutzer des Ziels; ohne ihn gilt die Anmeldung der Quelle auch für das "
                "Ziel")
            ->type_name("BENUTZER");
    // needs ties the target password options to --target-user; without it the source login serves
    // both files.
    auto* targetPassword = copy->add_option("--target-password", arguments.targetPassword,
                                            "Kennwort des Ziels; sonst --target-password-file, "
                                            "VDB_TARGET_PASSWORD oder die Abfrage")
                               ->type_name("KENNWORT")
                               ->needs(targetUser);
    copy->add_option("--target-password-file", arguments.targetPasswordFile,
                     "Datei mit dem Kennwort des Ziels in der ersten Zeile")
        ->type_name("DATEI")
        ->needs(targetUser)
        ->excludes(targetPassword);
    copy->add_flag("--delete", arguments.deleteTarget,
                   "löscht zuerst alle Datensätze der Zieldatenbank (mit --table oder "
                   "--exclude-table nur die der ausgewählten Tabellen)");
    addTableOptions(*copy, arguments.tables);
    copy->add_option("--map", arguments.mapFile,
                     "Zuordnungsdatei: eine Regel je Zeile, „Kunden.Name1 = Kunden.Firma“ "
                     "kopiert ein Feld in ein anders benanntes, „Adressen = Kontakte“ eine "
                     "Tabelle in eine anders benannte; # beginnt eine Bemerkung")
        ->type_name("DATEI");
    copy->add_option("--rejects", arguments.rejectsFile,
                     "ein Datensatz, den das Ziel abweist (Wert zu lang, falscher Typ …), beendet "
                     "die Tabelle nicht, sondern kommt in die Datei DATEI.Tabelle.csv neben "
                     "DATEI.csv; sie enthält die Datensätze im Klartext und ist nur für den "
                     "Eigentümer lesbar")
        ->type_name("DATEI.csv");
    copy->add_flag("--quiet", arguments.quiet, "gibt nur Fehlerzeilen und die Übersicht aus");
    copy->add_option("--report", arguments.reportFile, "schreibt den Laufbericht (JSON)")
        ->type_name("DATEI.json");
    copy->add_option("--log", arguments.logFile, "schreibt das Protokoll in diese Datei")
        ->type_name("DATEI");
    copy->add_flag("--dry-run", arguments.dryRun,
                   "ändert nichts und sagt voraus, was die Kopie abweisen würde (wie vdb compare)");
    copy->add_flag("--verify", arguments.verify,
                   "vergleicht nach dem Lauf Quelle und Ziel Wert für Wert (Spalte Inhalt); eine "
                   "Abweichung ergibt Rückgabewert 3");
    // Resume takes its options from the cut-off run, so every option that would change them is
    // excluded; --verify, --quiet, --log, --report and the source login remain allowed.
    copy->add_flag("--resume", arguments.resume,
                   "setzt die abgebrochene Kopie fort, die das Ziel enthält: mit deren Optionen, "
                   "ab dem ersten Datensatz, der nicht im Ziel ist")
        ->excludes("--delete")
        ->excludes("--table")
        ->excludes("--exclude-table")
        ->excludes("--map")
        ->excludes("--rejects")
        ->excludes("--dry-run");
    // The footer text is assembled at definition time, with the names of the cancel requests
    // spliced in from kCancelRequestNames.
    copy->footer(
        "Ausgabe: jede Protokollzeile wie im Fenster, danach eine Übersicht je Tabelle. "
        "Fortschritt auf der Standardfehlerausgabe, nur wenn sie ein Terminal ist.\n" +
        std::string(kCancelRequestNames) +
        " bricht nach dem laufenden Datensatz ab; die Indizes werden trotzdem aufgebaut.\n"
        "Rückgabewerte: 0 alle Tabellen kopiert und geprüft; 3 Lauf beendet, aber eine Tabelle, "
        "ein Index oder eine Prüfung meldete einen Fehler oder ein Datensatz wurde abgewiesen "
        "(fehlende Tabellen im Ziel zählen nicht); 1 Lauf vorzeitig mit Fehler beendet; 4 "
        "abgebrochen; 2 falscher Aufruf, auch für "
        "einen Tabellennamen, den die Quelle nicht hat, und eine fehlerhafte Zuordnungsdatei (mit "
        "Datei, Zeile und Grund; dann wird nichts geändert).\n"
        "Fortsetzen: jeder Lauf hält im Ziel fest, woher er kopiert (Pfad und Stand der Quelle), "
        "mit "
        "welchem Benutzer und welchen Optionen und wie weit jede Tabelle kam. Nach Strg+C, vollem "
        "Datenträger, Stromausfall oder kill -9 setzt\n"
        "  vdb copy quelle.vdb ziel.vdb --resume\n"
        "die Kopie mit deren Optionen fort: fertige Tabellen stehen in der Übersicht als „bereits "
        "kopiert“, die abgebrochene geht nach den Datensätzen weiter, die das Ziel schon hat, eine "
        "fertige Leerung wird nicht wiederholt; die erste Zeile danach lautet „Die abgebrochene "
        "Kopie vom TT.MM.JJJJ HH:MM wird fortgesetzt.“ Gibt es nichts fortzusetzen (keine "
        "abgebrochene Kopie, eine andere oder seither geänderte Quelle, ein anderer Benutzer, "
        "eine Kopie mit --rejects), sagt eine Zeile warum, Rückgabewert 2, nichts wird geändert.\n"
        "Tabellen, die --table oder --exclude-table auslässt, schreiben keine Protokollzeile; die "
        "Übersicht nennt sie „nicht ausgewählt“.\n"
        "Kopie in eine neue, leere Vorlage, deren Feld Kunden.Name1 nun Firma und deren Tabelle "
        "Adressen nun Kontakte heißt:\n"
        "  umbenannt.txt:  # Vorlage 2027\n"
        "                  Kunden.Name1 = Kunden.Firma\n"
        "                  Adressen = Kontakte\n"
        "  vdb copy alt.vdb vorlage.vdb --map umbenannt.txt --dry-run\n"
        "  vdb copy alt.vdb vorlage.vdb --map umbenannt.txt --exclude-table Protokoll --verify \\\n"
        "           --rejects abgewiesen.csv\n"
        "Ein zugeordnetes Feld gilt als vorhanden (keine Zeile „übersprungen“); die Übersicht und "
        "der Bericht nennen jede angewandte Regel und jede ohne Treffer.\n"
        "Mit --rejects kommt ein Datensatz, den das Ziel abweist (etwa ein Name, der für das "
        "schmalere Feld Firma zu lang ist), nach abgewiesen.Kunden.csv: Spalten Tabelle, Nr. "
        "(Stelle in der Reihenfolge der Kopie), Fehler, Meldung, dann die Werte der Quelle unter "
        "den Feldnamen des Ziels. Die Datei enthält die Datensätze im Klartext und ist nur für den "
        "Eigentümer lesbar. Das Protokoll zeigt die ersten 10 abgewiesenen Datensätze einer "
        "Tabelle mit Fehlerzeilen, danach „N weitere abgewiesene Datensätze in DATEI“; die "
        "Übersicht hat die Spalte „Abgewiesen“, der Lauf gilt als teilweise (3), und --verify "
        "nennt sie abgewiesen statt abweichend. Berichtigt lädt sie\n"
        "  vdb import vorlage.vdb Kunden abgewiesen.Kunden.csv\n"
        "(die vier ersten Spalten werden dabei übergangen).");
}

// The normal entry point, using the server with the no-op keep-alive hook; the other overload
// accepts any server factory.
int copyCommand(const CLI::App& command, const CopyArguments& arguments, Console& console) {
    return copyCommand(command, arguments, console, createRunServer);
}

int copyCommand(const CLI::App& command, const CopyArguments& arguments, Console& console,
                const dbcopy::ServerFactory& createServer) {
    // Passwords are resolved before branching, so a dry run and a real run ask the same questions.
    CopyForm form = makeForm(command, arguments, console);
    // A dry run returns compareCommand's exit code and sets up nothing else.
    if (arguments.dryRun) return predictCopy(form, arguments, console);
    std::optional<dbcopy::CopyRecord> cutOff;
    // Throws UsageError when the target holds no run that can be continued, before any observer or
    // file is set up.
    if (arguments.resume) cutOff = cutOffRun(form, createServer);
    // A resumed run reuses the recorded tables and map, and chooseCopy is not called.
    const CopyChoice choice =
        cutOff ? CopyChoice{cutOff->tables, cutOff->map} : chooseCopy(form, arguments);
    std::unique_ptr<ProgressDisplay> progress;
    // The progress display is drawn only when standard error is a terminal and --quiet is off.
    if (console.errIsTerminal && !arguments.quiet) {
        progress = std::make_unique<ProgressDisplay>(console.err);
    }
    // The log view is handed a callback that clears the progress display, when there is one,
    // around writing a log line.
    StreamLogView everyLine(console.out, [&progress] {
        if (progress) progress->clear();
    });
    SilentLogView noLine;
    NoYield yield;
    FilesystemProbe files;
    // With --quiet the log writes nothing; fault lines then reach the output through the
    // faultLines observer instead.
    dbcopy::ProgressLog log(arguments.quiet ? static_cast<dbcopy::LogView&>(noLine) : everyLine,
                            yield);
    dbcopy::ImportRun run(form, log, yield, files, createServer);
    run.chooseTables(choice.tables);
    run.useMap(choice.map);
    if (cutOff) run.resumeNextRun(*std::move(cutOff));
    std::optional<RejectsFiles> rejects;
    // The rejects files live in an optional declared in this function, so they outlive RunImport,
    // and keepRejects receives a reference to them.
    if (!arguments.rejectsFile.empty()) run.keepRejects(rejects.emplace(arguments.rejectsFile));
    FaultLineStream faultLines(console.out);
    if (arguments.quiet) run.addObserver(faultLines);

    // The recorder always observes, because the summary, the report and the exit code are all
    // built from it.
    dbcopy::RunRecorder recorder;
    run.addObserver(recorder);
    std::optional<dbcopy::LogFile> logFile;
    // Errors from the log file are written to standard error with the "vdb: " prefix.
    if (!arguments.logFile.empty()) {
        logFile.emplace(arguments.logFile, [&console](const std::string& message) {
            console.err << "vdb: " << message << "\n";
        });
        run.addObserver(*logFile);
    }
    if (progress) run.addObserver(*progress);
    // SignalCancel is given the run's cancel flag and is also added as an observer.
    SignalCancel signals(run.cancelFlag());
    run.addObserver(signals);

    // Blocks until the run ends, whether it finishes, fails or is cancelled.
    run.RunImport();

    dbcopy::RunSummary summary = recorder.summary();
    if (!choice.map.empty()) summary.setMapRules(ruleTexts(choice.map));
    summary.rejectsKept = rejects.has_value();
    // The content check runs only for a run that finished, not for one that failed or was
    // cancelled.
    if (arguments.verify && summary.end == dbcopy::RunEnd::Finished) {
        verifyCopy(form, choice, log, logFile ? &*logFile : nullptr, summary);
    }
    // The progress display is cleared before the summary so the table is not drawn over it.
    if (progress) progress->clear();
    const std::vector<std::string> table = dbcopy::summaryTable(summary);
    console.out << "\n";
    for (const std::string& line : table) console.out << line << "\n";
    // Flushed before a report error can reach standard error.
    console.out.flush();
    if (logFile) logFile->writeSummary(table);
    // A report that cannot be written only produces a message; the exit code is not changed by it.
    if (!arguments.reportFile.empty() && !dbcopy::writeReport(arguments.reportFile, summary)) {
        console.err << "vdb: Der Bericht " << engine::quoted(arguments.reportFile)
                    << " kann nicht geschrieben werden.\n";
    }
    // The status is read after the map rules, the rejects flag and any content check have been
    // added to the summary.
    return exitCodeFor(summary.status());
}

}  // namespace vdb
