#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "FaultVfs.h"
#include "SampleFiles.h"
#include "TempDir.h"
#include "TestDatabase.h"
#include "engine/Database.h"
#include "engine/DbServer.h"
#include "engine/Error.h"
#include "engine/ErrorCodes.h"
#include "engine/Field.h"
#include "engine/Fields.h"
#include "engine/Table.h"
#include "engine/Tables.h"
#include "engine/sqlite/SqliteEngine.h"

// Encrypting, decrypting and changing a password while writes fail, the disk fills up or the
// process is killed: the file at the path is always the old one or the new one, whole, each
// user's access as the call said.
namespace reliability {
namespace {

using namespace testsupport;  // the sample tables and their records

namespace fs = std::filesystem;
using engine::sqlite::Protection;

constexpr int kKunden = 3000;  // a few pages per table
constexpr int kTermine = 300;
const std::string kMeier = "MEIER";
const std::string kMeierPassword = "m-eins";
const std::string kMueller = "MÜLLER";
const std::string kMuellerPassword = "m-zwei";
const std::string kNewPassword = "ganz-neu";

// A file with Kunden and Termine and three users: kUser, kMeier and kMueller.
void copySample(const std::string& to, Protection protection) {
    static const TempDir samples;
    const std::string made =
        samples.file(protection == Protection::Encrypted ? "verschluesselt.vdb" : "offen.vdb");
    if (!fs::exists(made)) {
        engine::sqlite::Schema schema;
        schema.users = {
            {kUser, kPassword, {}}, {kMeier, kMeierPassword, {}}, {kMueller, kMuellerPassword, {}}};
        schema.tables = {kundenTable(), termineTable()};
        engine::sqlite::createDatabase(made, schema, protection);
        appendRows(made, "Kunden", kundenRows(kKunden));
        appendRows(made, "Termine", termineRows(kTermine));
    }
    fs::copy_file(made, to, fs::copy_options::overwrite_existing);
}

// A login and whether it opens the file.
struct Access {
    std::string user;
    std::string password;
    bool opens;
};

// What a whole file at the path is: its protection and its users' access; kUser opens it.
// Where the protection does not change, the new file's first login tells it from the old one.
struct FileState {
    const char* name;
    bool encrypted;
    std::vector<Access> access;
};

// One change of a file: the sample it starts from, the call, and the file before and after.
struct Change {
    const char* name;
    Protection sample;
    std::function<void(const std::string& path)> run;
    FileState before;
    FileState after;
};

void PrintTo(const Change& change, std::ostream* out) {
    *out << change.name;
}

const std::vector<Access> kBothOpen = {{kMueller, kMuellerPassword, true},
                                       {kMeier, kMeierPassword, true}};

const Change kChanges[] = {
    {"Encrypt",
     Protection::Plain,
     [](const std::string& path) {
         engine::sqlite::encryptFile(path, {{kUser, kPassword, {}}, {kMeier, kMeierPassword, {}}},
                                     {kMueller});
     },
     {"plain", false, kBothOpen},
     {"encrypted without MÜLLER",
      true,
      {{kMueller, kMuellerPassword, false}, {kMeier, kMeierPassword, true}}}},
    {"Decrypt",
     Protection::Encrypted,
     [](const std::string& path) { engine::sqlite::decryptFile(path, kMeier, kMeierPassword); },
     {"encrypted", true, kBothOpen},
     {"plain", false, kBothOpen}},
    {"PasswdEncrypted",
     Protection::Encrypted,
     [](const std::string& path) {
         engine::sqlite::changePassword(path, kUser, kPassword, kMeier, kNewPassword);
     },
     {"old password", true, {{kMeier, kMeierPassword, true}, {kMeier, kNewPassword, false}}},
     {"new password", true, {{kMeier, kNewPassword, true}, {kMeier, kMeierPassword, false}}}},
    {"PasswdPlain",
     Protection::Plain,
     [](const std::string& path) {
         engine::sqlite::changePassword(path, kUser, kPassword, kMeier, kNewPassword);
     },
     {"old password", false, {{kMeier, kMeierPassword, true}, {kMeier, kNewPassword, false}}},
     {"new password", false, {{kMeier, kNewPassword, true}, {kMeier, kMeierPassword, false}}}},
};

bool opens(const std::string& path, const Access& login) {
    try {
        engine::sqlite::createServer()->OpenDatabase(path, login.user, login.password,
                                                     engine::open_flags::ReadOnly);
        return true;
    } catch (const engine::Error& error) {
        if (error.code() != engine::codes::AccessDenied) throw;
        return false;
    }
}

// Opens path with kUser for writing, as the copy opens a target (which recovers a plain file
// left mid-write): it holds every record of the sample and is sound.
void expectEveryRecord(const std::string& path) {
    const auto database = engine::sqlite::createServer()->OpenDatabase(path, kUser, kPassword,
                                                                       engine::open_flags::Target);
    EXPECT_EQ(engine::sqlite::checkIntegrity(*database), std::vector<std::string>{});
    for (const auto& [table, rows] :
         {std::pair{"Kunden", kundenRows(kKunden)}, std::pair{"Termine", termineRows(kTermine)}}) {
        auto records = database->Tables()->Item(engine::Variant(table));
        auto fields = records->Fields();
        std::vector<Row> stored;
        for (records->MoveFirst(32); !records->Eof(); records->Move(1, 32)) {
            stored.push_back(Row{fields->ItemAt(0)->Value(), fields->ItemAt(1)->Value()});
        }
        EXPECT_EQ(stored, rows) << table;
    }
}

class ProtectionChangeTest : public testing::TestWithParam<Change> {
protected:
    // A fresh copy of the sample in a folder of its own.
    std::string freshFile() {
        m_folder = m_dir.path() / ("lauf" + std::to_string(++m_runs));
        fs::create_directory(m_folder);
        const std::string path = (m_folder / "kunden.vdb").string();
        copySample(path, GetParam().sample);
        return path;
    }

