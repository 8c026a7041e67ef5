/*
 * Checks, case by case, that writing a Variant into one of four fields either stores a converted
 * value or throws ValueRefused and stores no record, and that ValueProbe refuses exactly the same
 * inputs. Each entry of kCases names a field, an input and the expected stored value, or kRefused,
 * and runs through both tests. SetUpTestSuite creates one database with the table Werte, which all
 * cases share. Every case first empties that table, so no case depends on what an earlier one
 * wrote.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "EngineTestFiles.h"
#include "TempDir.h"
#include "TestDatabase.h"
#include "engine/Error.h"
#include "engine/ErrorCodes.h"
#include "engine/Field.h"
#include "engine/Fields.h"
#include "engine/Table.h"
#include "engine/Tables.h"
#include "engine/sqlite/values/ValueProbe.h"

namespace {

namespace codes = engine::codes;
using engine::Variant;
using engine::sqlite::FieldType;
using I16 = std::int16_t;
using I32 = std::int32_t;

struct ConversionCase {
    const char* field;  // T text(5), K int16, L int32, B bool
    Variant input;
    // stored is compared with the field's Value() after an Update, type included.
    std::optional<Variant> stored;  // nullopt: ValueRefused
};

// gtest prints a case by its field name alone; this keeps failure output short.
std::ostream& operator<<(std::ostream& out, const ConversionCase& c) {
    return out << c.field;
}

// An empty optional placed in stored marks a case whose write must throw.
const std::optional<Variant> kRefused;

// T's size of 5 counts code points, not bytes: five two-byte letters fit, and six are refused.
// Numbers and booleans are written to T as text under the same limit, so 12345 is stored and
// 123456, six characters, is refused. Integer text must be bare digits with an optional leading
// minus, so "+5", " 12" and "1.5" are refused. B takes any number, nonzero as true, but text only
// as true or false in any case, so "1" is refused. An empty or missing input stores an empty
// value.
const ConversionCase kCases[] = {
    {"T", "abc", Variant("abc")},
    {"T", "ÄÖÜäß", Variant("ÄÖÜäß")},  // five code points in ten bytes
    {"T", "ÄÖÜäßx", kRefused},
    {"T", I16{-7}, Variant("-7")},
    {"T", I32{12345}, Variant("12345")},
    {"T", I32{123456}, kRefused},
    {"T", true, Variant("true")},
    {"T", false, Variant("false")},
    {"T", "\xff\xfe", kRefused},
    // UTF-8: the edges of each well-formed range are text, the forms just beyond them are not
    {"T", "\xed\x9f\xbf\xee\x80\x80", Variant("\xed\x9f\xbf\xee\x80\x80")},  // U+D7FF U+E000
    {"T", "\xe0\xa0\x80\xf0\x90\x80\x80", Variant("\xe0\xa0\x80\xf0\x90\x80\x80")},
    {"T",
     "\xf4\x8f\xbf\xbf"
     "abcd",
     Variant("\xf4\x8f\xbf\xbf"
             "abcd")},                    // U+10FFFF
    {"T", "\xed\xa0\x80", kRefused},      // a surrogate
    {"T", "\xe0\x80\x80", kRefused},      // an overlong form of U+0000
    {"T", "\xc0\x80", kRefused},          // another one
    {"T", "\xf0\x8f\xbf\xbf", kRefused},  // an overlong form of U+FFFF
    {"T", "\xf4\x90\x80\x80", kRefused},  // above U+10FFFF
    {"T", "ab\xe2\x82", kRefused},        // cut short at the end
    {"T", "\x80", kRefused},              // a continuation byte alone
    {"T", Variant(), Variant()},
    {"T", Variant::missing(), Variant()},
    {"T", Variant(std::make_shared<engine::Object>()), kRefused},
    {"T", Variant(engine::VariantArray{Variant("a")}), kRefused},
    {"K", I16{-32768}, Variant(I16{-32768})},
    {"K", I32{32767}, Variant(I16{32767})},
    {"K", I32{32768}, kRefused},
    {"K", I32{-32769}, kRefused},
    {"K", true, Variant(I16{1})},
    {"K", "-123", Variant(I16{-123})},
    {"K", "40000", kRefused},
    {"K", "12 ", kRefused},
    {"K", " 12", kRefused},
    {"K", "+5", kRefused},
    {"K", "", kRefused},
    {"K", "-", kRefused},
    {"K", "1.5", kRefused},
    {"K", "99999999999999999999999", kRefused},
    {"K", Variant(), Variant()},
    {"L", I32{-2147483647 - 1}, Variant(I32{-2147483647 - 1})},
    {"L", I16{-5}, Variant(I32{-5})},
    {"L", "2147483647", Variant(I32{2147483647})},
    {"L", "-2147483648", Variant(I32{-2147483647 - 1})},
    {"L", "2147483648", kRefused},
    {"L", false, Variant(I32{0})},
    {"L", Variant(engine::VariantArray{}), kRefused},
    {"B", true, Variant(true)},
    {"B", I16{0}, Variant(false)},
    {"B", I32{-3}, Variant(true)},
    {"B", "TRUE", Variant(true)},
    {"B", "False", Variant(false)},
    {"B", "ja", kRefused},
    {"B", "1", kRefused},
    {"B", Variant(), Variant()},
};

class ValueConversionTest : public ::testing::TestWithParam<ConversionCase> {
protected:
    // Runs once before the first case; the size 5 given to T is what the text cases measure
    // against.
    static void SetUpTestSuite() {
        s_dir = std::make_unique<testsupport::TempDir>();
        const std::string path = s_dir->file("werte.vdb");
        testsupport::createVdb(path, {{"Werte",
                                       "",
                                       {{"T", FieldType::Text, 5},
                                        {"K", FieldType::Int16, 0},
                                        {"L", FieldType::Int32, 0},
                                        {"B", FieldType::Bool, 0}},
                                       {}}});
        s_database = enginetest::openDb(path);
    }
    // Resets the database first, while the folder that holds its file still exists.
    static void TearDownTestSuite() {
        s_database.reset();
        s_dir.reset();
    }

    // Static members, shared by every case of both tests.
    static inline std::unique_ptr<testsupport::TempDir> s_dir;
    static inline std::shared_ptr<engine::Database> s_database;
};

TEST_P(ValueConversionTest, StoresConvertedValueOrRefusesWithoutStoring) {
    const ConversionCase& c = GetParam();
    auto table = s_database->Tables()->Item(Variant("Werte"));
    // Starts each case from an empty table, so the RecordCount check below sees only this case's
    // record.
    table->DeleteAllRecords();
    auto field = table->Fields()->Item(Variant(c.field));
    // The new record reaches the table only through Update, which the refusal branch never calls.
    table->AddNew(table->NewRecordBuffer(0));
    if (!c.stored) {
        try {
            field->SetValue(c.input);
            FAIL() << "value accepted";
        } catch (const engine::Error& error) {
            EXPECT_EQ(error.code(), codes::ValueRefused);
            // The description must name the field inside „ and “ quotes.
            EXPECT_NE(error.description().find(std::string("„") + c.field + "“"), std::string::npos)
                << error.description();
        }
        EXPECT_EQ(table->RecordCount(), 0);
        return;
    }
    // On a refused case the code returns above, so here the write is expected to succeed.
    field->SetValue(c.input);
    table->Update(32);
    table->MoveFirst(32);
    ASSERT_FALSE(table->Eof());
    EXPECT_EQ(field->Value(), *c.stored);
    for (const char* other : {"T", "K", "L", "B"}) {  // unwritten fields stay empty
        if (std::string(other) != c.field) {
            EXPECT_TRUE(table->Fields()->Item(Variant(other))->Value().isEmpty());
        }
    }
}

// The probe also knows the value a read then returns, as a comparison of a copy needs it.
TEST_P(ValueConversionTest, ProbeRefusesExactlyWhatAWriteRefusesAndKnowsTheValueReadBack) {
    const ConversionCase& c = GetParam();
    const std::string name = c.field;
    // Maps the field's name to the type SetUpTestSuite gave it.
    const FieldType type = name == "T"   ? FieldType::Text
                           : name == "K" ? FieldType::Int16
                           : name == "L" ? FieldType::Int32
                                         : FieldType::Bool;
    // Size 5 is passed for every type; only the text field is declared with it.
    engine::sqlite::ValueProbe probe({name, type, 5});
    // Refusal::None has to line up with whether the case expects a stored value.
    EXPECT_EQ(probe.tryValue(c.input) == engine::sqlite::Refusal::None, c.stored.has_value());
    if (!c.stored) return;
    EXPECT_TRUE(probe.holdsStored(*c.stored));
    EXPECT_FALSE(probe.holdsStored(Variant("anders")));
    // The case T with I16 -7 stores the text "-7", so a 32-bit -7 must not count as held; the
    // comparison checks the type as well as the number.
    EXPECT_FALSE(probe.holdsStored(Variant(std::int32_t{-7})));
}

// Cases carry no name generator, so gtest numbers them.
INSTANTIATE_TEST_SUITE_P(Table, ValueConversionTest, ::testing::ValuesIn(kCases));

}  // namespace
