/*
 * Runs the built vdb program as a child process through the POSIX shell and checks its exit codes,
 * where it takes the password from, and that it fails rather than prompting when there is no
 * terminal. SetUp gives each test a fresh temporary database holding one Kunden record. run()
 * writes standard output and error to files, which out() and err() read back after the call, so
 * they always hold the most recent run only. On Windows only a skipped test is compiled.
 */
#include <gtest/gtest.h>

#ifdef _WIN32

TEST(Program, ExitCodesAndEnvironment_NeedsPosixShell) {
    GTEST_SKIP() << "runs vdb through sh with env and redirections";
}

#else

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "FileBytes.h"
#include "TempDir.h"
#include "TestDatabase.h"
#include "VdbRun.h"

namespace {

// The built program, run through the shell with standard input from /dev/null (no terminal,
// so it never prompts) and its output in files.
class Program : public testing::Test {
protected:
    void SetUp() override {
        vdbtest::createKunden(m_dir, m_vdb);
        testsupport::appendRows(m_vdb, "Kunden", {{engine::Variant(7), engine::Variant("Jäger")}});
    }

    // Runs `environment vdb arguments`; returns the exit code.
    int run(const std::string& environment, const std::string& arguments) {
        // VDB_PASSWORD is first removed from the inherited environment, so only the environment
        // argument can set it. The program path and the file paths are single-quoted for the
        // shell.
        const std::string command = "env -u VDB_PASSWORD " + environment + " '" VDB_PROGRAM "' " +
                                    arguments + " </dev/null >'" + m_dir.file("out") + "' 2>'" +
                                    m_dir.file("err") + "'";
        const int status = std::system(command.c_str());
        // std::system returns a wait status. A run that did not end by exiting, such as one killed
        // by a signal, counts as -1 and so matches no expected code.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string out() { return testsupport::fileBytes(m_dir.file("out")); }
    std::string err() { return testsupport::fileBytes(m_dir.file("err")); }

    testsupport::TempDir m_dir;
    std::string m_vdb = m_dir.file("kunden.vdb");
};

TEST_F(Program, TakesThePasswordFromTheEnvironment) {
    EXPECT_EQ(run("VDB_PASSWORD=geheim", "dump '" + m_vdb + "' Kunden"), 0) << err();
    // The CSV has CR LF line ends, the text is quoted, and the unset Aktiv and Stufe cells are
    // empty without quotes.
    EXPECT_EQ(out(), "ID,Name,Aktiv,Stufe\r\n7,\"Jäger\",,\r\n");
}

TEST_F(Program, WithoutPasswordAndTerminalFailsInsteadOfWaiting) {
    EXPECT_EQ(run("", "info '" + m_vdb + "'"), 1);
    EXPECT_NE(err().find("Fehler 0x80041003: "), std::string::npos) << err();
    EXPECT_EQ(err().find("Kennwort: "), std::string::npos) << err();
}

TEST_F(Program, ExitCodesForSuccessFailureAndUsage) {
    EXPECT_EQ(run("", "info '" + m_vdb + "' -p geheim"), 0);
    EXPECT_EQ(run("", "info '" + m_dir.file("fehlt.vdb") + "' -p geheim"), 1);
    EXPECT_NE(err().find("Fehler 0x80041001: "), std::string::npos) << err();
    EXPECT_EQ(run("", ""), 2);
    EXPECT_EQ(run("", "info"), 2);
}

// Without a terminal the program cannot ask: decrypt wants --yes, passwd a new password file.
TEST_F(Program, DecryptAndPasswdDoNotWaitForATerminalThatIsNotThere) {
    const std::string before = testsupport::fileBytes(m_vdb);
    EXPECT_EQ(run("", "decrypt '" + m_vdb + "' -p geheim"), 2);
    EXPECT_NE(err().find("--yes"), std::string::npos) << err();
    EXPECT_EQ(run("", "passwd '" + m_vdb + "' -p geheim"), 2);
    EXPECT_NE(err().find("--new-password-file"), std::string::npos) << err();
    EXPECT_EQ(testsupport::fileBytes(m_vdb), before);
}

}  // namespace

#endif
