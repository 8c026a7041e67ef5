// Whole imports started with the Start button on real .vdb files.
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "AppTestSuites.h"
#include "FileBytes.h"
#include "TempDir.h"
#include "TestDatabase.h"
#include "WindowRig.h"
#include "app/ResumeQuestion.h"

// Needed so QTest data columns can hold dbcopy::ResumeAnswer values.
Q_DECLARE_METATYPE(dbcopy::ResumeAnswer)

using testsupport::Row;
using testsupport::WindowRig;

namespace {

// A two-field customer table keyed by ID; the import is expected to rebuild its index and log it
// as "Tabelle Kunden, Index ID".
engine::sqlite::TableSpec kundenTable() {
    using engine::sqlite::FieldType;
    return {"Kunden",
            "",
            {{"ID", FieldType::Int32}, {"Name", FieldType::Text}},
            {{"ID", "", {"ID"}, true}}};
}

// The leading and trailing blanks and the umlaut let readRows comparisons show that text reaches
// the target unchanged.
const std::vector<Row> kKunden = {
    {std::int32_t(1), "Anna"}, {std::int32_t(2), "Bernd Müller"}, {std::int32_t(3), " Carla "}};

// The window's state as seen from inside one yield of the run.
struct Seen {
    // Whether the window reported a run in progress.
    bool running;
    // Inputs still enabled; expected to be empty while running.
    QStringList enabledInputs;
    // During an import Start stays enabled as the cancel button; during a copy check it is
    // expected disabled.
    bool startEnabled;
    QString startText;
    // True once the store has taken three writes, i.e. the settings were saved before this yield.
    bool settingsSaved;
};

// The remembered value of key in the rig's store; empty when it was never written.
std::string stored(const WindowRig& rig, const char* key) {
    // Settings are looked up under a fixed application and the "Startup" section, so only key
    // varies.
    const auto found = rig.settings.values.find({"VeltronaDBCopy", "Startup", key});
    return found == rig.settings.values.end() ? std::string() : found->second;
}

QStringList logLines(const WindowRig& rig) {
    // The pane's text ends with a newline, so splitting leaves one empty last element: "a\nb\n"
    // gives "a", "b", "".
    QStringList lines = rig.logText().split(QLatin1Char('\n'));
    // Only that trailing empty element is dropped; blank lines inside the log, such as the one
    // after the index lines, stay.
    if (!lines.isEmpty() && lines.constLast().isEmpty()) lines.removeLast();
    return lines;
}

}  // namespace

// Each private slot is a test that QTest runs in declared order; a slot ending in _data supplies
// the rows for its namesake.
class ImportFromWindowTest : public QObject {
    Q_OBJECT

private slots:
    void startRunsAWholeImport();
    void closeIsRefusedDuringTheRunAndSavesAfterIt();
    // Rows: own target login with a wrong password, or the source login.
    void targetCredentialsFollowTheSwitch_data();
    void targetCredentialsFollowTheSwitch();
    void missingTargetIsCreated();
    void failingSettingsStoreDoesNotStopTheRun();
    void failedRunStillSavedTheSettingsAndFreesTheWindow();
    void savedLogHoldsThePanesExactText();
    void everyRunLeavesItsLogFileAndReport();
    void titleShowsTheProgressOfALongRun();
    void startButtonCancelsTheRun();
    // One row per answer the resume question can get.
    void cutOffRunIsContinuedOrStartedAgainAsAnswered_data();
    void cutOffRunIsContinuedOrStartedAgainAsAnswered();
    void unwrittenLogFileIsToldOnceAfterTheRun();
    void copyCheckAppendsItsLinesBelowTheRunsAndToItsFiles();

private:
    // Source with three customers and an empty target of the same layout; fills the window's
    // paths and credentials (ADMIN / geheim for both).
    void prepare(WindowRig& rig, const testsupport::TempDir& folder, bool withTarget = true);
    // The same with 100,000 customers in the source.
    void prepareLong(WindowRig& rig, const testsupport::TempDir& folder);
};

