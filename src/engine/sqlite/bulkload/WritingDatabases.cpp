/*
 * Keeps weak references to a server's writable databases: add drops expired entries before
 * appending, and settleAll settles writes only on databases that are still alive and open.
 */
#include "engine/sqlite/bulkload/WritingDatabases.h"

#include <algorithm>

#include "engine/sqlite/bulkload/DatabaseState.h"

namespace engine::sqlite {

void WritingDatabases::add(const std::shared_ptr<DatabaseState>& database) {
    std::erase_if(m_databases, [](const auto& known) { return known.expired(); });
    m_databases.push_back(database);
}

void WritingDatabases::settleAll() {
    for (const auto& known : m_databases) {
        const auto database = known.lock();
        if (database && database->isOpen()) database->settleWrites();
    }
}

}  // namespace engine::sqlite
