/*
 * Tests walking and editing a table through the engine's cursor API. The fixture writes the
 * standard tables plus a table Äpfel. It appends four Kunden records out of ID order, two of them
 * named Anna, then opens the database and keeps the Kunden table. Tests move with MoveFirst and
 * Move until Eof, change the order by activating an index, or begin a record with AddNew, set
 * fields and store it with Update. Tests that read the file directly first reset both pointers, so
 * the database is closed before readRows runs.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "EngineTestFiles.h"
#include "TempDir.h"
#include "TestDatabase.h"
#include "engine/Error.h"
#include "engine/ErrorCodes.h"
#include "engine/Field.h"
#include "engine/Fields.h"
#include "engine/Index.h"
#include "engine/Indexes.h"
#include "engine/Table.h"
#include "engine/Tables.h"

namespace {

namespace codes = engine::codes;
using engine::Variant;
using enginetest::codeOf;
using I32 = std::int32_t;

class CursorTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto tables = enginetest::standardTables();
        // The umlaut in Äpfel lets the lookup test check case folding beyond ASCII.
        tables.push_back({"Äpfel", "", {{"Sorte", engine::sqlite::FieldType::Text, 30}}, {}});
        testsupport::createVdb(m_path, tables);
        // Inserted out of ID order, with a tie on Name.
        testsupport::appendRows(m_path, "Kunden",
                                {{I32{3}, "Carl", true, Variant()},
                                 {I32{1}, "Anna", false, Variant()},
                                 {I32{4}, "Bernd", true, Variant()},
                                 {I32{2}, "Anna", true, Variant()}});
        m_database = enginetest::openDb(m_path);
        m_kunden = m_database->Tables()->Item(Variant("Kunden"));
    }

    // The IDs in cursor order, read through one Field object fetched before the walk.
    std::vector<I32> idsInCursorOrder() {
        std::vector<I32> ids;
        auto id = m_kunden->Fields()->Item(Variant("ID"));
        // The walk ends with the cursor at Eof, which the past-the-end test relies on. Every step
        // rereads the same Field object, so that object must follow the cursor.
        for (m_kunden->MoveFirst(32); !m_kunden->Eof(); m_kunden->Move(1, 32)) {
            ids.push_back(id->Value().int32());
        }
        return ids;
    }

    testsupport::TempDir m_dir;
    std::string m_path = m_dir.file("cursor.vdb");
    std::shared_ptr<engine::Database> m_database;
    std::shared_ptr<engine::Table> m_kunden;
};

TEST_F(CursorTest, WalksInsertionOrderWithoutIndexAndIndexOrderWithTiesByInsertion) {
    // With no index active the walk gives insertion order: 3, 1, 4, 2.
    EXPECT_EQ(idsInCursorOrder(), (std::vector<I32>{3, 1, 4, 2}));
    // NameIdx, named here in lower case, sorts Anna, Anna, Bernd, Carl. The two Annas keep
    // insertion order, ID 1 before ID 2, which gives 1, 2, 4, 3.
    m_kunden->Indexes()->Activate(Variant("nameidx"));
    EXPECT_EQ(idsInCursorOrder(), (std::vector<I32>{1, 2, 4, 3}));
    // A number selects an index by position: the 16-bit 0 is the ID index, and the 32-bit 1 is
    // NameIdx again.
    m_kunden->Indexes()->Activate(Variant(std::int16_t{0}));
    EXPECT_EQ(idsInCursorOrder(), (std::vector<I32>{1, 2, 3, 4}));
    m_kunden->Indexes()->Activate(Variant(I32{1}));
    EXPECT_EQ(idsInCursorOrder(), (std::vector<I32>{1, 2, 4, 3}));
}

TEST_F(CursorTest, OrderHoldsWhileIndexesArePending) {
    // Even after PrepareKeyStorage(false), activating NameIdx must give the same sorted order as
    // in the walk test.
    m_database->PrepareKeyStorage(false);
    m_kunden->Indexes()->Activate(Variant("NameIdx"));
    EXPECT_EQ(idsInCursorOrder(), (std::vector<I32>{1, 2, 4, 3}));
}

TEST_F(CursorTest, EmptyTableIsAtEofAtOnceAndHasNoCurrentRecord) {
    auto leer = m_database->Tables()->Item(Variant("Leer"));
    // An empty table reports Eof before any move, and MoveFirst keeps it there.
    EXPECT_TRUE(leer->Eof());
    leer->MoveFirst(32);
    EXPECT_TRUE(leer->Eof());
    EXPECT_EQ(leer->RecordCount(), 0);
    // With no current record, reading a value and moving on both fail with NoCurrentRecord instead
    // of yielding nothing.
    EXPECT_EQ(codeOf([&] { leer->Fields()->ItemAt(0)->Value(); }), codes::NoCurrentRecord);
    EXPECT_EQ(codeOf([&] { leer->Move(1, 32); }), codes::NoCurrentRecord);
}

TEST_F(CursorTest, PastTheLastRecordValueAndMoveFail) {
    // The helper's full walk leaves the cursor just past the last record.
    idsInCursorOrder();
    EXPECT_TRUE(m_kunden->Eof());
    EXPECT_EQ(codeOf([&] { m_kunden->Fields()->ItemAt(1)->Value(); }), codes::NoCurrentRecord);
    EXPECT_EQ(codeOf([&] { m_kunden->Move(1, 32); }), codes::NoCurrentRecord);
}

// A field keeps the value it read: read record after record it gives each record's own value,
// whether the record before held a longer or a shorter text, a number or nothing, and a copy
// taken keeps its value. Lookups hand out the collection's own references.
TEST_F(CursorTest, FieldReadRecordAfterRecordGivesEachRecordsOwnValue) {
    // This is a reference into the table; the address checks below show that Fields and Item hand
    // back the same objects on every call.
    const auto& fields = m_kunden->Fields();
    // Each pair is a Name and a Stufe: a null name after Anna's text, a long umlaut name after
    // null, then a short name after a long one. Stufe goes 7, null, -2.
    const std::pair<Variant, Variant> added[] = {{Variant(), Variant(std::int16_t{7})},
                                                 {Variant("Längerer Name Ümlaut"), Variant()},
                                                 {Variant("Bo"), Variant(std::int16_t{-2})}};
    I32 id = 10;
    for (const auto& [name, stufe] : added) {
        m_kunden->AddNew(m_kunden->NewRecordBuffer(0));
        fields->Item(Variant("ID"))->SetValue(I32{id++});
        fields->Item(Variant("Name"))->SetValue(name);
        fields->Item(Variant("Stufe"))->SetValue(stufe);
        m_kunden->Update(32);
    }
    const auto& name = fields->Item(Variant("Name"));
    const auto& stufe = fields->Item(Variant("Stufe"));
    EXPECT_EQ(&fields->Item(Variant("NAME")), &name);
    EXPECT_EQ(&m_kunden->Fields(), &fields);
    std::vector<Variant> names;
    std::vector<Variant> stufen;
    m_kunden->MoveFirst(32);
    // Copied at the first record and compared after the walk, it must still hold Carl though the
    // field has moved on.
    const Variant first = name->Value();
    for (; !m_kunden->Eof(); m_kunden->Move(1, 32)) {
        names.push_back(name->Value());
        stufen.push_back(stufe->Value());
    }
    EXPECT_EQ(first, Variant("Carl"));
    // No index is active, so the three added records follow the four originals in insertion order.
    EXPECT_EQ(names, (std::vector<Variant>{"Carl", "Anna", "Bernd", "Anna", Variant(),
                                           "Längerer Name Ümlaut", "Bo"}));
    EXPECT_EQ(stufen, (std::vector<Variant>{Variant(), Variant(), Variant(), Variant(),
                                            Variant(std::int16_t{7}), Variant(),
                                            Variant(std::int16_t{-2})}));
}

TEST_F(CursorTest, LookupsIgnoreCaseIncludingUmlauts) {
    auto tables = m_database->Tables();
    EXPECT_EQ(tables->Item(Variant("KUNDEN"))->Name(), "Kunden");
    EXPECT_EQ(tables->Item(Variant("äPFEL"))->Name(), "Äpfel");
    EXPECT_EQ(m_kunden->Fields()->Item(Variant("nAmE"))->Name(), "Name");
    // codeOf gives 0 when the call throws nothing.
    EXPECT_EQ(codeOf([&] { m_kunden->Indexes()->Activate(Variant("NAMEIDX")); }), 0);
}

TEST_F(CursorTest, MissingNamesAndWrongKeyTypesGiveTheirCodes) {
    auto tables = m_database->Tables();
    // A missing table gives a code built by make from a raw value, not a named constant.
    EXPECT_EQ(codeOf([&] { tables->Item(Variant("Termine")); }), engine::codes::make(0x80041040));
    EXPECT_EQ(codeOf([&] { m_kunden->Fields()->Item(Variant("Ort")); }), codes::NoSuchField);
    EXPECT_EQ(codeOf([&] { m_kunden->Indexes()->Activate(Variant("PLZ")); }), codes::NoSuchIndex);
    // Kunden has two indexes, at positions 0 and 1, so 2 and -1 are both out of range.
    EXPECT_EQ(codeOf([&] { m_kunden->Indexes()->Activate(Variant(std::int16_t{2})); }),
              codes::NoSuchIndex);
    EXPECT_EQ(codeOf([&] { m_kunden->Indexes()->Activate(Variant(I32{-1})); }), codes::NoSuchIndex);
    // Tables refuse a 32-bit number as key, though Indexes accept one.
    EXPECT_EQ(codeOf([&] { tables->Item(Variant(I32{0})); }), codes::TypeMismatch);
    EXPECT_EQ(codeOf([&] { m_kunden->Fields()->Item(Variant(true)); }), codes::TypeMismatch);
    EXPECT_EQ(codeOf([&] { m_kunden->Indexes()->Activate(Variant(true)); }), codes::TypeMismatch);
    // AddNew wants a record buffer, so a string is refused.
    EXPECT_EQ(codeOf([&] { m_kunden->AddNew(Variant("kein Puffer")); }), codes::TypeMismatch);
}

TEST_F(CursorTest, DisplayNamesFallBackToNames) {
    auto leer = m_database->Tables()->Item(Variant("Leer"));
    // Leer has its own display name; Kunden and the ID index have none, so their names are
    // returned.
    EXPECT_EQ(leer->DisplayName(0), "Leere Tabelle");
    EXPECT_EQ(m_kunden->DisplayName(0), "Kunden");
    EXPECT_EQ(m_kunden->Indexes()->ItemAt(0)->DisplayName(0), "ID");
    EXPECT_EQ(m_kunden->Indexes()->ItemAt(1)->DisplayName(0), "Nach Name");
    EXPECT_EQ(m_kunden->Indexes()->ItemAt(1)->Name(), "NameIdx");
    EXPECT_EQ(m_kunden->Indexes()->Count(), 2);
}

TEST_F(CursorTest, UpdateNeedsAddNewAndStoresOnlyTheLastRecordBegun) {
    auto fields = m_kunden->Fields();
    // Before AddNew there is no record for either Update or SetValue to work on.
    EXPECT_EQ(codeOf([&] { m_kunden->Update(32); }), codes::NoNewRecord);
    EXPECT_EQ(codeOf([&] { fields->ItemAt(0)->SetValue(I32{9}); }), codes::NoNewRecord);
    const Variant buffer = m_kunden->NewRecordBuffer(0);
    // The buffer is an empty array of four, one slot per Kunden field.
    EXPECT_EQ(buffer, Variant(engine::VariantArray(4)));
    m_kunden->AddNew(buffer);
    fields->Item(Variant("Name"))->SetValue("Verworfen");
    m_kunden->AddNew(m_kunden->NewRecordBuffer(0));  // discards the record begun above
    fields->Item(Variant("ID"))->SetValue(I32{10});
    m_kunden->Update(32);
    // Update ends the begun record, so a second Update has none.
    EXPECT_EQ(codeOf([&] { m_kunden->Update(32); }), codes::NoNewRecord);
    EXPECT_EQ(m_kunden->RecordCount(), 5);
    m_database.reset();
    m_kunden.reset();
    const auto rows = testsupport::readRows(m_path, "Kunden");
    ASSERT_EQ(rows.size(), 5u);
    // The fifth row has ID 10 and nothing else, so Verworfen from the discarded record was never
    // stored.
    EXPECT_EQ(rows[4], (testsupport::Row{I32{10}, Variant(), Variant(), Variant()}));
}

// A field set twice stores the later value; a value refused after it leaves that one in place.
TEST_F(CursorTest, FieldSetTwiceStoresTheLaterValueAndARefusedOneChangesNothing) {
    auto name = m_kunden->Fields()->Item(Variant("Name"));
    m_kunden->AddNew(m_kunden->NewRecordBuffer(0));
    name->SetValue("Erster");
    m_kunden->Fields()->Item(Variant("ID"))->SetValue(I32{10});
    name->SetValue("Zweiter");
    // The refused value leaves Zweiter in place, as the stored row below shows.
    EXPECT_EQ(codeOf([&] { name->SetValue("viel zu lang für das Feld"); }), codes::ValueRefused);
    m_kunden->Update(32);
    m_database.reset();
    m_kunden.reset();
    const auto rows = testsupport::readRows(m_path, "Kunden");
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[4], (testsupport::Row{I32{10}, Variant("Zweiter"), Variant(), Variant()}));
}

TEST_F(CursorTest, DuplicateKeyOnMaintainedUniqueIndexNamesItAndStoresNothing) {
    m_kunden->AddNew(m_kunden->NewRecordBuffer(0));
    // ID 4 is already stored and the unique ID index is maintained, so Update must fail.
    m_kunden->Fields()->Item(Variant("ID"))->SetValue(I32{4});
    try {
        m_kunden->Update(32);
        FAIL() << "duplicate stored";
    } catch (const engine::Error& error) {
        EXPECT_EQ(error.code(), codes::DuplicateKey);
        // The message must name the field ID between „ and “.
        EXPECT_NE(error.description().find("„ID“"), std::string::npos) << error.description();
    }
    // The failed Update stored nothing, so the count is still 4.
    EXPECT_EQ(m_kunden->RecordCount(), 4);
    m_kunden->Fields()->Item(Variant("ID"))->SetValue(I32{5});  // the record is still begun
    m_kunden->Update(32);
    EXPECT_EQ(m_kunden->RecordCount(), 5);
}

TEST_F(CursorTest, DeleteAllRecordsEmptiesTheTableAndItsCount) {
    EXPECT_EQ(m_kunden->RecordCount(), 4);
    // Count, cursor and file must all show the table empty afterwards.
    m_kunden->DeleteAllRecords();
    EXPECT_EQ(m_kunden->RecordCount(), 0);
    m_kunden->MoveFirst(32);
    EXPECT_TRUE(m_kunden->Eof());
    m_database.reset();
    m_kunden.reset();
    EXPECT_TRUE(testsupport::readRows(m_path, "Kunden").empty());
}

}  // namespace

// Some megabytes: a read-only open reads the file ahead while the cursor walks it, through a
// handle of its own that is closed with the database (on Windows an open one keeps the file
// from being removed).
TEST(CursorReadOnly, WalkOverSeveralMegabytesReadsEveryRecordAndLeavesTheFileFree) {
    testsupport::TempDir dir;
    const std::string path = dir.file("large.vdb");
    testsupport::createVdb(path, {{"Notizen",
                                   "",
                                   {{"ID", engine::sqlite::FieldType::Int32},
                                    {"Text", engine::sqlite::FieldType::Text, 200}},
                                   {}}});
    std::vector<testsupport::Row> rows;
    // This builds 40000 rows. Each text is Größe, the id, and 150 copies of a letter that cycles a
    // to h by id % 8. Id 39999 gives 6 + 5 + 150 = 161 characters, within the field size of 200,
    // and the table holds over six megabytes of text in all.
    for (I32 id = 0; id < 40000; ++id) {
        rows.push_back({id, "Größe " + std::to_string(id) + std::string(150, "abcdefgh"[id % 8])});
    }
    testsupport::appendRows(path, "Notizen", rows);
    // Every record must come back, in order and unchanged.
    EXPECT_EQ(testsupport::readRows(path, "Notizen"), rows);
    std::error_code error;
    // On Windows this remove fails while any handle to the file is still open, so it checks that
    // reading left none.
    EXPECT_TRUE(std::filesystem::remove(path, error)) << error.message();
}