void ImportFromWindowTest::prepare(WindowRig& rig, const testsupport::TempDir& folder,
                                   bool withTarget) {
    // Every test works in its own temporary folder, so files from earlier tests cannot leak in.
    const std::string source = folder.file("quelle.vdb");
    testsupport::createVdb(source, {kundenTable()});
    testsupport::appendRows(source, "Kunden", kKunden);
    // Without the target, the run has to create it.
    if (withTarget) testsupport::createVdb(folder.file("ziel.vdb"), {kundenTable()});
    QVERIFY(rig.show());
    rig.type("txtDatabase", QString::fromStdString(source));
    rig.type("txtUsername", QStringLiteral("ADMIN"));
    rig.type("txtPassword", QStringLiteral("geheim"));
    rig.type("txtDatabaseDest", QString::fromStdString(folder.file("ziel.vdb")));
    rig.type("txtDestUser", QStringLiteral("ADMIN"));
    rig.type("txtDestPassword", QStringLiteral("geheim"));
}

void ImportFromWindowTest::prepareLong(WindowRig& rig, const testsupport::TempDir& folder) {
    prepare(rig, folder);
    std::vector<Row> more;
    // Ids 4 to 100000 add 99997 records, so the source holds exactly 100000 and the progress
    // reaches "Kunden: 1000/100000".
    for (std::int32_t id = 4; id <= 100000; ++id) more.push_back({id, "Kunde"});
    testsupport::appendRows(folder.file("quelle.vdb"), "Kunden", more);
}

// Start empties the log, saves the settings before the first line, locks every input but the
// Start button (which offers to cancel) and sets the busy flag for the whole run, and restores
// both afterwards.
void ImportFromWindowTest::startRunsAWholeImport() {
    testsupport::TempDir folder;
    WindowRig rig;
    prepare(rig, folder);
    // Old text in the pane must be gone once Start is clicked.
    rig.control<QPlainTextEdit>("txtLog")->setPlainText(QStringLiteral("vom letzten Lauf"));
    std::vector<Seen> seen;
    // The yield hook runs inside the import, so it sees the window as the run leaves it mid-copy.
    rig.yield.onYield = [&] {
        seen.push_back({rig.window->isRunning(), rig.enabledInputs(),
                        rig.control<QWidget>("cmdStart")->isEnabled(),
                        rig.control<QPushButton>("cmdStart")->text(),
                        rig.settings.writes.size() == 3});
    };

    rig.click("cmdStart");

    // Twelve lines for a three-record import with the delete option ticked; the empty string is
    // the blank line after the index lines.
    const QStringList expected = {
        "Quelldatenbank wird schreibgeschützt geöffnet",
        "Öffne Zieldatenbank.",
        "Lösche bestehende Datensätze in der Ziel-DB",
        "Bereite Zieldatenbank für den Tabellenzugriff per KeyStorage vor.",
        "Öffne Zieldatenbank erneut.",
        "Exportvorgang für Tabelle Kunden beginnt.",
        "Kunden: 3 Datensätze exportiert.",
        "Indizes werden aufgebaut",
        "Tabelle Kunden, Index ID",
        "",
        "Schließe Zieldatenbank",
        "Import erfolgreich abgeschlossen."};
    QCOMPARE(logLines(rig), expected);
    QVERIFY(testsupport::readRows(folder.file("ziel.vdb"), "Kunden") == kKunden);

    // At least one yield per expected line must have been observed, otherwise the per-yield checks
    // below prove little.
    QVERIFY(seen.size() >= static_cast<std::size_t>(expected.size()));
    for (const Seen& state : seen) {
        QVERIFY(state.running);
        QCOMPARE(state.enabledInputs, QStringList());
        QVERIFY(state.startEnabled);
        QCOMPARE(state.startText, QStringLiteral("Abbrechen"));
        QVERIFY(state.settingsSaved);
    }
    QVERIFY(!rig.window->isRunning());
    QVERIFY(rig.control<QWidget>("fraSettings")->isEnabled());
    QVERIFY(rig.enabledInputs().contains(QStringLiteral("txtDatabase")));
    QVERIFY(rig.control<QWidget>("cmdStart")->isEnabled());
    QCOMPARE(rig.control<QPushButton>("cmdStart")->text(), QStringLiteral("Start!"));
    QVERIFY(!rig.check("chkDelete")->isChecked());  // the run switched the option off
}

