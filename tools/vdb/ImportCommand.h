#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "vdb/Login.h"

namespace vdb {

// `vdb import FILE TABLE CSVFILE [--rejects REJECTS]`: appends the records of a CSV file (see
// CsvReader.h and CsvWriter.h) to the table. The header row names fields of the table,
// case-insensitively and in any order; fields it leaves out stay without a value. A header that
// begins with the columns of a file of refused records (kRejectsColumns) has those four columns
// skipped, so that such a file loads once its values are mended. Cells go to the engine as texts
// (true and false for Booleans) and the engine converts them to the field's type.
// All or nothing: on any failure no record of the file is stored, and a CommandError names the
// line (and the field) — for an unknown or doubled column, a record with the wrong number of
// cells, malformed CSV, or a value or record the engine refuses (then with its code and
// description). With a rejects path, a record the engine refuses (refusesRecord) is written to
// that file instead (RejectsCsv, its line number as "Nr.") and the import goes on; every other
// failure still stores nothing. Reports the number of records, and of those refused, on out.
// Returns the number of records refused. Throws engine::Error when the file or table cannot be
// opened.
std::int64_t importCommand(const std::string& file, const std::string& table,
                           const std::string& csvFile, const std::string& rejectsFile,
                           const Login& login, std::ostream& out);

}  // namespace vdb
