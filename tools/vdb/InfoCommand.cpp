/*
 * Reports on one database file without changing it. The file's encryption is read first, and then
 * the file is opened for inspection. When it cannot be read without its unfinished writes, the
 * output stops after the encryption and mid-write lines. Otherwise the schema is read once and
 * walked table by table, with each record count taken from the live Tables collection. The helpers
 * above write each part, and the exit code is Partial when the file was left mid-write or any
 * index is pending.
 */
#include "vdb/InfoCommand.h"

#include "copy/CopyRecord.h"
#include "engine/DbServer.h"
#include "engine/Error.h"
#include "engine/Table.h"
#include "engine/Tables.h"
#include "engine/sqlite/SqliteEngine.h"
#include "vdb/CommandLine.h"
#include "vdb/SchemaFile.h"

namespace vdb {

namespace {

using engine::sqlite::FieldSpec;
using engine::sqlite::IndexSpec;
using engine::sqlite::TableSpec;

// When the display name is empty the plain name is quoted instead, so that name then appears twice
// on the line.
std::string displayName(const std::string& displayName, const std::string& name) {
    return engine::quoted(displayName.empty() ? name : displayName);
}

void writeField(const FieldSpec& field, std::ostream& out) {
    out << "    " << field.name << ": " << typeName(field.type);
    // Only Text fields carry a size; other types are printed without one.
    if (field.type == engine::sqlite::FieldType::Text) out << "(" << field.size << ")";
    out << "\n";
}

void writeIndex(const IndexSpec& index, std::ostream& out) {
    out << "    " << index.name << " " << displayName(index.displayName, index.name) << ": ";
    for (std::size_t i = 0; i < index.fields.size(); ++i) {
        out << (i > 0 ? ", " : "") << index.fields[i];
    }
    out << (index.unique ? " (eindeutig)" : "");
    // The pending note follows either the unique marker or the last field, e.g. "A, B, ausgesetzt
    // – Neuaufbau nötig".
    out << (index.pending ? ", ausgesetzt – Neuaufbau nötig" : "") << "\n";
}

// records comes from the caller because TableSpec carries no count.
void writeTable(const TableSpec& table, std::int32_t records, std::ostream& out) {
    out << "Tabelle " << table.name << " " << displayName(table.displayName, table.name) << ", "
        << records << " Datensätze\n";
    out << "  Felder:\n";
    for (const FieldSpec& field : table.fields) writeField(field, out);
    if (table.indexes.empty()) {
        out << "  Indizes: keine\n";
        return;
    }
    out << "  Indizes:\n";
    for (const IndexSpec& index : table.indexes) writeIndex(index, out);
}

void writeEncryption(const engine::sqlite::Encryption& encryption, std::ostream& out) {
    if (encryption.encrypted) {
        // users == 1 chooses the singular verb; every other count, including 0, takes the plural.
        out << "Verschlüsselt: ja, " << encryption.users
            << (encryption.users == 1 ? " Benutzer kann" : " Benutzer können")
            << " die Datei öffnen\n";
    } else {
        out << "Verschlüsselt: nein, jedes SQLite-Werkzeug liest die Datensätze ohne Anmeldung\n";
    }
}

void writeLeftMidWrite(bool readable, std::ostream& out) {
    out << "Zustand: beim letzten Schreiben nicht sauber geschlossen; "
        << (readable ? "gezeigt wird der Stand ohne die nicht abgeschlossenen Änderungen."
                     : "ohne die nicht abgeschlossenen Änderungen ist der Inhalt nicht lesbar.")
        << " „vdb repair DATEI“ stellt die Datei wieder her.\n";
}

// A copy into the file that was cut off, with how many of its tables it finished.
void writeCutOffCopy(engine::Database& database, std::ostream& out) {
    const auto run = dbcopy::CopyRecord::fromText(database.CopyRecord());
    // No copy record, or a finished one, prints nothing.
    if (!run || run->finished) return;
    out << "Unvollständige Kopie von " << engine::quoted(run->source) << " vom " << run->startText()
        << ": " << run->finishedTables() << " von " << run->chosenTables
        << " Tabellen; „vdb copy QUELLE ZIEL --resume“ setzt sie fort.\n";
}

// True as soon as any index of any table is pending.
bool anySuspended(const engine::sqlite::Schema& schema) {
    for (const TableSpec& table : schema.tables) {
        for (const IndexSpec& index : table.indexes) {
            if (index.pending) return true;
        }
    }
    return false;
}

}  // namespace

int infoCommand(const std::string& file, const Login& login, std::ostream& out) {
    // Read before opening, so the encryption line still appears when the file cannot be read.
    const engine::sqlite::Encryption encryption = engine::sqlite::encryptionOf(file);
    const engine::sqlite::OpenedFile inspected =
        engine::sqlite::openForInspection(file, login.user, login.password);
    out << "Datenbank " << engine::quoted(file) << "\n";
    writeEncryption(encryption, out);
    // A null database means the file is unreadable without its unfinished writes; the output stops
    // and the file is reported as needing mending.
    if (!inspected.database) {
        writeLeftMidWrite(false, out);
        return exit_code::Partial;
    }
    engine::Database& database = *inspected.database;
    const engine::sqlite::Schema schema = engine::sqlite::readSchema(database);
    if (inspected.leftMidWrite) writeLeftMidWrite(true, out);
    out << "Benutzer:";
    for (std::size_t i = 0; i < schema.users.size(); ++i) {
        // The first name is preceded by a space and each later one by a comma.
        out << (i > 0 ? ", " : " ") << schema.users[i].name;
    }
    out << "\n";
    writeCutOffCopy(database, out);
    auto tables = database.Tables();
    for (const TableSpec& table : schema.tables) {
        // Each count comes from looking up the schema's table name in the open database's Tables
        // collection.
        writeTable(table, tables->Item(engine::Variant(table.name))->RecordCount(), out);
    }
    const bool needsMending = inspected.leftMidWrite || anySuspended(schema);
    return needsMending ? exit_code::Partial : exit_code::Success;
}

}  // namespace vdb