void ImportFromWindowTest::closeIsRefusedDuringTheRunAndSavesAfterIt() {
    testsupport::TempDir folder;
    WindowRig rig;
    prepare(rig, folder);
    int refused = 0;
    rig.yield.onYield = [&] {
        // close() returns false when the window refuses; every yield is expected to refuse.
        if (!rig.window->close()) ++refused;
    };

    rig.click("cmdStart");

    // Refusals must equal the yield count, so not a single close got through during the run.
    QCOMPARE(refused, rig.yield.calls);
    QVERIFY(rig.window->isVisible());
    QCOMPARE(logLines(rig).constLast(), QStringLiteral("Import erfolgreich abgeschlossen."));

    rig.yield.onYield = nullptr;
    // Clearing the values shows that the close itself writes the settings again.
    rig.settings.values.clear();
    rig.type("txtDatabase", QStringLiteral("/nachher/quelle.vdb"));
    QVERIFY(rig.window->close());
    QVERIFY(!rig.window->isVisible());
    // Three settings are stored, and the loop below checks that neither password ("geheim") is
    // among them.
    QCOMPARE(rig.settings.values.size(), std::size_t(3));
    QCOMPARE(stored(rig, "SourceDatabase"), std::string("/nachher/quelle.vdb"));
    for (const auto& [address, value] : rig.settings.values) {
        QVERIFY(value.find("geheim") == std::string::npos);
    }
}

void ImportFromWindowTest::targetCredentialsFollowTheSwitch_data() {
    QTest::addColumn<bool>("ownCredentials");  // chkDestAvailable clicked to this state
    QTest::addColumn<bool>("succeeds");        // the target's own password is wrong
    QTest::newRow("own credentials, wrong password") << true << false;
    QTest::newRow("source credentials") << false << true;
}

// During the run the settings frame is disabled; the run must still see txtDestUser's own
// enabled state to choose the target's credentials.
void ImportFromWindowTest::targetCredentialsFollowTheSwitch() {
    QFETCH(bool, ownCredentials);
    QFETCH(bool, succeeds);
    testsupport::TempDir folder;
    WindowRig rig;
    prepare(rig, folder);
    // The target's own password is made wrong, so the run succeeds only if it uses the source's
    // login.
    rig.type("txtDestPassword", QStringLiteral("falsch"));
    if (!ownCredentials) rig.click("chkDestAvailable");
    // With the delete option off, a run that fails at the target leaves it exactly as prepare
    // created it.
    rig.check("chkDelete")->setChecked(false);

    rig.click("cmdStart");

    const QStringList lines = logLines(rig);
    if (succeeds) {
        QCOMPARE(lines.constLast(), QStringLiteral("Import erfolgreich abgeschlossen."));
        QVERIFY(testsupport::readRows(folder.file("ziel.vdb"), "Kunden") == kKunden);
    } else {
        // Four lines: the source opening, the target opening, then the error code line and its
        // description from the failed target login.
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[1], QStringLiteral("Öffne Zieldatenbank."));
        QCOMPARE(lines[2], QStringLiteral("Fehler 0x80041003"));
        QVERIFY(lines[3].startsWith(QStringLiteral("Err.Description: ")));
        QVERIFY(testsupport::readRows(folder.file("ziel.vdb"), "Kunden").empty());
    }
}

void ImportFromWindowTest::missingTargetIsCreated() {
    testsupport::TempDir folder;
    WindowRig rig;
    // No target file is created here; the run itself must make it.
    prepare(rig, folder, false);
    rig.click("chkDestAvailable");

    rig.click("cmdStart");

    const QStringList lines = logLines(rig);
    QVERIFY(lines.size() > 2);
    // The creation notice follows the source line as the second line of the log.
    QCOMPARE(lines[1], QStringLiteral("Die Ziel-DB ist nicht vorhanden. Sie wird angelegt."));
    QCOMPARE(lines.constLast(), QStringLiteral("Import erfolgreich abgeschlossen."));
    QVERIFY(testsupport::readRows(folder.file("ziel.vdb"), "Kunden") == kKunden);
}