    // The file is one of the two states, whole: every record, a sound file, each login as the
    // state says; returns which. Only the file itself is in the folder, and, after a killed
    // process, the hidden file it was building and a rollback journal that SQLite left unused.
    const FileState& expectOldOrNew(const std::string& path, bool killed) {
        const Change& change = GetParam();
        expectEveryRecord(path);
        const Access& telling = change.after.access.front();
        const bool isNew =
            change.before.encrypted != change.after.encrypted
                ? engine::sqlite::encryptionOf(path).encrypted == change.after.encrypted
                : opens(path, telling) == telling.opens;
        const FileState& state = isNew ? change.after : change.before;
        EXPECT_EQ(engine::sqlite::encryptionOf(path).encrypted, state.encrypted) << state.name;
        for (const Access& login : state.access) {
            EXPECT_EQ(opens(path, login), login.opens) << state.name << ": " << login.user;
        }
        for (const auto& entry : fs::directory_iterator(m_folder)) {
            const std::string name = entry.path().filename().string();
            if (name == "kunden.vdb") continue;
            EXPECT_TRUE(killed &&
                        (name.starts_with(".kunden.vdb.tmp-") || name == "kunden.vdb-journal"))
                << "left behind: " << name;
        }
        return state;
    }

    // The writes of one undisturbed change.
    int writesOfTheChange() {
        const std::string path = freshFile();
        FaultVfs vfs;
        GetParam().run(path);
        return vfs.writes();
    }

    testsupport::TempDir m_dir;
    fs::path m_folder;
    int m_runs = 0;
};

// The points to disturb a change of so many writes at, each a write's number: its first and
// last writes, some between, and one past its end, where nothing disturbs it.
std::vector<int> samplePoints(int writes) {
    std::set<int> points = {1, 2, 3, writes / 3, writes * 2 / 3, writes - 1, writes, writes + 1};
    points.erase(0);
    return {points.begin(), points.end()};
}

// The call either throws, leaving the old file, or returns, leaving the new one.
TEST_P(ProtectionChangeTest, FailedWritesLeaveTheOldFileOrTheNewOneAsTheCallSays) {
    const int writes = writesOfTheChange();
    ASSERT_GT(writes, 1);
    std::set<std::string> outcomes;
    for (const int nth : samplePoints(writes)) {
        SCOPED_TRACE("writes failing from " + std::to_string(nth) + " of " +
                     std::to_string(writes));
        const std::string path = freshFile();
        bool thrown = false;
        {
            FaultVfs vfs;
            vfs.failWritesFrom(nth, 10 /* SQLITE_IOERR */);
            try {
                GetParam().run(path);
            } catch (const engine::Error&) {
                thrown = true;
            }
        }
        const FileState& state = expectOldOrNew(path, false);
        EXPECT_EQ(&state, thrown ? &GetParam().before : &GetParam().after);
        outcomes.insert(state.name);
    }
    EXPECT_EQ(outcomes.size(), 2u) << "both the old and the new file were seen";
}

TEST_P(ProtectionChangeTest, AFullDiskLeavesTheOldFileOrTheNewOneAsTheCallSays) {
    const std::string measured = freshFile();
    const auto sizeBefore = static_cast<std::int64_t>(fs::file_size(measured));
    for (const std::int64_t room : {std::int64_t{0}, sizeBefore / 2, sizeBefore * 4}) {
        SCOPED_TRACE("room for " + std::to_string(room) + " bytes");
        const std::string path = freshFile();
        bool thrown = false;
        {
            FaultVfs vfs;
            vfs.fillDiskAfter(room);
            try {
                GetParam().run(path);
            } catch (const engine::Error&) {
                thrown = true;
            }
        }
        const FileState& state = expectOldOrNew(path, false);
        EXPECT_EQ(&state, thrown ? &GetParam().before : &GetParam().after);
    }
}

#ifdef _WIN32

TEST_P(ProtectionChangeTest, AKilledProcessLeavesTheOldFileOrTheNewOne) {
    GTEST_SKIP() << "kills a forked process";
}

#else

// The change in a child process that is killed at its nth write; true when it was killed.
bool killedAt(const Change& change, const std::string& path, int nth) {
    const pid_t child = ::fork();
    if (child == 0) {
        try {
            FaultVfs vfs;
            vfs.killAtWrite(nth);
            change.run(path);
        } catch (...) {
            ::_exit(3);
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0))
        << "the change failed in the child";
    return WIFSIGNALED(status);
}

TEST_P(ProtectionChangeTest, AKilledProcessLeavesTheOldFileOrTheNewOne) {
    const int writes = writesOfTheChange();
    std::set<std::string> outcomes;
    for (const int nth : samplePoints(writes)) {
        SCOPED_TRACE("killed at write " + std::to_string(nth) + " of " + std::to_string(writes));
        const std::string path = freshFile();
        const bool killed = killedAt(GetParam(), path, nth);
        EXPECT_EQ(killed, nth <= writes);
        outcomes.insert(expectOldOrNew(path, killed).name);
    }
    EXPECT_EQ(outcomes.size(), 2u) << "both the old and the new file were seen";
}

#endif

INSTANTIATE_TEST_SUITE_P(Changes, ProtectionChangeTest, testing::ValuesIn(kChanges),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace reliability
