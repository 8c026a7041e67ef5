/*
 * Builds the German user-facing text for each engine error, one function per situation. File,
 * table, field, index and user names go through quoted, while other details are inserted as given.
 * Several functions give a shorter sentence when the path is empty, for errors raised where no
 * file name is known. The functions only assemble strings; the callers decide which message an
 * error carries.
 */
#include "engine/sqlite/text/Messages.h"

namespace engine::sqlite::messages {

std::string fileNotFound(const std::string& path) {
    return "Die Datei " + quoted(path) + " wurde nicht gefunden.";
}

std::string notADatabase(const std::string& path) {
    // An empty path yields a sentence about the database file in general instead of a named file;
    // fileLocked and fileTampered follow the same rule.
    if (path.empty()) return "Die Datenbankdatei ist beschädigt oder keine Veltrona-Datenbank.";
    return "Die Datei " + quoted(path) + " ist keine Veltrona-Datenbank oder ist beschädigt.";
}

std::string accessDenied() {
    // Says only that the user name or the password is wrong, without naming either.
    return "Benutzername oder Kennwort ist falsch.";
}

std::string fileLocked(const std::string& path) {
    if (path.empty()) return "Die Datenbank wird gerade von einem anderen Prozess gesperrt.";
    return "Die Datei " + quoted(path) + " wird gerade von einem anderen Prozess gesperrt.";
}

std::string fileTampered(const std::string& path) {
    if (path.empty()) return "Die Datenbankdatei wurde verändert oder ist beschädigt.";
    return "Die Datei " + quoted(path) + " wurde verändert oder ist beschädigt.";
}

std::string alreadyEncrypted(const std::string& path) {
    return "Die Datei " + quoted(path) + " ist bereits verschlüsselt.";
}

std::string notEncrypted(const std::string& path) {
    return "Die Datei " + quoted(path) + " ist nicht verschlüsselt.";
}

std::string noSuchUser(std::string_view user) {
    // The user name is quoted, unlike the list in usersLeftWithoutAccess, which is inserted as the
    // caller joined it.
    return "Die Datei kennt keinen Benutzer " + quoted(user) + ".";
}

std::string wrongPasswordOf(std::string_view user) {
    return "Das Kennwort für den Benutzer " + quoted(user) + " ist falsch.";
}

std::string usersLeftWithoutAccess(std::string_view users) {
    return "Ohne Kennwort verlören diese Benutzer den Zugang: " + std::string(users) + ".";
}

std::string changedMeanwhile(const std::string& path) {
    // Says the file was changed during the conversion and is left as it was.
    return "Die Datei " + quoted(path) +
           " wurde während der Umwandlung geändert; sie bleibt, wie sie war.";
}

std::string copyDiffers(std::string_view detail) {
    // detail goes into parentheses, and the sentence then says the old file stays as it was.
    return "Die neue Datei stimmt nicht mit der alten überein (" + std::string(detail) +
           "); die alte bleibt, wie sie war.";
}

std::string needsRecovery(const std::string& path) {
    // Says the file was not closed cleanly during its last write and must be recovered, and names
    // the repair command to run.
    return "Die Datei " + quoted(path) +
           " wurde beim letzten Schreiben nicht sauber geschlossen und muss wiederhergestellt "
           "werden. Reparieren Sie sie mit „vdb repair DATEI“.";
}

std::string fileExists(const std::string& path) {
    return "Die Datei " + quoted(path) + " ist bereits vorhanden.";
}

std::string readOnly() {
    return "Die Datenbank ist schreibgeschützt geöffnet; Änderungen sind nicht möglich.";
}

std::string cannotCreate(const std::string& path, std::string_view reason) {
    // reason is appended unquoted after a colon, like the details of ioError, invalidSchema and
    // duplicateValue.
    return "Die Datei " + quoted(path) + " konnte nicht angelegt werden: " + std::string(reason);
}

std::string ioError(std::string_view detail) {
    return "Lese- oder Schreibfehler in der Datenbank: " + std::string(detail);
}

std::string diskFull() {
    return "Der Datenträger ist voll; die Daten konnten nicht geschrieben werden.";
}

std::string noSuchTable(std::string_view name) {
    return "Die Tabelle " + quoted(name) + " ist nicht vorhanden.";
}

std::string noSuchField(std::string_view table, std::string_view field) {
    return "Das Feld " + quoted(field) + " ist in der Tabelle " + quoted(table) +
           " nicht vorhanden.";
}

std::string noSuchIndex(std::string_view table, std::string_view key) {
    return "Der Index " + quoted(key) + " ist in der Tabelle " + quoted(table) +
           " nicht vorhanden.";
}

std::string databaseClosed() {
    // Statement's constructor throws this when its Connection has no handle left.
    return "Die Datenbank ist bereits geschlossen; ihre Objekte sind nicht mehr verwendbar.";
}

std::string engineBusy() {
    // The refusal KeepAlive::requireIdle throws while the caller's hook runs.
    return "Die Datenbank-Engine arbeitet noch an einem anderen Aufruf und nimmt währenddessen "
           "keinen weiteren an.";
}

std::string foreignDatabase() {
    return "Die Datenbank stammt nicht aus dieser Engine.";
}

std::string createArguments() {
    // States what CreateDatabase accepts: version 1 and an integer option.
    return "CreateDatabase erwartet die Version 1 und eine ganzzahlige Option.";
}

std::string invalidSchema(std::string_view problem) {
    return "Ungültiges Datenbankschema: " + std::string(problem);
}

std::string transactionOpen() {
    return "Es ist bereits eine Transaktion offen.";
}

std::string invalidTableNumber(std::int32_t position) {
    // std::to_string prints the position in decimal, so 7 gives "Die Tabellennummer 7 ist
    // ungültig."; field and index numbers follow the same form.
    return "Die Tabellennummer " + std::to_string(position) + " ist ungültig.";
}

std::string invalidFieldNumber(std::int32_t position) {
    return "Die Feldnummer " + std::to_string(position) + " ist ungültig.";
}

std::string invalidIndexNumber(std::int32_t position) {
    return "Die Indexnummer " + std::to_string(position) + " ist ungültig.";
}

std::string indexKeyType() {
    return "Ein Index wird über seinen Namen oder seine Nummer gewählt.";
}

std::string noNewRecord() {
    return "Es wurde kein neuer Datensatz mit AddNew begonnen.";
}

std::string cursorForwardOnly() {
    return "Der Datensatzzeiger kann nur vorwärts bewegt werden.";
}

std::string endOfTable() {
    return "Das Tabellenende ist bereits erreicht.";
}

std::string noCurrentRecord() {
    return "Kein aktueller Datensatz.";
}

std::string valueRefused(std::string_view value, std::string_view field, std::string_view why) {
    // value is inserted unquoted, so the caller supplies its rendering; why follows after a colon.
    return "Der Wert " + std::string(value) + " passt nicht in das Feld " + quoted(field) + ": " +
           std::string(why);
}

std::string duplicateValue(std::string_view detail) {
    return "Ein eindeutiger Index würde einen Wert doppelt enthalten: " + std::string(detail);
}

std::string recordKeyExists(std::string_view table, std::string_view index) {
    // Names the unique index when it is known; the overload below says only that some unique index
    // of the table already holds the key.
    return "Der Datensatz wurde nicht gespeichert: der eindeutige Index " + quoted(index) +
           " der Tabelle " + quoted(table) + " enthält diesen Schlüssel bereits.";
}

std::string recordKeyExists(std::string_view table) {
    return "Der Datensatz wurde nicht gespeichert: ein eindeutiger Index der Tabelle " +
           quoted(table) + " enthält diesen Schlüssel bereits.";
}

std::string rebuildDuplicates(std::string_view table, std::string_view index,
                              std::string_view keys) {
    // keys is inserted as given, and the message adds that the index stays suspended until a
    // rebuild succeeds.
    return "Der eindeutige Index " + quoted(index) + " der Tabelle " + quoted(table) +
           " kann nicht aufgebaut werden, weil Schlüssel mehrfach vorkommen: " + std::string(keys) +
           ". Der Index bleibt bis zu einem erfolgreichen Neuaufbau ausgesetzt.";
}

}  // namespace engine::sqlite::messages
