/*
 * Opens the database and table, reads the whole CSV into memory and feeds each record to a
 * TableFiller inside one transaction, so a throw from the reader, the header or any record leaves
 * the transaction without committing. TableFiller takes the first record it receives as the header
 * and resolves each name to a field of the table, skipping the leading rejects columns when they
 * are present. Each later record becomes one AddNew, a SetValue per column and an Update. Refused
 * records go to a RejectsCsv that is opened lazily, and the counts are read after the transaction
 * to report and return.
 */
#include "vdb/ImportCommand.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "copy/RecordRefusal.h"
#include "engine/Error.h"
#include "engine/ErrorCodes.h"
#include "engine/Field.h"
#include "engine/Fields.h"
#include "engine/Table.h"
#include "engine/Tables.h"
#include "engine/Utf8Path.h"
#include "engine/sqlite/SqliteEngine.h"
#include "vdb/CommandError.h"
#include "vdb/CsvReader.h"
#include "vdb/RejectsCsv.h"

namespace vdb {

namespace {

std::string readFile(const std::string& path) {
    // Binary mode hands the bytes to CsvReader exactly as stored, with no newline translation; a
    // file that cannot be opened becomes a CommandError rather than an empty text.
    std::ifstream in(engine::pathFromUtf8(path), std::ios::binary);
    if (!in) throw CommandError("Die CSV-Datei " + engine::quoted(path) + " ist nicht lesbar.");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string lineText(std::int64_t line) {
    return "Zeile " + std::to_string(line);
}

// One CSV column: the field it fills, and that field's name as the table spells it.
struct Column {
    std::shared_ptr<engine::Field> field;
    std::string name;
};

// Matches only when the header begins with every rejects column in order; a shorter header cannot
// match, and an absent cell never equals a present string.
bool isRejectsHeader(const CsvReader::Record& header) {
    if (header.size() < kRejectsColumns.size()) return false;
    for (std::size_t i = 0; i < kRejectsColumns.size(); ++i) {
        if (header[i] != std::optional<std::string>(kRejectsColumns[i])) return false;
    }
    return true;
}

// Appends the records of one CSV file to one table; the caller provides the transaction. With
// a rejects path, records the table refuses go there instead.
class TableFiller {
public:
    TableFiller(engine::Table& table, std::string rejectsPath)
        : m_table(table), m_rejectsPath(std::move(rejectsPath)) {}

    void operator()(std::int64_t line, const CsvReader::Record& record) {
        // An empty m_columns is the only sign that no header has been read yet.
        if (m_columns.empty()) {
            readHeader(line, record);
        } else {
            append(line, record);
        }
    }

    bool hasHeader() const { return !m_columns.empty(); }
    std::int64_t count() const { return m_count; }
    std::int64_t refused() const { return m_refused; }

private:
    void readHeader(std::int64_t line, const CsvReader::Record& header) {
        // Must be set before any record is appended, because append() and reject() offset every
        // cell index by m_skipped.
        m_skipped = isRejectsHeader(header) ? kRejectsColumns.size() : 0;
        for (std::size_t i = m_skipped; i < header.size(); ++i) {
            // An absent header cell is looked up as an empty name.
            Column next = column(line, header[i].value_or(""));
            // Names are compared in the table's spelling, so two header cells that resolve to the
            // same field, such as "Name" and "NAME", count as doubled.
            if (std::any_of(m_columns.begin(), m_columns.end(),
                            [&](const Column& c) { return c.name == next.name; })) {
                throw CommandError(lineText(line) + ": das Feld " + engine::quoted(next.name) +
                                   " steht zweimal in der Kopfzeile.");
            }
            m_columns.push_back(std::move(next));
        }
    }

    Column column(std::int64_t line, const std::string& name) {
        try {
            auto field = m_table.Fields()->Item(engine::Variant(name));
            return {field, field->Name()};
        } catch (const engine::Error& error) {
            // Only a missing field becomes the line-numbered message; any other engine error
            // propagates unchanged.
            if (error.code() != engine::codes::NoSuchField) throw;
            throw CommandError(lineText(line) + ": die Tabelle " + engine::quoted(m_table.Name()) +
                               " hat kein Feld " + engine::quoted(name) + ".");
        }
    }

    void append(std::int64_t line, const CsvReader::Record& record) {
        // With no rejects columns and three fields, a record of two or four cells fails here,
        // before anything is added.
        const std::size_t cells = m_skipped + m_columns.size();
        if (record.size() != cells) {
            throw CommandError(lineText(line) + ": " + std::to_string(record.size()) +
                               " Zellen statt " + std::to_string(cells) + ".");
        }
        // AddNew must come before the SetValue calls; column records how far they got, so place()
        // can name the field that failed.
        m_table.AddNew(m_table.NewRecordBuffer(0));
        std::size_t column = 0;
        try {
            for (; column < m_columns.size(); ++column) {
                m_columns[column].field->SetValue(value(record[m_skipped + column]));
            }
            m_table.Update(engine::Table::kCursorFlags);
        } catch (const engine::Error& error) {
            // Without a rejects path, or for an error that refusesRecord does not accept, the
            // throw leaves the transaction and the whole import fails.
            if (m_rejectsPath.empty() || !dbcopy::refusesRecord(error.code())) {
                throw CommandError(place(line, column) + ": " + errorText(error));
            }
            reject(line, record, error);
            return;
        }
        ++m_count;
    }

    // The line, and the field of column unless it lies past the last one (the record's Update).
    std::string place(std::int64_t line, std::size_t column) const {
        // The loop ends with column equal to the number of columns, so a failure at that index
        // came from Update rather than from a field.
        if (column == m_columns.size()) return lineText(line);
        return lineText(line) + ", Feld " + engine::quoted(m_columns[column].name);
    }

    void reject(std::int64_t line, const CsvReader::Record& record, const engine::Error& error) {
        // The rejects file is constructed only at the first refusal, with the header names in the
        // table's spelling, so an import without refusals never constructs it.
        if (!m_rejects) {
            std::vector<std::string> names;
            for (const Column& c : m_columns) names.push_back(c.name);
            m_rejects.emplace(m_rejectsPath, m_table.Name(), names);
        }
        std::vector<engine::Variant> values;
        // Cells are taken from m_skipped on, so a rejects file that is imported again drops its
        // old leading columns and gets a fresh line number and error.
        for (std::size_t i = m_skipped; i < record.size(); ++i) values.push_back(value(record[i]));
        m_rejects->write({line, error.code(), error.description(), std::move(values)});
        ++m_refused;
    }

    // No value for an empty unquoted cell, the text otherwise.
    static engine::Variant value(const CsvReader::Cell& cell) {
        // An absent cell becomes an empty Variant; a present cell, even one that is empty, becomes
        // text.
        return cell ? engine::Variant(*cell) : engine::Variant();
    }

    engine::Table& m_table;
    std::vector<Column> m_columns;        // in CSV order; empty until the header has been read
    std::size_t m_skipped = 0;            // leading columns of a file of refused records
    std::int64_t m_count = 0;             // records stored so far
    std::string m_rejectsPath;            // empty: a refused record fails the import
    std::optional<RejectsCsv> m_rejects;  // made at the first refused record
    std::int64_t m_refused = 0;
};

}  // namespace

std::int64_t importCommand(const std::string& file, const std::string& table,
                           const std::string& csvFile, const std::string& rejectsFile,
                           const Login& login, std::ostream& out) {
    // The table is looked up before the CSV is read, so a missing table throws engine::Error
    // without touching the CSV file.
    auto database = openDatabase(file, login, 0);
    auto pTable = database->Tables()->Item(engine::Variant(table));
    const std::string text = readFile(csvFile);
    // The filler lives outside the transaction so that its counts can still be read after it ends.
    TableFiller filler(*pTable, rejectsFile);
    engine::sqlite::inTransaction(*database, [&] {
        // std::ref makes CsvReader call this filler rather than a copy, so the header and the
        // counts persist between records.
        CsvReader::read(text, std::ref(filler));
        // An empty CSV never reaches operator(), and throwing inside the lambda keeps the failure
        // within the transaction.
        if (!filler.hasHeader()) {
            throw CommandError("Die CSV-Datei " + engine::quoted(csvFile) +
                               " hat keine Kopfzeile.");
        }
    });
    out << filler.count() << " Datensätze in Tabelle " << engine::quoted(pTable->Name())
        << " importiert.\n";
    if (filler.refused() > 0) {
        out << filler.refused() << " abgewiesene Datensätze in " << rejectsFile << "\n";
    }
    return filler.refused();
}

}  // namespace vdb
