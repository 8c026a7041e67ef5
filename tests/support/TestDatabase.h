#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Variant.h"
#include "engine/sqlite/SqliteEngine.h"

// Real .vdb files for tests, made and read through our own engine.
namespace testsupport {

inline const std::string kUser = "ADMIN";
inline const std::string kPassword = "geheim";
// The sample target's own login (SampleFiles.h), and that of every file `vdb demo` makes.
inline const std::string kTargetUser = "ZIEL";
inline const std::string kTargetPassword = "Ziel-Kennwort-42";
inline const std::string kDemoPassword = "demo";

// The kind of every file the tests make: encrypted when the environment variable VDB_TEST_FILES
// is "encrypted" (ctest runs each test program that makes files a second time so), plain when it
// is "plain" or unset. Throws std::invalid_argument for any other value.
engine::sqlite::Protection fileProtection();
bool encryptedFiles();

// The engine's error for a file whose pages were changed behind its back: an encrypted file finds
// it out as FileTampered, a plain one as NotADatabase.
std::int32_t changedPagesError();

// The arguments of a vdb command line as a test means them for this kind of files: `vdb create`
// and `vdb demo` make encrypted files unless told --unencrypted, which is added for plain ones.
std::vector<std::string> forFileKind(std::vector<std::string> arguments);

using Row = std::vector<engine::Variant>;  // one value per field, in field order

// A new database file of fileProtection() with these tables and the user kUser / kPassword.
void createVdb(const std::string& path, const std::vector<engine::sqlite::TableSpec>& tables);
// The same, of the kind of file given.
void createVdb(const std::string& path, const std::vector<engine::sqlite::TableSpec>& tables,
               engine::sqlite::Protection protection);

// Appends rows to a table through the engine interface, field by field in field order, in one
// transaction: all rows or, when one is refused, none.
void appendRows(const std::string& path, const std::string& table, const std::vector<Row>& rows);

// Every record of a table in insertion order, one value per field in field order.
std::vector<Row> readRows(const std::string& path, const std::string& table);

}  // namespace testsupport