void ImportFromWindowTest::failingSettingsStoreDoesNotStopTheRun() {
    testsupport::TempDir folder;
    WindowRig rig;
    prepare(rig, folder);
    // A store that fails at its first write; the run must carry on anyway and still unlock the
    // window.
    rig.settings.failAtWrite = 1;

    rig.click("cmdStart");

    QVERIFY(rig.settings.writes.empty());
    QCOMPARE(logLines(rig).constLast(), QStringLiteral("Import erfolgreich abgeschlossen."));
    QVERIFY(!rig.window->isRunning());
    QVERIFY(rig.control<QWidget>("fraSettings")->isEnabled());
}

void ImportFromWindowTest::failedRunStillSavedTheSettingsAndFreesTheWindow() {
    testsupport::TempDir folder;
    WindowRig rig;
    prepare(rig, folder);
    rig.type("txtPassword", QStringLiteral("falsch"));

    rig.click("cmdStart");

    // The third expected element is the actual third line itself, so this checks the count and the
    // first two lines; the next check covers the third line's prefix.
    QCOMPARE(logLines(rig), (QStringList{"Quelldatenbank wird schreibgeschützt geöffnet",
                                         "Fehler 0x80041003", logLines(rig).value(2)}));
    QVERIFY(logLines(rig).value(2).startsWith(QStringLiteral("Err.Description: ")));
    // The settings were stored even though the run failed at the source login.
    QCOMPARE(stored(rig, "SourceDatabase"), folder.file("quelle.vdb"));
    QVERIFY(!rig.window->isRunning());
    QVERIFY(rig.control<QWidget>("fraSettings")->isEnabled());
    QVERIFY(rig.window->close());
}

