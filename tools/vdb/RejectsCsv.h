#pragma once

#include <array>
#include <fstream>
#include <string>
#include <vector>

#include "copy/RejectsStore.h"

namespace vdb {

// The leading columns of a file of refused records, before the fields; `vdb import` skips them.
inline constexpr std::array<const char*, 4> kRejectsColumns = {"Tabelle", "Nr.", "Fehler",
                                                               "Meldung"};

// A CSV file of records a table refused, in the dialect `vdb dump` writes (CsvWriter.h): the
// columns kRejectsColumns (the table, the record's number, the error code as "0x…" and the
// engine's description), then the values of the fields named in the header. It holds records in
// plain text, so only its owner may read it.
class RejectsCsv {
public:
    // Creates the file at path (emptying one there) and writes the header for table's fields.
    // Throws engine::Error IoError when it cannot.
    RejectsCsv(std::string path, std::string table, const std::vector<std::string>& fields);

    // Appends record, flushed. Throws engine::Error IoError when it cannot be written.
    void write(const dbcopy::RefusedRecord& record);

    const std::string& path() const noexcept { return m_path; }

private:
    void writeLine(const std::string& line);

    std::string m_path;
    std::string m_table;
    std::ofstream m_out;
};

}  // namespace vdb
