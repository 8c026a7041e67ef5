#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "FileBytes.h"
#include "KeyHeaderCheck.h"
#include "TempDir.h"
#include "WalkDatabase.h"
#include "WalkForWriting.h"
#include "engine/ErrorCodes.h"
#include "engine/sqlite/SqliteEngine.h"

// Every file in the regression corpus is named <outcome>-<what it is>.vdb; the outcome says
// what opening it as the fuzzer's user must give:
//   ok-        opens, and reading it raises no error at all
//   notadb-    refused as NotADatabase
//   denied-    refused as AccessDenied
//   tampered-  refused as FileTampered
//   any-       anything but a crash or an exception other than engine::Error
// Each is read as the fuzzer reads its inputs: an all-zero checksum of the first key header copy
// mended first (KeyHeaderCheck.h), so that a finding of the fuzzer is kept as it was found.
namespace {

namespace fs = std::filesystem;
namespace codes = engine::codes;

const fs::path kCorpus = VDB_REGRESSION_CORPUS;

std::string outcomeOf(const fs::path& file) {
    const std::string name = file.filename().string();
    return name.substr(0, name.find('-'));
}

std::vector<fs::path> corpusFiles() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(kCorpus)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string testName(const ::testing::TestParamInfo<fs::path>& info) {
    std::string name = info.param.stem().string();
    std::replace_if(
        name.begin(), name.end(), [](unsigned char c) { return !std::isalnum(c); }, '_');
    return name;
}

TEST(RegressionCorpus, HoldsFilesOfEveryOutcomeAndNoOther) {
    std::map<std::string, int> counts;
    for (const fs::path& file : corpusFiles()) ++counts[outcomeOf(file)];
    for (const char* outcome : {"ok", "notadb", "denied", "tampered", "any"}) {
        EXPECT_GT(counts[outcome], 0) << "no file of outcome " << outcome;
        counts.erase(outcome);
    }
    EXPECT_TRUE(counts.empty()) << "a file with an unknown outcome, e.g. "
                                << (counts.empty() ? "" : counts.begin()->first);
}

class RegressionFile : public ::testing::TestWithParam<fs::path> {
protected:
    // The corpus file as the fuzzer takes it, in a temporary folder, so that the corpus stays
    // untouched; its key header checked as the fuzzer checks it.
    std::string copyOfInput(const std::string& name) {
        std::string bytes = testsupport::fileBytes(GetParam().string());
        vdbfuzz::mendFirstChecksum(bytes);
        EXPECT_NO_THROW(vdbfuzz::checkKeyHeader(bytes));
        const std::string copy = m_dir.file(name);
        std::ofstream(copy, std::ios::binary) << bytes;
        return copy;
    }

    testsupport::TempDir m_dir;
    std::shared_ptr<engine::DbServer> m_server = engine::sqlite::createServer();
};

TEST_P(RegressionFile, ReadingGivesItsOutcomeAndLeavesTheFileAsItWas) {
    const std::string path = copyOfInput("quelle.vdb");
    const std::string before = testsupport::fileBytes(path);
    vdbfuzz::WalkReport report;
    ASSERT_NO_THROW(report = vdbfuzz::walkDatabase(*m_server, path));
    EXPECT_EQ(testsupport::fileBytes(path), before);

    const std::string outcome = outcomeOf(GetParam());
    if (outcome == "ok") {
        EXPECT_TRUE(report.opened()) << std::hex << report.openError;
        EXPECT_TRUE(report.errors.empty()) << "first error " << std::hex << report.errors.front();
    } else if (outcome == "notadb") {
        EXPECT_EQ(report.openError, codes::NotADatabase);
    } else if (outcome == "denied") {
        EXPECT_EQ(report.openError, codes::AccessDenied);
    } else if (outcome == "tampered") {
        EXPECT_EQ(report.openError, codes::FileTampered);
    }
}

TEST_P(RegressionFile, WritingRaisesNothingButEngineErrors) {
    const std::string path = copyOfInput("ziel.vdb");
    vdbfuzz::WalkReport report;
    ASSERT_NO_THROW(report = vdbfuzz::walkForWriting(*m_server, path, m_dir.file("neu.vdb")));
    if (outcomeOf(GetParam()) == "ok") {
        EXPECT_TRUE(report.opened()) << std::hex << report.openError;
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, RegressionFile, ::testing::ValuesIn(corpusFiles()), testName);

}  // namespace