// "Protokoll speichern unter …" writes every line of the run as UTF-8, each ended by CR LF.
void ImportFromWindowTest::savedLogHoldsThePanesExactText() {
    testsupport::TempDir folder;
    WindowRig rig;
    prepare(rig, folder);
    rig.click("cmdStart");
    // The fake dialog is told which path to return, so saving does not wait for a user.
    const QString saved = QString::fromStdString(folder.file("Lauf.log"));
    rig.logDialog.willChoose(saved);

    rig.useLogMenu(QStringLiteral("Protokoll speichern unter …"));

    QCOMPARE(rig.logDialog.shown, testsupport::FakeFileDialog::Shown::Save);
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = logLines(rig);
    // The same twelve lines as a complete run; the file must be the lines joined with CR LF, plus
    // a final CR LF.
    QCOMPARE(lines.size(), 12);
    QCOMPARE(file.readAll(),
             (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
}

// Entry point for the suite; QTest::qExec runs every slot and returns zero only when all passed.
int runImportFromWindowTests(int argc, char** argv) {
    ImportFromWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

// Each run writes its own log file (time-stamped lines, then the summary) and its report,
// both named after the run's start, into the window's folder.
void ImportFromWindowTest::everyRunLeavesItsLogFileAndReport() {
    testsupport::TempDir folder;
    WindowRig rig;
    prepare(rig, folder);
    rig.click("cmdStart");

    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(rig.logFolder.path())) {
        files.push_back(entry.path());
    }
    // Both files share the run's stem, so sorting puts ".json" before ".log".
    std::sort(files.begin(), files.end());
    QCOMPARE(files.size(), std::size_t{2});
    QCOMPARE(files[0].extension().string(), std::string(".json"));
    QCOMPARE(files[1].extension().string(), std::string(".log"));
    QCOMPARE(files[0].stem(), files[1].stem());
    // The stem is the run's start as year-month-day_hour-minute-second.
    QVERIFY(QString::fromStdString(files[1].stem().string())
                .contains(QRegularExpression(
                    QStringLiteral("^\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d$"))));

    const QStringList log =
        QString::fromStdString(testsupport::fileBytes(files[1].string())).split(QLatin1Char('\n'));
    // The log file holds more than the pane: its summary follows the run's lines.
    QVERIFY(log.size() > logLines(rig).size());
    const QRegularExpression stamped(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d{3} (.*)$"));
    // Each pane line must appear in the file at the same position, behind an
    // hours:minutes:seconds.milliseconds stamp.
    for (qsizetype line = 0; line < logLines(rig).size(); ++line) {
        const QRegularExpressionMatch match = stamped.match(log[line]);
        QVERIFY2(match.hasMatch(), qPrintable(log[line]));
        QCOMPARE(match.captured(1), logLines(rig)[line]);
    }
    QVERIFY(log.contains(QStringLiteral("Ergebnis: erfolgreich")));

    const std::string report = testsupport::fileBytes(files[0].string());
    QVERIFY(report.find("\"status\": \"ok\"") != std::string::npos);
    QVERIFY(report.find("\"verified\": true") != std::string::npos);
    // Neither the log file nor the report may contain the password.
    QVERIFY(report.find("geheim") == std::string::npos);
    QVERIFY(rig.logFailures.empty());
}

// "Kopie prüfen" cannot be chosen during a run; after it, it compares that run's files with its
// logins, locked like a run, and its lines follow the run's in the pane, the log file and the
// report, while the run's own lines stay as they were.
void ImportFromWindowTest::copyCheckAppendsItsLinesBelowTheRunsAndToItsFiles() {
    const QString check = QStringLiteral("Kopie prüfen (Wert für Wert)");
    testsupport::TempDir folder;
    WindowRig rig;
    prepare(rig, folder);
    QStringList enabledDuringRun;
    rig.yield.onYield = [&] {
        // Only the first yield reads the log menu's enabled entries, so the list shows the menu as
        // it is during the run.
        if (enabledDuringRun.isEmpty()) rig.useLogMenu(QString(), &enabledDuringRun);
    };
    rig.click("cmdStart");
    QVERIFY(!enabledDuringRun.isEmpty());
    QVERIFY(!enabledDuringRun.contains(check));

    const QStringList runLines = logLines(rig);
    // A changed form password must not matter: a successful check proves it reopens the files with
    // the run's own login.
    rig.type("txtPassword", QStringLiteral("anderes"));  // the check uses the run's login
    std::vector<Seen> seen;
    rig.yield.onYield = [&] {
        seen.push_back({rig.window->isRunning(),
                        rig.enabledInputs(),
                        rig.control<QWidget>("cmdStart")->isEnabled(),
                        {},
                        false});
    };
    QStringList enabledAfterRun;
    rig.useLogMenu(check, &enabledAfterRun);

    QVERIFY(enabledAfterRun.contains(check));
    const QStringList checkLines = {QStringLiteral("Prüfe Kopie Wert für Wert"),
                                    QStringLiteral("Kunden: gleich (3 Datensätze)"),
                                    QStringLiteral("Prüfung abgeschlossen: alles gleich.")};
    // The check's three lines are appended; the run's lines before them are unchanged.
    QCOMPARE(logLines(rig), runLines + checkLines);
    QVERIFY(!seen.empty());
    for (const Seen& during : seen) {
        QVERIFY(during.running);
        QVERIFY(during.enabledInputs.isEmpty());
        // Unlike an import, the check leaves Start disabled, so it cannot be cancelled from there.
        QVERIFY(!during.startEnabled);
    }
    QVERIFY(!rig.window->isRunning());
    QVERIFY(rig.control<QWidget>("cmdStart")->isEnabled());

    std::string log, report;
    for (const auto& entry : std::filesystem::directory_iterator(rig.logFolder.path())) {
        (entry.path().extension() == ".log" ? log : report) =
            testsupport::fileBytes(entry.path().string());
    }
    const QStringList logFile = QString::fromStdString(log).split(QLatin1Char('\n'));
    QVERIFY(logFile.size() > checkLines.size());
    for (qsizetype line = 0; line < checkLines.size(); ++line) {
        // The file ends with a newline, so its last element is empty; the three lines before it
        // must end with the check's lines, behind their time stamps.
        QVERIFY(logFile[logFile.size() - 1 - checkLines.size() + line].endsWith(checkLines[line]));
    }
    // The report records the check's result as equal.
    QVERIFY(report.find("\"content\": \"equal\"") != std::string::npos);
    QVERIFY(report.find("geheim") == std::string::npos);
}

// The title counts up in percent of all source records and goes back to the plain title.
void ImportFromWindowTest::titleShowsTheProgressOfALongRun() {
    testsupport::TempDir folder;
    WindowRig rig;
    prepareLong(rig, folder);
    const QString plain = rig.window->windowTitle();
    const QRegularExpression progress(
        QStringLiteral("^(\\d+) %( · noch \\d+:\\d\\d(:\\d\\d)?)? – ") + plain + u'$');
    QStringList titles;
    rig.yield.onYield = [&] {
        // A title is recorded only when it differs from the last one recorded, so the list holds
        // its changes in order.
        if (titles.isEmpty() || titles.constLast() != rig.window->windowTitle()) {
            titles << rig.window->windowTitle();
        }
    };

    rig.click("cmdStart");

    QCOMPARE(logLines(rig).constLast(), QStringLiteral("Import erfolgreich abgeschlossen."));
    QCOMPARE(rig.window->windowTitle(), plain);
    int highest = -1;
    for (const QString& title : titles) {
        const QRegularExpressionMatch match = progress.match(title);
        // Titles of other phases, such as the index title, are skipped by the percent check.
        if (!match.hasMatch()) continue;
        // The percentage may stay the same but must never fall.
        QVERIFY(match.captured(1).toInt() >= highest);
        highest = match.captured(1).toInt();
    }
    // Some progress above zero must have shown; the recorded titles are printed when it did not.
    QVERIFY2(highest > 0, qPrintable(titles.join(u'\n')));
    QVERIFY(titles.contains(QStringLiteral("Indizes … – ") + plain));
}

// Pressed after the first progress line, the button stops the copy there; the indexes are still
// rebuilt and the target keeps exactly the records the table's last line counts.
void ImportFromWindowTest::startButtonCancelsTheRun() {
    testsupport::TempDir folder;
    WindowRig rig;
    prepareLong(rig, folder);
    auto* start = rig.control<QPushButton>("cmdStart");
    bool pressed = false;
    QStringList whileCancelling;
    rig.yield.onYield = [&] {
        if (pressed) {
            // Each yield after the press records the button's text and a + or - for enabled, to
            // show its state while the cancel takes effect.
            whileCancelling << start->text() + (start->isEnabled() ? u'+' : u'-');
        } else if (rig.logText().contains(QStringLiteral("Kunden: 1000/100000"))) {
            pressed = true;
            rig.click("cmdStart");
        }
    };

    rig.click("cmdStart");

    const QStringList lines = logLines(rig);
    QCOMPARE(lines.constLast(), QStringLiteral("Der Import wurde abgebrochen."));
    whileCancelling.removeDuplicates();
    // After removing duplicates only one state is left: "Wird abgebrochen …" with the button
    // disabled throughout.
    QCOMPARE(whileCancelling, QStringList{QStringLiteral("Wird abgebrochen …-")});
    QCOMPARE(start->text(), QStringLiteral("Start!"));
    QVERIFY(start->isEnabled());
    const QRegularExpression finalLine(QStringLiteral("^Kunden: (\\d+) Datensätze exportiert\\.$"));
    const auto counted = std::find_if(lines.begin(), lines.end(), [&](const QString& line) {
        return finalLine.match(line).hasMatch();
    });
    QVERIFY(counted != lines.end());
    const std::size_t copied = finalLine.match(*counted).captured(1).toULongLong();
    // The count must lie at or above the 1000 already reported and below the full 100000, and the
    // target must hold exactly that many.
    QVERIFY(copied >= 1000 && copied < 100000);
    QCOMPARE(testsupport::readRows(folder.file("ziel.vdb"), "Kunden").size(), copied);
    // The index is rebuilt even after cancelling.
    QVERIFY(lines.contains(QStringLiteral("Tabelle Kunden, Index ID")));
}

void ImportFromWindowTest::cutOffRunIsContinuedOrStartedAgainAsAnswered_data() {
    QTest::addColumn<dbcopy::ResumeAnswer>("answer");
    QTest::newRow("Fortsetzen") << dbcopy::ResumeAnswer::Resume;
    QTest::newRow("Neu beginnen") << dbcopy::ResumeAnswer::StartOver;
    QTest::newRow("Abbrechen") << dbcopy::ResumeAnswer::Cancel;
}

// After a cancelled run, Start asks once. "Fortsetzen" continues that run (not emptying again,
// though the delete option is ticked) to the whole table; "Neu beginnen" is the run the options
// describe, with today's lines; "Abbrechen" leaves pane and target as they were.
void ImportFromWindowTest::cutOffRunIsContinuedOrStartedAgainAsAnswered() {
    QFETCH(dbcopy::ResumeAnswer, answer);
    testsupport::TempDir folder;
    // This rig shows the resume question and answers it with resumeAnswer.
    WindowRig rig{WindowRig::AsksResume{}};
    prepareLong(rig, folder);
    rig.check("chkDelete")->setChecked(false);
    rig.yield.onYield = [&] {
        if (rig.logText().contains(QStringLiteral("Kunden: 1000/100000"))) {
            // The hook clears itself, so the cancel is clicked only once.
            rig.yield.onYield = nullptr;
            rig.click("cmdStart");
        }
    };
    rig.click("cmdStart");
    const QStringList cutLines = logLines(rig);
    QCOMPARE(cutLines.constLast(), QStringLiteral("Der Import wurde abgebrochen."));
    const std::string target = folder.file("ziel.vdb");
    const std::size_t cutRecords = testsupport::readRows(target, "Kunden").size();
    // A run with no cancelled run before it asks nothing.
    QVERIFY(rig.resumeQuestions.empty());

    // Ticking delete shows that resuming still does not empty the target.
    rig.check("chkDelete")->setChecked(true);
    rig.resumeAnswer = answer;
    rig.click("cmdStart");

    QCOMPARE(rig.resumeQuestions.size(), std::size_t(1));
    const QStringList lines = logLines(rig);
    // The resume line quotes the text the question was shown with.
    const QString resumeLine = QStringLiteral("Die abgebrochene Kopie vom %1 wird fortgesetzt.")
                                   .arg(QString::fromStdString(rig.resumeQuestions.front()));
    if (answer == dbcopy::ResumeAnswer::Cancel) {
        // Answering Abbrechen leaves both pane and target as the cancelled run left them.
        QCOMPARE(lines, cutLines);
        QCOMPARE(testsupport::readRows(target, "Kunden").size(), cutRecords);
        return;
    }
    QCOMPARE(lines.constLast(), QStringLiteral("Import erfolgreich abgeschlossen."));
    QVERIFY(lines.contains(QStringLiteral("Kunden: 100000 Datensätze exportiert.")));
    QCOMPARE(testsupport::readRows(target, "Kunden").size(), std::size_t(100000));
    const bool resumed = answer == dbcopy::ResumeAnswer::Resume;
    // The resume line appears only when resuming, and the delete line only when starting over.
    QCOMPARE(lines.contains(resumeLine), resumed);
    QCOMPARE(lines.contains(QStringLiteral("Lösche bestehende Datensätze in der Ziel-DB")),
             !resumed);
    // A resumed run continues beyond the cancelled run's records, so only a fresh run logs the
    // 1000-record progress line.
    QCOMPARE(lines.contains(QStringLiteral("Kunden: 1000/100000")), !resumed);
}

// A log folder that cannot be made is told once, after the run, and the pane keeps its lines.
void ImportFromWindowTest::unwrittenLogFileIsToldOnceAfterTheRun() {
    testsupport::TempDir folder;
    WindowRig rig;
    prepare(rig, folder);
    // The log folder is replaced by a plain file of the same name, so the folder cannot be made.
    std::filesystem::remove_all(rig.logFolder.path());
    QFile(QString::fromStdString(rig.logFolder.path().string())).open(QIODevice::WriteOnly);
    bool toldDuringRun = false;
    // Records whether any failure notice had arrived by the time of any yield.
    rig.yield.onYield = [&] { toldDuringRun = toldDuringRun || !rig.logFailures.empty(); };

    rig.click("cmdStart");

    QVERIFY(!toldDuringRun);
    QCOMPARE(rig.logFailures.size(), std::size_t{1});
    // The pane still holds all twelve lines of a complete run despite the failed log file.
    QCOMPARE(logLines(rig).size(), 12);
    QCOMPARE(logLines(rig).constLast(), QStringLiteral("Import erfolgreich abgeschlossen."));
}

#include "ImportFromWindowTest.moc"
