/*
 * Builds the shared fixtures of the engine tests: a two-table schema, an opener that logs in as
 * the test user, a walk that reads every field of every record, and a wrapper that turns a thrown
 * engine error into its code.
 */
#include "EngineTestFiles.h"

#include "TestDatabase.h"
#include "engine/Error.h"
#include "engine/Field.h"
#include "engine/Fields.h"
#include "engine/Table.h"
#include "engine/Tables.h"

namespace enginetest {

using engine::sqlite::FieldType;

std::vector<engine::sqlite::TableSpec> standardTables() {
    return {
        {"Kunden",
         "",
         {{"ID", FieldType::Int32, 0},
          {"Name", FieldType::Text, 20},
          {"Aktiv", FieldType::Bool, 0},
          {"Stufe", FieldType::Int16, 0}},
         {{"ID", "", {"ID"}, true}, {"NameIdx", "Nach Name", {"Name"}, false}}},
        {"Leer", "Leere Tabelle", {{"Text", FieldType::Text, 10}}, {}},
    };
}

std::shared_ptr<engine::Database> openDb(const std::string& path, std::int32_t flags) {
    // Each call creates its own server, so nothing one open verified carries over to the next.
    return engine::sqlite::createServer()->OpenDatabase(path, testsupport::kUser,
                                                        testsupport::kPassword, flags);
}

void readAll(engine::Database& database) {
    auto tables = database.Tables();
    for (std::int32_t t = 0; t < tables->Count(); ++t) {
        auto table = tables->ItemAt(t);
        auto fields = table->Fields();
        for (table->MoveFirst(32); !table->Eof(); table->Move(1, 32)) {
            // The value is dropped: reading it is what can raise an engine error on a damaged
            // file.
            for (std::int32_t f = 0; f < fields->Count(); ++f) fields->ItemAt(f)->Value();
        }
    }
}

std::int32_t codeOf(const std::function<void()>& work) {
    try {
        work();
    } catch (const engine::Error& error) {
        return error.code();
    }
    // Only engine::Error is caught; any other exception thrown inside work passes through to the
    // caller.
    return 0;
}

}  // namespace enginetest
