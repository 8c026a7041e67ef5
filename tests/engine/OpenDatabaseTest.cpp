/*
 * Exercises opening a database file through the engine: missing paths, refused logins, read-only
 * opens, locks held by other connections and objects that outlive their database. A fixture
 * creates daten.vdb with the standard tables and two Kunden rows before each test. LockHolder
 * stands in for a second writer by keeping a SQLite transaction open on a raw connection for its
 * lifetime. On POSIX, a forked child probes SQLite's reserved lock byte so that locks held by this
 * process can be seen from outside it.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "EngineTestFiles.h"
#include "FileBytes.h"
#include "RawSqlite.h"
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
using enginetest::openDb;

class OpenDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::createVdb(m_path, enginetest::standardTables());
        testsupport::appendRows(m_path, "Kunden",
                                {{std::int32_t{1}, "Anna", true, std::int16_t{3}},
                                 {std::int32_t{2}, "Bernd", false, Variant()}});
    }

    testsupport::TempDir m_dir;
    // Must stay declared after m_dir: members are initialized in declaration order, and m_dir.file
    // needs m_dir constructed.
    std::string m_path = m_dir.file("daten.vdb");
};

TEST_F(OpenDatabaseTest, MissingFileFolderOrEmptyPathIsFileNotFound) {
    const std::string missing = m_dir.file("fehlt.vdb");
    try {
        openDb(missing);
        FAIL() << "no error";
    } catch (const engine::Error& error) {
        EXPECT_EQ(error.code(), codes::FileNotFound);
        EXPECT_EQ(error.description(), "Die Datei „" + missing + "“ wurde nicht gefunden.");
    }
    // A directory path and an empty path are refused with the same code as a missing file.
    EXPECT_EQ(codeOf([&] { openDb(m_dir.path().string()); }), codes::FileNotFound);
    EXPECT_EQ(codeOf([&] { openDb(""); }), codes::FileNotFound);
    // Opening must not create the file it failed to find.
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(OpenDatabaseTest, WrongUserAndWrongPasswordGiveTheSameRefusal) {
    auto server = engine::sqlite::createServer();
    std::string messages[2];
    // One unknown user with the right password, one known user with a wrong one; both must give
    // AccessDenied and the same text, so the message never shows which half was wrong.
    const std::pair<std::string, std::string> attempts[] = {{"NIEMAND", testsupport::kPassword},
                                                            {testsupport::kUser, "falsch"}};
    for (int i = 0; i < 2; ++i) {
        try {
            server->OpenDatabase(m_path, attempts[i].first, attempts[i].second, 0x30010);
            FAIL() << "opened with " << attempts[i].first;
        } catch (const engine::Error& error) {
            EXPECT_EQ(error.code(), codes::AccessDenied);
            messages[i] = error.description();
        }
    }
    EXPECT_EQ(messages[0], "Benutzername oder Kennwort ist falsch.");
    EXPECT_EQ(messages[0], messages[1]);
}

TEST_F(OpenDatabaseTest, UserNameMatchesCaseInsensitivelyPasswordDoesNot) {
    auto server = engine::sqlite::createServer();
    EXPECT_NE(server->OpenDatabase(m_path, "admin", testsupport::kPassword, 0x30010), nullptr);
    EXPECT_EQ(codeOf([&] { server->OpenDatabase(m_path, "ADMIN", "GEHEIM", 0x30010); }),
              codes::AccessDenied);
}

// The server remembers verified logins; that must never let a password through that the
// stored hash of another file does not match.
TEST_F(OpenDatabaseTest, ALoginVerifiedForOneFileOpensNoOtherWithADifferentPassword) {
    const std::string other = m_dir.file("andere.vdb");
    // other has the same user as m_path but the password "anderes", with the same protection as
    // the fixture's file.
    engine::sqlite::createDatabase(
        other, {{{testsupport::kUser, "anderes"}}, enginetest::standardTables()},
        testsupport::fileProtection());
    auto server = engine::sqlite::createServer();
    // The second round runs after the server has already verified kUser against both files, so any
    // login it remembers is in play.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_NE(server->OpenDatabase(m_path, testsupport::kUser, testsupport::kPassword, 0x30030),
                  nullptr);
        // kPassword, just accepted for m_path, must still be refused for other.
        EXPECT_EQ(codeOf([&] {
                      server->OpenDatabase(other, testsupport::kUser, testsupport::kPassword,
                                           0x30030);
                  }),
                  codes::AccessDenied);
        EXPECT_NE(server->OpenDatabase(other, testsupport::kUser, "anderes", 0x30030), nullptr);
    }
}

TEST_F(OpenDatabaseTest, ReadOnlyOpenLeavesFileByteIdenticalAndRefusesWrites) {
    // Snapshot taken before the open and compared after the database is released at the end of the
    // scope.
    const std::string before = testsupport::fileBytes(m_path);
    {
        auto database = openDb(m_path, 0x30030);
        enginetest::readAll(*database);
        auto kunden = database->Tables()->Item(Variant("Kunden"));
        // Each kind of write, from adding a record to key storage, must be refused with ReadOnly
        // rather than ignored.
        EXPECT_EQ(codeOf([&] { kunden->AddNew(kunden->NewRecordBuffer(0)); }), codes::ReadOnly);
        EXPECT_EQ(codeOf([&] { kunden->Fields()->ItemAt(0)->SetValue(std::int32_t{5}); }),
                  codes::ReadOnly);
        EXPECT_EQ(codeOf([&] { kunden->Update(32); }), codes::ReadOnly);
        EXPECT_EQ(codeOf([&] { kunden->DeleteAllRecords(); }), codes::ReadOnly);
        EXPECT_EQ(codeOf([&] { kunden->Indexes()->ItemAt(0)->Rebuild(); }), codes::ReadOnly);
        EXPECT_EQ(codeOf([&] { database->PrepareKeyStorage(false); }), codes::ReadOnly);
        EXPECT_EQ(codeOf([&] { database->KeyStorageAccess(true); }), codes::ReadOnly);
        // Still the two fixture rows after all the refused writes.
        EXPECT_EQ(kunden->RecordCount(), 2);
    }
    // Byte-identical after closing: the read-only open changed nothing in the file.
    EXPECT_EQ(testsupport::fileBytes(m_path), before);
    // No rollback journal file remains next to the database.
    EXPECT_FALSE(std::filesystem::exists(m_path + "-journal"));
}

// Another connection that holds the write lock, as a second process would.
class LockHolder {
public:
    LockHolder(const std::string& path, const char* begin)
        : m_connection(path, SQLITE_OPEN_READWRITE) {
        // locked is true only when both the begin and a write inside the transaction succeed; the
        // UPDATE sets each name to itself and changes no data.
        m_locked =
            sqlite3_exec(m_connection.handle(), begin, nullptr, nullptr, nullptr) == SQLITE_OK &&
            sqlite3_exec(m_connection.handle(), "UPDATE vdb_tables SET name = name", nullptr,
                         nullptr, nullptr) == SQLITE_OK;
    }
    bool locked() const { return m_locked; }
    // Rolling back ends the transaction and releases its lock.
    ~LockHolder() { sqlite3_exec(m_connection.handle(), "ROLLBACK", nullptr, nullptr, nullptr); }

private:
    testsupport::RawConnection m_connection;
    bool m_locked = false;
};

TEST_F(OpenDatabaseTest, FileWrittenByAnotherConnectionIsFileLocked) {
    {
        LockHolder writer(m_path, "BEGIN IMMEDIATE");
        ASSERT_TRUE(writer.locked());
        // The default open is refused under BEGIN IMMEDIATE, while the open with 0x30030 below
        // still succeeds and sees both committed rows.
        EXPECT_EQ(codeOf([&] { openDb(m_path); }), codes::FileLocked);
        auto reader = openDb(m_path, 0x30030);  // a reader may still look at the old state
        EXPECT_EQ(reader->Tables()->Item(Variant("Kunden"))->RecordCount(), 2);
    }
    {
        LockHolder writer(m_path, "BEGIN EXCLUSIVE");
        ASSERT_TRUE(writer.locked());
        // Under BEGIN EXCLUSIVE even the open that succeeded above is refused.
        EXPECT_EQ(codeOf([&] { openDb(m_path, 0x30030); }), codes::FileLocked);
    }
    // Both holders rolled back on leaving their scopes, so a default open works again.
    EXPECT_NE(openDb(m_path), nullptr);
}

TEST_F(OpenDatabaseTest, LockTakenAfterOpeningMakesTheWriteFail) {
    auto database = openDb(m_path);
    auto table = database->Tables()->Item(Variant("Leer"));
    LockHolder writer(m_path, "BEGIN IMMEDIATE");
    ASSERT_TRUE(writer.locked());
    // AddNew must not throw here; the lock is met at Update, and the failed write leaves the table
    // empty.
    table->AddNew(table->NewRecordBuffer(0));
    EXPECT_EQ(codeOf([&] { table->Update(32); }), codes::FileLocked);
    EXPECT_EQ(table->RecordCount(), 0);
}

TEST_F(OpenDatabaseTest, ObjectsOfAReleasedDatabaseFailCleanly) {
    auto database = openDb(m_path);
    auto table = database->Tables()->Item(Variant("Kunden"));
    auto field = table->Fields()->Item(Variant("Name"));
    auto index = table->Indexes()->ItemAt(0);
    // Drops the last shared_ptr to the database while field, table and index are still held.
    database.reset();
    // Any nonzero engine code passes; each call must raise an engine error.
    EXPECT_NE(codeOf([&] { field->Value(); }), 0);
    EXPECT_NE(codeOf([&] { table->MoveFirst(32); }), 0);
    EXPECT_NE(codeOf([&] { table->AddNew(table->NewRecordBuffer(0)); }), 0);
    EXPECT_NE(codeOf([&] { index->Rebuild(); }), 0);
    // The file is closed: a writer can take it at once.
    LockHolder writer(m_path, "BEGIN EXCLUSIVE");
    EXPECT_TRUE(writer.locked());
}

}  // namespace

#if defined(_WIN32)

TEST_F(OpenDatabaseTest, ClosingAReadOnlyOpenKeepsAnotherConnectionsLock_NeedsPosixFork) {
    // Shown as skipped on Windows, where fork is not available.
    GTEST_SKIP() << "asks a forked child for the lock";
}

#else

namespace {

// Whether another process than this one holds SQLite's reserved lock on path (the byte after
// SQLite's pending byte), asked from a forked child.
bool anotherProcessSeesTheWriteLock(const std::string& path) {
    // F_GETLK never reports the calling process's own locks as conflicts, so the probe must run in
    // another process to see this one's locks.
    const pid_t child = fork();
    if (child == 0) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = 0x40000001;
        lock.l_len = 1;
        // held means some process holds a lock that conflicts with a write lock on that one byte;
        // a failed open counts as not held.
        const bool held = fd >= 0 && fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
        // _exit skips the atexit handlers and stream flushes that the forked copy of the test
        // process must not run.
        _exit(held ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A failed fork returns -1, which child > 0 counts as not seen.
    return child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

// A read-only open reads its file through a second handle as well; closing that handle must not
// drop the locks this process holds on the file through another connection.
TEST_F(OpenDatabaseTest, ClosingAReadOnlyOpenKeepsAnotherConnectionsLock) {
    LockHolder writer(m_path, "BEGIN IMMEDIATE");
    ASSERT_TRUE(writer.locked());
    // Checks the probe itself first, so the last check measures the read-only open and not a probe
    // that never sees a lock.
    ASSERT_TRUE(anotherProcessSeesTheWriteLock(m_path));
    // Opens, reads everything and releases the database within one statement.
    enginetest::readAll(*openDb(m_path, engine::open_flags::ReadOnly));
    // POSIX record locks belong to the process, and closing any descriptor of the file drops all
    // of them; this holds only if the read-only open's extra handle closes without doing that.
    EXPECT_TRUE(anotherProcessSeesTheWriteLock(m_path));
}

#endif
