#pragma once

#include <string>
#include <vector>

namespace engine::sqlite {

class Connection;

// SQLite's integrity check of the whole file, or with table (an SQL table name) of that table and
// its indexes: each problem as SQLite words it, empty for a sound file. Throws engine::Error when
// the file cannot be read.
std::vector<std::string> integrityProblems(Connection& connection, const std::string& table = {});

}  // namespace engine::sqlite
