#include "engine/sqlite/sql/IntegrityCheck.h"

#include "engine/sqlite/sql/Statement.h"

namespace engine::sqlite {

std::vector<std::string> integrityProblems(Connection& connection, const std::string& table) {
    std::vector<std::string> problems;
    Statement check(connection, table.empty() ? "PRAGMA integrity_check"
                                              : "PRAGMA integrity_check(" + table + ")");
    while (check.step()) problems.push_back(check.columnText(0));
    if (problems == std::vector<std::string>{"ok"}) problems.clear();
    return problems;
}

}  // namespace engine::sqlite
