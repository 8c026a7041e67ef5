#include <gtest/gtest.h>
#include <sqlite3.h>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <functional>
#include <set>
#include <string>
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
// process is killed: the file at the path is the old one or the new one, whole, each user's
// access as the call said.
namespace reliability {
namespace {

using namespace testsupport;  // the sample tables and their records

namespace fs = std::filesystem;
using engine::sqlite::Protection;

constexpr int kKunden = 3000;  // a few pages per table
const std::string kMeier = "MEIER";
const std::string kMueller = "MÜLLER";

// A login and whether it opens the file.
struct Access {
    std::string user;
    std::string password;
    bool opens;
};

// A whole file at the path: its protection and its users' access (kUser opens it). Where the
// protection stays, the first login tells the new file from the old one.
struct FileState {
    const char* name;
    bool encrypted;
    std::vector<Access> access;
};

// A change of a file: the sample it starts from, the call, the file before and after.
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

const std::vector<Access> kBothOpen = {{kMueller, "m-zwei", true}, {kMeier, "m-eins", true}};
const std::vector<Access> kOldPassword = {{kMeier, "neu", false}, {kMeier, "m-eins", true}};
const std::vector<Access> kNewPassword = {{kMeier, "neu", true}, {kMeier, "m-eins", false}};

void changeMeiersPassword(const std::string& path) {
    engine::sqlite::changePassword(path, kUser, kPassword, kMeier, "neu");
}

const Change kChanges[] = {
    {"Encrypt",
     Protection::Plain,
     [](const std::string& path) {
         engine::sqlite::encryptFile(path, {{kUser, kPassword, {}}, {kMeier, "m-eins", {}}},
                                     {kMueller});
     },
     {"plain", false, kBothOpen},
     {"encrypted without MÜLLER", true, {{kMueller, "m-zwei", false}, {kMeier, "m-eins", true}}}},
    {"Decrypt",
     Protection::Encrypted,
     [](const std::string& path) { engine::sqlite::decryptFile(path, kMeier, "m-eins"); },
     {"encrypted", true, kBothOpen},
     {"plain", false, kBothOpen}},
    {"PasswdEncrypted",
     Protection::Encrypted,
     changeMeiersPassword,
     {"old password", true, kOldPassword},
     {"new password", true, kNewPassword}},
    {"PasswdPlain",
     Protection::Plain,
     changeMeiersPassword,
     {"old password", false, kOldPassword},
     {"new password", false, kNewPassword}},
};

// A file with Kunden and Termine and the users kUser, kMeier and kMueller.
void copySample(const std::string& to, Protection protection) {
    static const TempDir samples;
    const std::string made = samples.file(protection == Protection::Encrypted ? "e.vdb" : "p.vdb");
    if (!fs::exists(made)) {
        engine::sqlite::Schema schema;
        schema.users = {{kUser, kPassword, {}}, {kMeier, "m-eins", {}}, {kMueller, "m-zwei", {}}};
        schema.tables = {kundenTable(), termineTable()};
        engine::sqlite::createDatabase(made, schema, protection);
        appendRows(made, "Kunden", kundenRows(kKunden));
        appendRows(made, "Termine", termineRows(kKunden / 10));
    }
    fs::copy_file(made, to, fs::copy_options::overwrite_existing);
}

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

// Opened as the copy opens a target (which recovers a plain file left mid-write), the file is
// sound and holds every record of the sample.
void expectEveryRecord(const std::string& path) {
    const auto database = engine::sqlite::createServer()->OpenDatabase(path, kUser, kPassword,
                                                                       engine::open_flags::Target);
    EXPECT_EQ(engine::sqlite::checkIntegrity(*database), std::vector<std::string>{});
    for (const auto& [name, rows] :
         {std::pair{"Kunden", kundenRows(kKunden)}, {"Termine", termineRows(kKunden / 10)}}) {
        const auto table = database->Tables()->Item(engine::Variant(name));
        const auto fields = table->Fields();
        std::vector<Row> stored;
        for (table->MoveFirst(32); !table->Eof(); table->Move(1, 32)) {
            stored.push_back(Row{fields->ItemAt(0)->Value(), fields->ItemAt(1)->Value()});
        }
        EXPECT_EQ(stored, rows) << name;
    }
}

// How a change is disturbed: its writes failing from one on, the disk filling up, or its
// process killed at a write; a killed process says nothing about its outcome.
struct Disturbance {
    std::string name;
    std::function<void(FaultVfs&)> arm;
    bool kills = false;
};

enum class Said { Old, New, Nothing };

// Runs change on path under disturbance, a killing one in a child process.
Said runDisturbed(const Change& change, const std::string& path, const Disturbance& disturbance) {
    if (!disturbance.kills) {
        FaultVfs vfs;
        disturbance.arm(vfs);
        try {
            change.run(path);
            return Said::New;
        } catch (const engine::Error&) {
            return Said::Old;
        }
    }
#ifdef _WIN32
    return Said::Nothing;
#else
    const pid_t child = ::fork();
    if (child == 0) {
        FaultVfs vfs;
        disturbance.arm(vfs);
        try {
            change.run(path);
        } catch (...) {
            ::_exit(3);
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) return Said::Nothing;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the change failed unkilled";
    return Said::New;
#endif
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

    // The file is whole and one of the two states, each login as that state says; returns which.
    // Nothing else is in the folder but, after a killed process, the hidden file it was building
    // and a rollback journal that SQLite never used.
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
            EXPECT_TRUE(name == "kunden.vdb" || (killed && (name.starts_with(".kunden.vdb.tmp-") ||
                                                            name == "kunden.vdb-journal")))
                << "left behind: " << name;
        }
        return state;
    }

