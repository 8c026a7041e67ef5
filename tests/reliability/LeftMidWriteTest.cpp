#include <gtest/gtest.h>
#include <sqlite3.h>

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "FaultVfs.h"
#include "ImportRig.h"
#include "MemoryLogView.h"
#include "SampleFiles.h"
#include "StoredRecords.h"
#include "TempDir.h"
#include "TestDatabase.h"
#include "VdbProgram.h"
#include "engine/Database.h"
#include "engine/Error.h"
#include "engine/Field.h"
#include "engine/Fields.h"
#include "engine/Table.h"
#include "engine/Tables.h"
#include "engine/sqlite/SqliteEngine.h"

// A target that a full disk or a killed process left mid-write, its write-ahead log or its
// rollback journal beside it: vdb info says that it needs mending and changes nothing, and
// vdb repair restores it with every record it had stored.
namespace reliability {
namespace {

using namespace testsupport;  // the import rig and its sample files

namespace fs = std::filesystem;

constexpr int kKunden = 30'000;
constexpr int kCommitted = 1000;  // records a target holds before a transaction is left open

struct Files {
    std::string source;
    std::string target;
};

// Adds records to the target's Kunden in one transaction until some of its pages have reached
// the file (the transaction outgrew SQLite's cache), then calls then inside the transaction.
void growTransactionIntoTheFile(const std::string& target, const std::function<void()>& then) {
    createVdb(target, {kundenTable(), termineTable()});
    appendRows(target, "Kunden", kundenRows(kCommitted));
    const std::uintmax_t committedSize = fs::file_size(target);
    auto database = engine::sqlite::createServer()->OpenDatabase(target, kUser, kPassword, 0);
    auto kunden = database->Tables()->Item(engine::Variant("Kunden"));
    auto fields = kunden->Fields();
    engine::sqlite::inTransaction(*database, [&] {
        for (int first = kCommitted + 1; first < 2'000'000; first += 1000) {
            for (const Row& row : kundenRows(1000, first)) {
                kunden->AddNew(kunden->NewRecordBuffer(0));
                fields->ItemAt(0)->SetValue(row[0]);
                fields->ItemAt(1)->SetValue(row[1]);
                kunden->Update(32);
            }
            if (fs::file_size(target) > committedSize) return then();
        }
        throw std::runtime_error("no page of the transaction reached the file");
    });
}

// The disk fills up in the middle of a bulk load, with batches already in the log: folding
// the log back then writes the file's first page, which counts every page of the log, but
// none of the pages that would make the file longer.
void fullDiskInALoad(const Files& files) {
    copyLargeSource(files.source, kKunden, 10);
    FaultVfs vfs;
    ImportRig rig;
    rig.useFiles(files.source, files.target);
    bool filled = false;
    rig.yield.onYieldNow = [&] {
        if (!filled && rig.logText().ends_with("Exportvorgang für Tabelle Kunden beginnt.\r\n")) {
            vfs.fillDiskAfter(512 * 1024);  // a few batches of the load, not the whole table
            filled = true;
        }
    };
    rig.run();
    vfs.disarm();
    ASSERT_TRUE(filled) << rig.logText();
}

// Every write fails once pages of a transaction have reached the file, so that they cannot
// be taken back either: the rollback journal stays.
void failedWritesInATransaction(const Files& files) {
    FaultVfs vfs;
    try {
        growTransactionIntoTheFile(files.target, [&] { vfs.failWritesFrom(1, SQLITE_IOERR); });
        ADD_FAILURE() << "the transaction was stored";
    } catch (const engine::Error&) {
    }
    vfs.disarm();
}

#ifdef _WIN32

void killedInALoad(const Files&) {
    GTEST_SKIP() << "kills a forked import";
}

void killedInATransaction(const Files&) {
    GTEST_SKIP() << "kills a forked transaction";
}

#else

// Runs life in a child process, which writes one byte to the pipe it is given where it stops
// to be killed, and kills it there.
void killWhereItStops(const std::function<void(int pipe)>& life) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(fds[0]);
        try {
            life(fds[1]);
        } catch (...) {
            ::_exit(4);
        }
        ::_exit(3);  // it ended without stopping
    }
    ::close(fds[1]);
    char byte = 0;
    const ssize_t got = ::read(fds[0], &byte, 1);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(fds[0]);
    ASSERT_EQ(got, 1) << "the child ended before it stopped";
}

[[noreturn]] void stopHere(int pipe) {
    const char byte = 'x';
    if (::write(pipe, &byte, 1) != 1) ::_exit(2);
    for (;;) ::pause();
}

