#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>

#include "FaultVfs.h"
#include "FileBytes.h"
#include "ImportRig.h"
#include "RawSqlite.h"
#include "RunningProgram.h"
#include "TempDir.h"
#include "TestDatabase.h"
#include "VdbProgram.h"
#include "engine/Utf8Path.h"

// Encrypted files seen from outside, as someone who finds them on a disk would see them: during a
// copy, after it and after a copy killed midway, no byte that reached the disk shows a record,
// no SQLite reader reads them, and a page changed or brought from another file is found out.
namespace reliability {
namespace {

using namespace testsupport;  // the import rig and the file kinds

namespace fs = std::filesystem;

// A demo this large sorts the records of its index "Name" in more lists than one when a copy
// rebuilds it: the sorter writes temporary files.
constexpr int kCustomers = 200'000;

// Texts of the demo's records, of its catalog and its user's name.
const char* const kKnownTexts[] = {"Schneider",
                                   "Hoffmann",
                                   "Schröder",
                                   "Saarbrücken",
                                   "Düsseldorf",
                                   "Lindenstraße",
                                   "Beschwerde: Lieferverzögerung",
                                   "Kunde wünscht Rückmeldung bis Freitag.",
                                   "Aktenschrank",
                                   "Kontakte",
                                   "ADMIN"};

// text (UTF-8, characters of the first plane only) in UTF-16 of that byte order.
std::string utf16(const std::string& text, bool bigEndian) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
        unsigned unit = length == 1 ? lead : lead & (length == 2 ? 0x1Fu : 0x0Fu);
        for (std::size_t k = 1; k < length; ++k) {
            unit = unit << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
        }
        i += length;
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

// The known texts that bytes hold, each with its encoding; empty when they hold none.
std::string knownTextsIn(const std::string& bytes) {
    std::string found;
    for (const std::string text : kKnownTexts) {
        const std::pair<const char*, std::string> encodings[] = {
            {"UTF-8", text}, {"UTF-16LE", utf16(text, false)}, {"UTF-16BE", utf16(text, true)}};
        for (const auto& [encoding, encoded] : encodings) {
            if (bytes.find(encoded) != std::string::npos) found += text + " (" + encoding + "); ";
        }
    }
    return found;
}

// Each file below folder with the known texts it holds.
std::string knownTextsOnDisk(const fs::path& folder) {
    std::string found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        const std::string texts = knownTextsIn(fileBytes(engine::utf8Of(entry.path())));
        if (!texts.empty()) found += entry.path().filename().string() + ": " + texts;
    }
    return found;
}

// What plain SQLite, as every SQLite tool, says when it reads the file: "" when it can.
std::string sqliteReaderError(const std::string& path) {
    sqlite3* db = nullptr;
    std::string error;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr) !=
            SQLITE_OK) {
        error = sqlite3_errmsg(db);
    }
    sqlite3_close(db);
    return error;
}

// The demo of kCustomers customers, made once per test program by vdb demo.
const std::string& largeDemo() {
    static const TempDir dir;
    static const std::string path = [] {
        const std::string file = dir.file("demo.vdb");
        const ProgramRun made =
            runProgram(dir, "demo " + shellWord(file) + " --records " + std::to_string(kCustomers));
        if (made.code != 0) throw std::runtime_error("vdb demo failed: " + made.err);
        return file;
    }();
    return path;
}

class EncryptedFile : public testing::Test {
protected:
    void SetUp() override {
        if (!encryptedFiles()) GTEST_SKIP() << "on encrypted files only (VDB_TEST_FILES=encrypted)";
    }

    ProgramRun vdb(const std::string& arguments) { return runProgram(m_dir, arguments); }

    TempDir m_dir;
    fs::path m_folder = [this] {
        fs::create_directory(m_dir.path() / "lauf");
        return m_dir.path() / "lauf";
    }();
    std::string m_source = engine::utf8Of(m_folder / "quelle.vdb");
    std::string m_target = engine::utf8Of(m_folder / "ziel.vdb");
};

TEST_F(EncryptedFile, ACopyWritesNoRecordToAnyFileAndNoSqliteReaderReadsSourceOrTarget) {
    fs::copy_file(engine::pathFromUtf8(largeDemo()), m_folder / "quelle.vdb");
    const std::string login = " -p " + kDemoPassword;
    std::string shown = vdb("info " + shellWord(m_source) + login).out;
    for (const char* table : {"Kunden", "Termine", "Kontakte", "Produkte"}) {
        shown += vdb("dump " + shellWord(m_source) + " " + table + login).out;
    }
    for (const std::string text : kKnownTexts) {
        EXPECT_NE(shown.find(text), std::string::npos) << "the demo lacks " << text;
    }

    FaultVfs disk;
    disk.keepWrites();
    ImportRig rig;
    rig.useFiles(m_source, m_target);
    rig.form.texts[dbcopy::FormText::txtPassword] = kDemoPassword;
    ASSERT_EQ(rig.run().back(), kSuccessLine) << rig.logText();

    EXPECT_EQ(knownTextsOnDisk(m_folder), "");
    const std::pair<FileKind, const char*> kinds[] = {{FileKind::Database, "file"},
                                                      {FileKind::Log, "write-ahead log"},
                                                      {FileKind::Journal, "journal"},
                                                      {FileKind::Temporary, "temporary file"},
                                                      {FileKind::Other, "other file"}};
    for (const auto& [kind, name] : kinds) {
        EXPECT_EQ(knownTextsIn(disk.written(kind).bytes), "") << "written to a " << name;
    }
    EXPECT_GT(disk.written(FileKind::Temporary).files, 0) << "the index build sorted in memory";
    EXPECT_GT(disk.written(FileKind::Log).files, 0);
    for (const std::string& file : {m_source, m_target}) {
        EXPECT_EQ(sqliteReaderError(file), "file is not a database") << file;
    }
}