    testsupport::TempDir m_dir;
    fs::path m_folder;
    int m_runs = 0;
};

TEST_P(ProtectionChangeTest, LeavesTheOldFileOrTheNewOneAsTheCallSaid) {
    int writes = 0;
    {
        const std::string path = freshFile();
        FaultVfs counting;
        GetParam().run(path);
        writes = counting.writes();
    }
    ASSERT_GT(writes, 1);
    std::vector<Disturbance> disturbances;
    // The first and last writes, some between, and one past the end, where nothing disturbs.
    for (const int nth : std::set<int>{1, 2, 3, writes / 2, writes - 1, writes, writes + 1}) {
        const std::string at = std::to_string(nth) + " of " + std::to_string(writes);
        disturbances.push_back({"writes failing from " + at,
                                [nth](FaultVfs& vfs) { vfs.failWritesFrom(nth, SQLITE_IOERR); }});
#ifndef _WIN32
        disturbances.push_back(
            {"killed at write " + at, [nth](FaultVfs& vfs) { vfs.killAtWrite(nth); }, true});
#endif
    }
    const auto size = static_cast<std::int64_t>(fs::file_size(m_folder / "kunden.vdb"));
    for (const std::int64_t room : {std::int64_t{0}, size / 2, size * 4}) {
        disturbances.push_back({"room for " + std::to_string(room) + " bytes",
                                [room](FaultVfs& vfs) { vfs.fillDiskAfter(room); }});
    }
    std::set<const FileState*> seen;
    for (const Disturbance& disturbance : disturbances) {
        SCOPED_TRACE(disturbance.name);
        const std::string path = freshFile();
        const Said said = runDisturbed(GetParam(), path, disturbance);
        const FileState& found = expectOldOrNew(path, disturbance.kills);
        if (said != Said::Nothing) {
            EXPECT_EQ(found.name, (said == Said::New ? GetParam().after : GetParam().before).name);
        }
        seen.insert(&found);
    }
    EXPECT_EQ(seen.size(), 2u) << "both the old and the new file were seen";
}

INSTANTIATE_TEST_SUITE_P(Changes, ProtectionChangeTest, testing::ValuesIn(kChanges),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace reliability
