/*
 * Checks LoadSettings and SaveSettings against an in-memory store and a fake form: the three keys
 * they touch under VeltronaDBCopy/Startup and their order, the defaults for missing keys, exact
 * round trips of awkward texts, and that a store failure passes out of either call after the work
 * done before it.
 */
#include "settings/Settings.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <stdexcept>

#include "MemorySettingsStore.h"
#include "settings/SettingsForm.h"

namespace {

using dbcopy::FormText;
using testsupport::MemorySettingsStore;
using Address = MemorySettingsStore::Address;

// The three remembered text boxes of the window, in memory.
class FakeForm : public dbcopy::SettingsForm {
public:
    // at() throws std::out_of_range for a box the map lacks, so a call touching any box beyond
    // these three fails the test.
    std::string settingText(FormText field) const override { return texts.at(field); }
    void setSettingText(FormText field, const std::string& text) override { texts[field] = text; }

    // The three boxes start empty; a test that assigns its own map replaces all of them.
    std::map<FormText, std::string> texts{
        {FormText::txtDatabase, ""}, {FormText::txtUsername, ""}, {FormText::txtDatabaseDest, ""}};
};

// A store whose reads fail from the nth on.
class UnreadableStore : public MemorySettingsStore {
public:
    std::string readSetting(const std::string& app, const std::string& section,
                            const std::string& key, const std::string& defaultText) override {
        // The first read is served from memory; the second and every later one throw.
        if (++m_reads >= 2) throw std::runtime_error("settings store not readable");
        return MemorySettingsStore::readSetting(app, section, key, defaultText);
    }

private:
    int m_reads = 0;
};

// App, section and key; the tests compare the store's recorded reads and writes with these in this
// order.
const Address kSource{"VeltronaDBCopy", "Startup", "SourceDatabase"};
const Address kUser{"VeltronaDBCopy", "Startup", "UserName"};
const Address kDest{"VeltronaDBCopy", "Startup", "DestDatabase"};

TEST(Settings, DefaultsWhenNoKeyExists) {
    MemorySettingsStore store;
    FakeForm form;
    dbcopy::LoadSettings(store, form);

#if defined(_WIN32)
    // The platform's default folder, expected in both database boxes and from
    // defaultDatabaseFolder.
    const std::string folder = "C:\\ProgramData\\VelDB\\Veltrona CRM 2010";
#else
    const std::string folder = "/var/lib/VelDB/Veltrona CRM 2010";
#endif
    EXPECT_EQ(form.texts[FormText::txtDatabase], folder);
    EXPECT_EQ(form.texts[FormText::txtUsername], "ADMIN");
    EXPECT_EQ(form.texts[FormText::txtDatabaseDest], folder);
    EXPECT_EQ(dbcopy::defaultDatabaseFolder(), folder);
}

TEST(Settings, LoadReadsTheThreeKeysInOrder) {
    MemorySettingsStore store;
    FakeForm form;
    dbcopy::LoadSettings(store, form);
    // The store is empty, yet each of the three reads is recorded, source first.
    EXPECT_EQ(store.reads, (std::vector<Address>{kSource, kUser, kDest}));
}

TEST(Settings, SaveWritesOnlyTheThreeBoxesInOrderUnderTheProgramTitle) {
    MemorySettingsStore store;
    FakeForm form;
    form.texts = {{FormText::txtDatabase, "/data/quelle.vdb"},
                  {FormText::txtUsername, "Verwalter"},
                  {FormText::txtDatabaseDest, "/data/ziel.vdb"}};
    dbcopy::SaveSettings(store, form);

    EXPECT_EQ(store.writes, (std::vector<Address>{kSource, kUser, kDest}));
    EXPECT_EQ(store.values,
              (std::map<Address, std::string>{
                  {kSource, "/data/quelle.vdb"}, {kUser, "Verwalter"}, {kDest, "/data/ziel.vdb"}}));
}

// Values come back exactly as they were saved: nothing trimmed, an empty text stays empty, and
// only a missing key brings back a default.
struct RoundTripCase {
    const char* label;
    std::string database;
    std::string user;
    std::string dest;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const RoundTripCase& values, std::ostream* out) {
    *out << values.label;
}

class SettingsRoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(SettingsRoundTrip, ValuesComeBackUnchanged) {
    const RoundTripCase& values = GetParam();
    MemorySettingsStore store;
    FakeForm saved;
    saved.texts = {{FormText::txtDatabase, values.database},
                   {FormText::txtUsername, values.user},
                   {FormText::txtDatabaseDest, values.dest}};
    dbcopy::SaveSettings(store, saved);

    FakeForm loaded;
    dbcopy::LoadSettings(store, loaded);
    // Comparing whole maps also catches a box left unfilled or an extra one.
    EXPECT_EQ(loaded.texts, saved.texts);
}

INSTANTIATE_TEST_SUITE_P(
    Values, SettingsRoundTrip,
    testing::Values(
        RoundTripCase{"EmptiedUserName", "/a.vdb", "", "/b.vdb"},
        RoundTripCase{"AllEmpty", "", "", ""},
        RoundTripCase{"SpacesKept", "  /a b.vdb ", " ADMIN ", "\t/ziel.vdb  "},
        RoundTripCase{"Umlauts", "/Daten/Kundenübersicht.vdb", "Jürgen Größe", "/Ä/ö.vdb"},
        RoundTripCase{"Backslashes", "C:\\Daten\\a.vdb", "DOM\\admin", "\\\\server\\b.vdb"}),
    [](const testing::TestParamInfo<RoundTripCase>& info) { return info.param.label; });

TEST(Settings, FailingWriteIsPassedOnAndSkipsTheKeysAfterIt) {
    MemorySettingsStore store;
    // The second write throws, so only the source key is written and the destination key is never
    // reached.
    store.failAtWrite = 2;
    FakeForm form;
    form.texts[FormText::txtDatabase] = "/a.vdb";

    EXPECT_THROW(dbcopy::SaveSettings(store, form), std::runtime_error);
    EXPECT_EQ(store.writes, std::vector<Address>{kSource});
}

TEST(Settings, FailingReadIsPassedOnAfterTheBoxesFilledBeforeIt) {
    UnreadableStore store;
    FakeForm form;
    // The second read, the user key, throws, so this box keeps its old text while the first box
    // already holds its default.
    form.texts[FormText::txtUsername] = "vorher";

    EXPECT_THROW(dbcopy::LoadSettings(store, form), std::runtime_error);
    EXPECT_EQ(form.texts[FormText::txtDatabase], dbcopy::defaultDatabaseFolder());
    EXPECT_EQ(form.texts[FormText::txtUsername], "vorher");
}

}  // namespace
