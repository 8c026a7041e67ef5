// `vdb copy --resume` after a cancelled run: the tables that run finished, the one it was in,
// and what it refuses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FileBytes.h"
#include "ImportRig.h"
#include "SampleFiles.h"
#include "TempDir.h"
#include "TestDatabase.h"
#include "VdbRun.h"
#include "vdb/Login.h"

namespace {

using testing::HasSubstr;
using testing::Not;
using Args = std::vector<std::string>;

// With 3000 Kunden and 2000 Termine, the cancel fires at record 3000 + 1000 = 4000 of the run:
// halfway through Termine, after Kunden has finished.
constexpr int kKunden = 3000;
constexpr int kTermine = 2000;
// The second login is used only by CopyResumeTwoUsers, whose source knows this user.
const std::string kSecondUser = "ZWEITER";
const std::string kSecondPassword = "zweites-Kennwort";

// A run cancelled (as Ctrl+C does) in the middle of its second table, Termine.
class CopyResume : public testing::Test {
protected:
    // makeSource is virtual and is called from SetUp, not from the constructor, so a derived
    // fixture's override runs.
    void SetUp() override {
        makeSource();
        testsupport::ImportRig rig;
        rig.useFiles(m_source, m_target);
        // perRecord counts records over the whole run, across tables. The lambda captures rig by
        // reference, which stays valid because rig outlives rig.run().
        rig.yield.onYieldPerRecord = [&rig] {
            if (rig.yield.perRecord == kKunden + kTermine / 2) rig.requestCancel();
        };
        // The last log line must show the cancel. If it does not, the ASSERT ends the test before
        // any resume is tried.
        ASSERT_EQ(rig.run().back(), "Der Import wurde abgebrochen.");
    }

    virtual void makeSource() { testsupport::copyLargeSource(m_source, kKunden, kTermine); }

    vdbtest::RunResult resume(const std::string& source, const Args& extra = {},
                              const Args& login = {"-p", testsupport::kPassword}) {
        // The argument order is: the command, both files, --resume, then the login, then the extra
        // options.
        Args args = {"copy", source, m_target, "--resume"};
        args.insert(args.end(), login.begin(), login.end());
        args.insert(args.end(), extra.begin(), extra.end());
        return vdbtest::runVdb(args);
    }

    // A refused resume: exit 2, one line saying why, the target as it was.
    void expectRefused(const std::string& source, const std::string& reason,
                       const Args& login = {"-p", testsupport::kPassword}) {
        const std::string before = testsupport::fileBytes(m_target);
        const auto result = resume(source, {}, login);
        EXPECT_EQ(result.code, 2) << result.out << result.err;
        EXPECT_EQ(result.err, "vdb: " + reason + "\n");
        EXPECT_EQ(result.out, "");
        EXPECT_TRUE(testsupport::fileBytes(m_target) == before) << "the target was changed";
    }

    vdbtest::ScopedEnv m_noPassword{vdb::kPasswordVariable, nullptr};
    testsupport::TempDir m_dir;
    std::string m_source = m_dir.file("quelle.vdb");
    std::string m_target = m_dir.file("ziel.vdb");
};

// info shows the unfinished copy with 1 of 2 tables done before any resume.
TEST_F(CopyResume, GoesOnInTheCutTableAfterTheFinishedOneAndCopiesEachRecordOnce) {
    const auto info = vdbtest::runVdb({"info", m_target, "-p", testsupport::kPassword});
    EXPECT_THAT(info.out, HasSubstr("Unvollständige Kopie von „" + m_source + "“ vom "));
    EXPECT_THAT(info.out, HasSubstr(": 1 von 2 Tabellen;"));

    const auto result = resume(m_source);

    EXPECT_EQ(result.code, 0) << result.out << result.err;
    EXPECT_THAT(result.out, HasSubstr("Öffne Zieldatenbank.\nDie abgebrochene Kopie vom "));
    // The resume skips Kunden entirely and picks Termine up after the 1000 already copied, so no
    // 1000/2000 progress line appears.
    EXPECT_THAT(result.out, Not(HasSubstr("Exportvorgang für Tabelle Kunden")));
    EXPECT_THAT(result.out, Not(HasSubstr("Termine: 1000/2000\n")));
    EXPECT_THAT(result.out, HasSubstr("Termine: 2000/2000\nTermine: 2000 Datensätze exportiert."));
    EXPECT_THAT(result.out, HasSubstr("bereits kopiert"));
    // Comparing with the full generated rows shows that no record is missing or copied twice.
    EXPECT_TRUE(testsupport::readRows(m_target, "Kunden") == testsupport::kundenRows(kKunden));
    EXPECT_TRUE(testsupport::readRows(m_target, "Termine") == testsupport::termineRows(kTermine));

    // A second resume is refused because the finished copy left nothing to resume, and info no
    // longer shows the unfinished copy.
    expectRefused(m_source,
                  "Das Ziel enthält keine abgebrochene Kopie, die fortgesetzt werden kann.");
    EXPECT_THAT(vdbtest::runVdb({"info", m_target, "-p", testsupport::kPassword}).out,
                Not(HasSubstr("Unvollständige Kopie")));
}

TEST_F(CopyResume, RefusesAChangedOrAnotherSourceAndOtherOptions) {
    const std::string other = m_dir.file("andere.vdb");
    testsupport::copyLargeSource(other, 2 * kKunden, kTermine);
    // A different source file is refused, and the message names the source the cut-off copy came
    // from.
    expectRefused(other, "Die abgebrochene Kopie im Ziel stammt aus einer anderen Quelle: „" +
                             m_source + "“.");

    testsupport::ImportRig change;  // one more record in each table of the source
    change.useFiles(m_dir.file("klein.vdb"), m_source);
    // klein.vdb only has to exist before change.run(). useFiles only records the paths here.
    testsupport::copyGoodSource(m_dir.file("klein.vdb"));
    ASSERT_EQ(change.run().back(), testsupport::kSuccessLine);
    const auto result = resume(m_source);
    EXPECT_EQ(result.code, 2);
    EXPECT_THAT(result.err, HasSubstr("Die Quelle wurde seit der abgebrochenen Kopie vom "));

    // Each option alone turns the resume into exit 2. option[0] names the failing one.
    for (const Args& option : {Args{"--delete"}, Args{"--table", "Kunden"}, Args{"--dry-run"}}) {
        EXPECT_EQ(resume(m_source, option).code, 2) << option[0];
    }
}

// The same cut-off run, from a source that a second user may open as well.
class CopyResumeTwoUsers : public CopyResume {
protected:
    // This source has the same tables and rows as the default one, but a second user can also log
    // in to it.
    void makeSource() override {
        engine::sqlite::Schema schema;
        schema.users = {{testsupport::kUser, testsupport::kPassword, {}},
                        {kSecondUser, kSecondPassword, {}}};
        schema.tables = {testsupport::kundenTable(), testsupport::termineTable()};
        engine::sqlite::createDatabase(m_source, schema, testsupport::fileProtection());
        testsupport::appendRows(m_source, "Kunden", testsupport::kundenRows(kKunden));
        testsupport::appendRows(m_source, "Termine", testsupport::termineRows(kTermine));
    }
};

TEST_F(CopyResumeTwoUsers, RefusesAnotherUser) {
    // The second user's login is valid for the source, but the copy was begun as kUser, so the
    // resume is refused.
    expectRefused(m_source,
                  "Die abgebrochene Kopie wurde mit dem Benutzer " + testsupport::kUser +
                      " begonnen, nicht mit " + kSecondUser + ".",
                  {"-u", kSecondUser, "-p", kSecondPassword});
}

}  // namespace
