/*
 * Builds a gmock database whose tables collection serves one mock table per MockTableSpec. Each
 * table has its spec's name, no fields, its named indexes, is at end of data from the start and
 * hands out an empty record buffer. Raw pointers to each table and its indexes are kept in
 * m_tables and m_indexes, in spec order, for setting expectations. The shared pointers live on in
 * the default actions' captured copies and in m_owned.
 */
#include "MockDatabaseTree.h"

#include "engine/Error.h"
#include "engine/ErrorCodes.h"

namespace copytest {

using testing::_;
using testing::Return;
using namespace testsupport;

MockDatabaseTree::MockDatabaseTree(const std::vector<MockTableSpec>& specs) {
    auto database = makeMock<MockDatabase>();
    auto tables = makeMock<MockTables>();
    std::vector<std::shared_ptr<engine::Table>> owned;
    // Tables are built in spec order, so owned[i] belongs to specs[i].
    for (const MockTableSpec& described : specs) owned.push_back(makeTable(described));

    ON_CALL(*tables, Count).WillByDefault(Return(static_cast<std::int32_t>(owned.size())));
    // A position outside the list makes at() throw std::out_of_range.
    ON_CALL(*tables, ItemAt).WillByDefault([owned](std::int32_t position) {
        return owned.at(static_cast<std::size_t>(position));
    });
    // Lookup matches the key's text against spec names, and the first match wins when names
    // repeat. An unknown name throws engine::Error with NoSuchTable.
    ON_CALL(*tables, Item).WillByDefault([owned, specs](const engine::Variant& key) {
        for (std::size_t i = 0; i < specs.size(); ++i) {
            if (specs[i].name == key.text()) return owned[i];
        }
        throw engine::Error(engine::codes::NoSuchTable, "Tabelle nicht gefunden");
    });
    ON_CALL(*database, Tables).WillByDefault(Return(tables));
    // The raw pointer is taken before ownership moves into m_owned.
    m_database = database.get();
    m_owned = std::move(database);
}

std::shared_ptr<MockTable> MockDatabaseTree::makeTable(const MockTableSpec& described) {
    auto table = makeMock<MockTable>();
    auto fields = makeMock<MockFields>();
    auto indexes = makeMock<MockIndexes>();
    std::vector<std::shared_ptr<engine::Index>> owned;
    // One inner list per table, even one without indexes, keeps m_indexes aligned with m_tables.
    m_indexes.emplace_back();
    for (const std::string& name : described.indexes) {
        auto index = makeMock<MockIndex>();
        ON_CALL(*index, Name).WillByDefault(Return(name));
        ON_CALL(*index, DisplayName).WillByDefault(Return(name));
        m_indexes.back().push_back(index.get());
        owned.push_back(index);
    }
    ON_CALL(*indexes, Count).WillByDefault(Return(static_cast<std::int32_t>(owned.size())));
    ON_CALL(*indexes, ItemAt).WillByDefault([owned](std::int32_t position) {
        return owned.at(static_cast<std::size_t>(position));
    });
    ON_CALL(*fields, Count).WillByDefault(Return(0));
    ON_CALL(*table, Name).WillByDefault(Return(described.name));
    ON_CALL(*table, DisplayName).WillByDefault(Return(described.name));
    ON_CALL(*table, Fields).WillByDefault(ReturnOwnReference<engine::Fields>(fields));
    ON_CALL(*table, Indexes).WillByDefault(Return(indexes));
    // End of data from the start, so the table yields no rows.
    ON_CALL(*table, Eof).WillByDefault(Return(true));
    ON_CALL(*table, NewRecordBuffer)
        .WillByDefault(testing::ReturnRefOfCopy(engine::Variant(engine::VariantArray{})));
    m_tables.push_back(table.get());
    return table;
}

}  // namespace copytest