// A log pane that stops the process as soon as the line it waits for arrives.
class StoppingLogView : public MemoryLogView {
public:
    StoppingLogView(int pipe, std::string line) : m_pipe(pipe), m_line(std::move(line)) {}

    void append(std::string_view text) override {
        MemoryLogView::append(text);
        if (text.substr(0, m_line.size()) == m_line) stopHere(m_pipe);
    }

private:
    int m_pipe;
    std::string m_line;
};

void killedInALoad(const Files& files) {
    copyLargeSource(files.source, kKunden, 10);
    killWhereItStops([&](int pipe) {
        StoppingLogView view(pipe, "Kunden: 20000/30000");
        ImportRig rig(view);
        rig.useFiles(files.source, files.target);
        rig.run();
    });
}

void killedInATransaction(const Files& files) {
    killWhereItStops(
        [&](int pipe) { growTransactionIntoTheFile(files.target, [pipe] { stopHere(pipe); }); });
}

#endif

struct Leftover {
    const char* name;
    const char* unfinishedWrites;  // the file beside the target that holds them
    void (*leave)(const Files&);
    int committed;  // the records of Kunden that the repaired target holds; -1: some of the load's
};

void PrintTo(const Leftover& leftover, std::ostream* out) {
    *out << leftover.name;
}

const Leftover kLeftovers[] = {
    {"FullDiskInALoad", "-wal", fullDiskInALoad, -1},
    {"KilledInALoad", "-wal", killedInALoad, -1},
    {"FailedWritesInATransaction", "-journal", failedWritesInATransaction, kCommitted},
    {"KilledInATransaction", "-journal", killedInATransaction, kCommitted},
};

class LeftMidWriteTest : public testing::TestWithParam<Leftover> {
protected:
    ProgramRun vdb(const std::string& command) {
        return runProgram(m_dir, command + " " + shellWord(m_files.target) + " -p " + kPassword);
    }

    TempDir m_dir;
    fs::path m_folder = [this] {
        fs::create_directory(m_dir.path() / "lauf");
        return m_dir.path() / "lauf";
    }();
    Files m_files{(m_folder / "quelle.vdb").string(), (m_folder / "ziel.vdb").string()};
};

TEST_P(LeftMidWriteTest, InfoSaysItNeedsMendingWithoutChangingItAndRepairRestoresIt) {
    GetParam().leave(m_files);
    if (IsSkipped() || HasFatalFailure()) return;
    const std::string unfinished = m_files.target + GetParam().unfinishedWrites;
    ASSERT_TRUE(fs::exists(unfinished) && fs::file_size(unfinished) > 0)
        << "the target was left without unfinished writes";

    const FolderSnapshot leftBehind = snapshot(m_folder);
    const ProgramRun info = vdb("info");
    EXPECT_EQ(info.code, 3) << info.out << info.err;
    EXPECT_NE(info.out.find("\nZustand: beim letzten Schreiben nicht sauber geschlossen; "),
              std::string::npos)
        << info.out << info.err;
    EXPECT_NE(info.out.find(" „vdb repair DATEI“ stellt die Datei wieder her.\n"),
              std::string::npos)
        << info.out;
    EXPECT_EQ(snapshot(m_folder), leftBehind) << "info changed the file";

    const ProgramRun repair = vdb("repair");
    EXPECT_EQ(repair.code, 0) << repair.out << repair.err;
    EXPECT_NE(repair.out.find("Integritätsprüfung: ok"), std::string::npos) << repair.out;
    EXPECT_EQ(vdb("info").code, 0);
    const auto kunden = storedRecords(m_files.target).at("Kunden");
    if (GetParam().committed >= 0) {
        EXPECT_EQ(kunden.size(), static_cast<std::size_t>(GetParam().committed));
    }
    expectWholeRecords(kunden, kundenRows(kKunden));
}

// What the full disk left is unreadable without its log: the file alone is damaged.
TEST_F(LeftMidWriteTest, FileThatNeedsItsLogIsDamagedWithoutIt) {
    fullDiskInALoad(m_files);
    const std::string alone = m_dir.file("allein.vdb");
    fs::copy_file(m_files.target, alone);
    const ProgramRun info = runProgram(m_dir, "info " + shellWord(alone) + " -p " + kPassword);
    EXPECT_EQ(info.code, 1) << info.out << info.err;
    EXPECT_NE(info.err.find("ist keine Veltrona-Datenbank oder ist beschädigt"), std::string::npos)
        << info.err;
}

INSTANTIATE_TEST_SUITE_P(Leftovers, LeftMidWriteTest, testing::ValuesIn(kLeftovers),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace reliability
