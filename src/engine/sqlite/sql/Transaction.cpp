/*
 * Brackets changes on one Connection with BEGIN IMMEDIATE or a named savepoint. commit ends the
 * bracket; otherwise the destructor undoes it, unless the connection is back in autocommit because
 * SQLite already ended the transaction.
 */
#include "engine/sqlite/sql/Transaction.h"

#include "engine/sqlite/sql/Connection.h"

namespace engine::sqlite {

Transaction::Transaction(Connection& connection) : m_connection(connection) {
    m_connection.exec("BEGIN IMMEDIATE");
}

Transaction::Transaction(Connection& connection, std::string savepointName)
    : m_connection(connection), m_savepoint(std::move(savepointName)) {
    m_connection.exec("SAVEPOINT " + m_savepoint);
}

Transaction::~Transaction() {
    if (!m_open || m_connection.autocommit()) return;
    try {
        // ROLLBACK TO undoes the changes but keeps the savepoint, so RELEASE must follow to remove
        // it.
        m_connection.exec(m_savepoint.empty()
                              ? std::string("ROLLBACK")
                              : "ROLLBACK TO " + m_savepoint + "; RELEASE " + m_savepoint);
    } catch (...) {  // the transaction is rolled back at the latest when the file is closed
    }
}

void Transaction::commit() {
    m_connection.exec(m_savepoint.empty() ? std::string("COMMIT") : "RELEASE " + m_savepoint);
    // Cleared only after exec succeeds, so a failed commit still leaves the destructor to roll
    // back.
    m_open = false;
}

}  // namespace engine::sqlite
