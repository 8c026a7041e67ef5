/*
 * Creates a sample database from DemoData's schema and fills it with the given number of
 * customers, logged in as DemoData's user. It then prints each table's record count as
 * DemoData::recordCount computes it.
 */
#include "vdb/DemoCommand.h"

#include <filesystem>
#include <system_error>

#include "engine/Error.h"
#include "engine/Utf8Path.h"
#include "vdb/DemoData.h"
#include "vdb/Login.h"

namespace vdb {

namespace {

void createAndFill(const std::string& file, std::int32_t customers,
                   engine::sqlite::Protection protection) {
    const auto schema = DemoData::schema();
    engine::sqlite::createDatabase(file, schema, protection);
    // Only a failure after createDatabase succeeded removes the file. A refusal by createDatabase
    // itself, such as an existing file, throws before this point and leaves that file alone.
    try {
        auto database = openDatabase(file, {DemoData::kUser, DemoData::kPassword}, 0);
        DemoData(customers).fill(*database);
    } catch (...) {
        // A failed removal is ignored so that the original exception is the one rethrown.
        std::error_code ignored;
        std::filesystem::remove(engine::pathFromUtf8(file), ignored);
        throw;
    }
}

}  // namespace

void demoCommand(const std::string& file, std::int32_t customers,
                 engine::sqlite::Protection protection, std::ostream& out) {
    createAndFill(file, customers, protection);
    out << "Demodatenbank " << engine::quoted(file) << " angelegt.\n";
    for (const auto& table : DemoData::schema().tables) {
        out << "  " << table.name << ": " << DemoData::recordCount(table.name, customers)
            << " Datensätze\n";
    }
    out << "Benutzer: " << DemoData::kUser << ", Kennwort: " << DemoData::kPassword
        << " (festes Kennwort aller Demodatenbanken)\n";
}

}  // namespace vdb
