/*
 * Times SQLite's own copy of the benchmark tables from one plain file into a new one.
 * runSqliteBaseline creates the target and applies kSettings and the empty tables before the clock
 * starts. It then times ATTACH, one transaction of INSERT … SELECT statements built by copySql,
 * the index statements, DETACH and close. The target and its WAL and shared-memory files are
 * deleted before and after each run, so consecutive runs start from nothing.
 */
#include "SqliteBaseline.h"

#include <sqlite3.h>

#include <chrono>
#include <stdexcept>
#include <string>

namespace bench {

namespace {

void exec(sqlite3* db, const std::string& sql) {
    char* message = nullptr;
    // On failure SQLite allocates the message; it is copied out and freed before the throw.
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        std::string text = message ? message : "unknown error";
        sqlite3_free(message);
        throw std::runtime_error("SQLite baseline: " + text);
    }
}

// Our engine's settings for a new file and its bulk load, with the same connection flags.
constexpr const char* kSettings =
    "PRAGMA page_size=16384; PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
    "PRAGMA wal_autocheckpoint=512; PRAGMA cache_size=-8192;";

// WholeRecords relies on the target's columns being in the source's order; for Produkte, ByColumn
// gives INSERT INTO main.Produkte(ID, Bezeichnung, Preis) SELECT ID, Bezeichnung, Preis FROM
// source.Produkte.
std::string copySql(const BaselineTable& table, BaselineCopy copy) {
    if (copy == BaselineCopy::WholeRecords) {
        return "INSERT INTO main." + table.name + " SELECT * FROM source." + table.name;
    }
    std::string columns;
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        columns += (i ? ", " : "") + table.columns[i];
    }
    return "INSERT INTO main." + table.name + "(" + columns + ") SELECT " + columns +
           " FROM source." + table.name;
}

void attach(sqlite3* db, const std::filesystem::path& source) {
    sqlite3_stmt* statement = nullptr;
    // The path is bound as a parameter, so quotes or other characters in it need no escaping in
    // the SQL.
    sqlite3_prepare_v2(db, "ATTACH DATABASE ? AS source", -1, &statement, nullptr);
    sqlite3_bind_text(statement, 1, source.string().c_str(), -1, SQLITE_TRANSIENT);
    const int rc = sqlite3_step(statement);
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE) throw std::runtime_error("SQLite baseline: cannot attach the source");
}

// All tables fill in one transaction; the indexes come after the commit, each run by exec as its
// own statement.
void copyAndIndex(sqlite3* db, const std::vector<BaselineTable>& tables, BaselineCopy copy) {
    exec(db, "BEGIN");
    for (const auto& table : tables) exec(db, copySql(table, copy));
    exec(db, "COMMIT");
    for (const auto& table : tables) {
        for (const std::string& sql : table.indexSql) exec(db, sql);
    }
}

void removeFile(const std::filesystem::path& file) {
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + suffix);
}

}  // namespace

void leaveOutAllocationStatistics() {
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
}

double runSqliteBaseline(const std::filesystem::path& source, const std::filesystem::path& target,
                         const std::vector<BaselineTable>& tables, BaselineCopy copy) {
    removeFile(target);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(target.string().c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("SQLite baseline: cannot create " + target.string());
    }
    // page_size takes effect only before the file's first table exists, so the settings run before
    // the CREATE TABLE statements; neither step is timed.
    exec(db, kSettings);
    for (const auto& table : tables) exec(db, table.createTableSql);

    const auto start = std::chrono::steady_clock::now();
    attach(db, source);
    copyAndIndex(db, tables, copy);
    exec(db, "DETACH DATABASE source");
    sqlite3_close(db);  // folds the log back into the file, as our import's close does
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start);

    removeFile(target);
    return seconds.count();
}

}  // namespace bench
