/*
 * Declares one GoogleMock double for each engine interface, from the server down to fields and
 * indexes, each overriding the listed interface methods with MOCK_METHOD, plus two helpers for
 * wiring them. makeMock creates the doubles held by shared_ptr, the way the engine hands out its
 * objects. ReturnOwnReference serves the methods that return a reference to a shared_ptr the
 * object owns. A test builds a tree of doubles by having each parent's mock return its child's
 * shared_ptr.
 */
#pragma once

#include <gmock/gmock.h>

#include <cstdint>
#include <memory>
#include <string>

#include "engine/Database.h"
#include "engine/DbServer.h"
#include "engine/Field.h"
#include "engine/Fields.h"
#include "engine/Index.h"
#include "engine/Indexes.h"
#include "engine/Table.h"
#include "engine/Tables.h"

// GoogleMock doubles of the engine objects, for failures a real file cannot produce on demand.
// Each double's Die() is called from its destructor, so tests can check when it is released.
namespace testsupport {

class MockDbServer : public engine::DbServer {
public:
    // Die belongs to no interface. An EXPECT_CALL on it, with a cardinality or in a sequence,
    // shows when the last shared_ptr released the double.
    ~MockDbServer() override { Die(); }
    MOCK_METHOD(void, Die, ());
    MOCK_METHOD(std::shared_ptr<engine::Database>, OpenDatabase,
                (const std::string&, const std::string&, const std::string&, std::int32_t),
                (override));
};

class MockDatabase : public engine::Database {
public:
    ~MockDatabase() override { Die(); }
    MOCK_METHOD(void, Die, ());
    MOCK_METHOD(std::shared_ptr<engine::Tables>, Tables, (), (override));
    MOCK_METHOD(engine::ObjectRef, CreateDatabase,
                (const std::string&, const engine::Variant&, const engine::Variant&,
                 const engine::Variant&),
                (override));
    MOCK_METHOD(void, KeyStorageAccess, (bool), (override));
    MOCK_METHOD(void, PrepareKeyStorage, (bool), (override));
    MOCK_METHOD(std::string, CopyRecord, (), (override));
    MOCK_METHOD(void, SetCopyRecord, (const std::string&), (override));
    MOCK_METHOD(std::string, ContentStamp, (), (override));
};

class MockTables : public engine::Tables {
public:
    ~MockTables() override { Die(); }
    MOCK_METHOD(void, Die, ());
    MOCK_METHOD(std::int32_t, Count, (), (override));
    MOCK_METHOD(std::shared_ptr<engine::Table>, ItemAt, (std::int32_t), (override));
    MOCK_METHOD(std::shared_ptr<engine::Table>, Item, (const engine::Variant&), (override));
};

class MockTable : public engine::Table {
public:
    ~MockTable() override { Die(); }
    MOCK_METHOD(void, Die, ());
    MOCK_METHOD(std::string, Name, (), (override));
    MOCK_METHOD(std::string, DisplayName, (std::int32_t), (override));
    // Returns a reference, so a test has to supply a value that is kept alive, as
    // ReturnOwnReference does; a plain Return cannot.
    MOCK_METHOD(const std::shared_ptr<engine::Fields>&, Fields, (), (override));
    MOCK_METHOD(std::shared_ptr<engine::Indexes>, Indexes, (), (override));
    MOCK_METHOD(std::int32_t, RecordCount, (), (override));
    MOCK_METHOD(bool, Eof, (), (override));
    MOCK_METHOD(void, MoveFirst, (std::int32_t), (override));
    MOCK_METHOD(void, Move, (std::int32_t, std::int32_t), (override));
    // Returns a reference too, so it needs ReturnRef or ReturnRefOfCopy rather than Return.
    MOCK_METHOD(const engine::Variant&, NewRecordBuffer, (std::int32_t), (override));
    MOCK_METHOD(void, AddNew, (const engine::Variant&), (override));
    MOCK_METHOD(void, Update, (std::int32_t), (override));
    MOCK_METHOD(void, DeleteAllRecords, (), (override));
};

class MockFields : public engine::Fields {
public:
    ~MockFields() override { Die(); }
    MOCK_METHOD(void, Die, ());
    MOCK_METHOD(std::int32_t, Count, (), (override));
    MOCK_METHOD(std::shared_ptr<engine::Field>, ItemAt, (std::int32_t), (override));
    // Like Table::Fields, this needs ReturnOwnReference<engine::Field>.
    MOCK_METHOD(const std::shared_ptr<engine::Field>&, Item, (const engine::Variant&), (override));
};

class MockField : public engine::Field {
public:
    ~MockField() override { Die(); }
    MOCK_METHOD(void, Die, ());
    MOCK_METHOD(std::string, Name, (), (override));
    // Returns a reference, so a test gives it ReturnRef or ReturnRefOfCopy.
    MOCK_METHOD(const engine::Variant&, Value, (), (override));
    MOCK_METHOD(void, SetValue, (const engine::Variant&), (override));
};

class MockIndexes : public engine::Indexes {
public:
    ~MockIndexes() override { Die(); }
    MOCK_METHOD(void, Die, ());
    MOCK_METHOD(std::int32_t, Count, (), (override));
    MOCK_METHOD(std::shared_ptr<engine::Index>, ItemAt, (std::int32_t), (override));
    MOCK_METHOD(void, Activate, (const engine::Variant&), (override));
};

class MockIndex : public engine::Index {
public:
    ~MockIndex() override { Die(); }
    MOCK_METHOD(void, Die, ());
    MOCK_METHOD(std::string, Name, (), (override));
    MOCK_METHOD(std::string, DisplayName, (std::int32_t), (override));
    MOCK_METHOD(void, Rebuild, (), (override));
};

// The action of a call that hands out an object's own reference (Table::Fields, Fields::Item):
// a reference to a copy of object that the action keeps.
template <typename Interface, typename Object>
auto ReturnOwnReference(std::shared_ptr<Object> object) {
    // ReturnRefOfCopy stores the copy inside the action, so the reference stays valid for as long
    // as the expectation or default that holds it lives. The conversion to shared_ptr<Interface>
    // is needed because, for example, Fields() returns const shared_ptr<engine::Fields>&, which a
    // shared_ptr<MockFields> cannot bind to. So Interface must be named, as in
    // ReturnOwnReference<engine::Fields>(fields).
    return testing::ReturnRefOfCopy(std::shared_ptr<Interface>(std::move(object)));
}

// A nice mock held by a shared_ptr, as the engine hands its objects out.
template <typename Mock>
std::shared_ptr<testing::NiceMock<Mock>> makeMock() {
    // With NiceMock, calls that have no expectation return default values without warnings, so
    // tests set up only the calls they check.
    return std::make_shared<testing::NiceMock<Mock>>();
}

}  // namespace testsupport