TEST_F(EncryptedFile, ACopyKilledMidwayLeavesNoRecordOnTheDiskAndNothingASqliteReaderReads) {
    fs::copy_file(engine::pathFromUtf8(largeDemo()), m_folder / "quelle.vdb");
    {
        RunningProgram copy(vdbProgram(), {"copy", m_source, m_target, "-p", kDemoPassword});
        const std::string killAt = "Kunden: 100000/" + std::to_string(kCustomers);
        bool reached = false;
        for (std::string line; !reached && copy.nextLine(line);) reached = line == killAt;
        copy.kill();
        copy.wait();
        ASSERT_TRUE(reached) << "the copy ended before " << killAt;
    }
    ASSERT_TRUE(fs::exists(m_folder / "ziel.vdb-wal") &&
                fs::file_size(m_folder / "ziel.vdb-wal") > 0)
        << "the copy was killed before it wrote its log";
    EXPECT_EQ(knownTextsOnDisk(m_folder), "");
    EXPECT_EQ(sqliteReaderError(m_target), "file is not a database");
}

// A page of the target's table Kunden changed by one bit, or put in the place of the same page
// of another copy of the same source (a page sealed whole, but with another file's key): reading
// the table fails with FileTampered and nothing else, and vdb repair names the table.
TEST_F(EncryptedFile, AChangedOrForeignPageIsFileTamperedAndRepairNamesItsTable) {
    ASSERT_EQ(vdb("demo " + shellWord(m_source) + " --records 3000").code, 0);
    const std::string other = m_dir.file("andere.vdb");
    for (const std::string& target : {m_target, other}) {
        const ProgramRun copied =
            vdb("copy " + shellWord(m_source) + " " + shellWord(target) + " -p " + kDemoPassword);
        ASSERT_EQ(copied.code, 0) << copied.out << copied.err;
    }
    const std::string root =
        queryRows(m_target, "SELECT rootpage FROM sqlite_schema WHERE name = '" +
                                storedName(m_target, "Kunden") + "'")
            .at(0)
            .at(0);
    const auto at = static_cast<std::size_t>(pageOffset(m_target, std::stoll(root)));
    const auto pageSize =
        static_cast<std::size_t>(std::stoll(queryRows(m_target, "PRAGMA page_size").at(0).at(0)));
    const std::string otherPage = fileBytes(other).substr(at, pageSize);
    const std::pair<const char*, std::function<void(std::string&)>> damages[] = {
        {"FlippedBit", [&](std::string& bytes) { bytes[at + 100] ^= 0x04; }},
        {"ForeignPage", [&](std::string& bytes) { bytes.replace(at, pageSize, otherPage); }}};

    for (const auto& [name, damage] : damages) {
        SCOPED_TRACE(name);
        const std::string damaged = m_dir.file(std::string(name) + ".vdb");
        std::string bytes = fileBytes(m_target);
        damage(bytes);
        std::ofstream(engine::pathFromUtf8(damaged), std::ios::binary) << bytes;
        const std::string login = " -p " + kDemoPassword;
        const std::string changed =
            "Die Datei „" + damaged + "“ wurde verändert oder ist beschädigt.\n";

        const ProgramRun dump = vdb("dump " + shellWord(damaged) + " Kunden" + login);
        EXPECT_EQ(dump.code, 1);
        EXPECT_EQ(dump.err, "vdb: Fehler 0x80041009: " + changed);
        EXPECT_EQ(vdb("dump " + shellWord(damaged) + " Termine" + login).code, 0);
        // The table's error report is the copy's only one; the run goes on with the next table.
        const ProgramRun copy =
            vdb("copy " + shellWord(damaged) + " " +
                shellWord(m_dir.file(std::string(name) + "-ziel.vdb")) + login + " --quiet");
        EXPECT_EQ(copy.code, 3);
        EXPECT_EQ(
            copy.out.rfind("Fehler 0x80041009\nErr.Description: " + changed + "\nTabelle ", 0), 0u)
            << copy.out;

        const ProgramRun repair = vdb("repair " + shellWord(damaged) + login);
        EXPECT_EQ(repair.code, 1) << repair.out << repair.err;
        EXPECT_TRUE(repair.out.ends_with(
            "\nIntegritätsprüfung: die Datei ist beschädigt:\n  Tabelle „Kunden“: " + changed))
            << repair.out;
    }
}

}  // namespace
}  // namespace reliability
