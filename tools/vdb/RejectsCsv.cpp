/*
 * Writes the refused records of one table as CSV. The constructor creates the file with owner-only
 * access and writes the header, write formats one record per line, and writeLine appends and
 * flushes each line. Because of the flush, a write failure surfaces at the record that caused it.
 */
#include "vdb/RejectsCsv.h"

#include <utility>

#include "engine/Error.h"
#include "engine/ErrorCodes.h"
#include "engine/Utf8Path.h"
#include "vdb/CsvWriter.h"
#include "vdb/PrivateFile.h"

namespace vdb {

namespace {

[[noreturn]] void refuseFile(const std::string& path) {
    throw engine::Error(engine::codes::IoError, "Die Datei " + engine::quoted(path) +
                                                    " für abgewiesene Datensätze kann nicht "
                                                    "geschrieben werden.");
}

}  // namespace

RejectsCsv::RejectsCsv(std::string path, std::string table, const std::vector<std::string>& fields)
    : m_path(std::move(path)), m_table(std::move(table)) {
    // createPrivateFile creates or empties the file with owner-only access first, and the stream
    // then appends to that existing file.
    if (!createPrivateFile(m_path)) refuseFile(m_path);
    m_out.open(engine::pathFromUtf8(m_path), std::ios::binary | std::ios::app);
    std::string header;
    const auto addName = [&header](const std::string& name) {
        if (!header.empty()) header += ',';
        csv_out::appendName(header, name);
    };
    for (const char* column : kRejectsColumns) addName(column);
    for (const std::string& field : fields) addName(field);
    // A stream that failed to open is caught here, when the header cannot be written, and the
    // result is IoError.
    writeLine(header + csv_out::kLineEnd);
}

void RejectsCsv::write(const dbcopy::RefusedRecord& record) {
    std::string line;
    csv_out::appendCell(line, engine::Variant(m_table));
    // The position goes in as a bare number. The table, code and description go through
    // appendCell.
    line += ',' + std::to_string(record.position) + ',';
    // The code is written as hex text, matching the "0x…" form the Fehler column documents.
    csv_out::appendCell(line, engine::Variant(engine::hexCode(record.code)));
    line += ',';
    csv_out::appendCell(line, engine::Variant(record.description));
    for (const engine::Variant& value : record.values) {
        line += ',';
        csv_out::appendCell(line, value);
    }
    writeLine(line + csv_out::kLineEnd);
}

void RejectsCsv::writeLine(const std::string& line) {
    m_out << line;
    m_out.flush();
    if (!m_out) refuseFile(m_path);
}

}  // namespace vdb
