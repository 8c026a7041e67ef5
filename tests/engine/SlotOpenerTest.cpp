/*
 * Tests slotOpener, which turns a derivation setting, a user name and a password into shared key
 * bytes, and how a server handles a source file and its copy once the copy's password is changed.
 * The first test shows that equal inputs share one key object only while a holder keeps it alive,
 * with user name case ignored and password case kept. The second shows that a login held for an
 * open file admits no other password into its copy.
 */
#include <gtest/gtest.h>
#include <sodium.h>

#include <memory>
#include <vector>

#include "EngineTestFiles.h"
#include "TempDir.h"
#include "TestDatabase.h"
#include "engine/ErrorCodes.h"
#include "engine/sqlite/encryption/SlotOpener.h"

namespace {

using engine::sqlite::slotOpener;
using enginetest::codeOf;

std::vector<unsigned char> bytesOf(const engine::sqlite::SecretBytes& key) {
    return {key.data(), key.data() + key.size()};
}

TEST(SlotOpenerTest, OneDerivationServesALoginOnlyWhileItsKeyIsHeld) {
    // libsodium's lowest cost limits keep the repeated derivations fast; the random salt makes
    // this key unlike any from another run.
    engine::sqlite::key_header::Derivation derivation{
        {}, crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
    randombytes_buf(derivation.salt.data(), derivation.salt.size());
    auto held = slotOpener(derivation, "ADMIN", "geheim");
    // Pointer equality, not just equal bytes: a name differing only in case gets the very key
    // object already held.
    EXPECT_EQ(slotOpener(derivation, "admin", "geheim"), held);
    EXPECT_NE(bytesOf(*slotOpener(derivation, "ADMIN", "Geheim")), bytesOf(*held));
    EXPECT_NE(bytesOf(*slotOpener(derivation, "Gast", "geheim")), bytesOf(*held));
    auto costlier = derivation;
    // One more pass is the only change; the cost setting alone must give other bytes.
    ++costlier.passes;
    EXPECT_NE(bytesOf(*slotOpener(costlier, "ADMIN", "geheim")), bytesOf(*held));

    const std::vector<unsigned char> derived = bytesOf(*held);
    const std::weak_ptr<const engine::sqlite::SecretBytes> remembered = held;
    held.reset();
    // The weak_ptr must expire: nothing may keep the key alive once held is reset.
    EXPECT_TRUE(remembered.expired()) << "the key outlives its last holder";
    // Deriving again from the same inputs gives back the same bytes.
    EXPECT_EQ(bytesOf(*slotOpener(derivation, "ADMIN", "geheim")), derived);
}

TEST(SlotOpenerTest, ALoginKeptForAnOpenFileLetsNoOtherPasswordIntoItsCopy) {
    testsupport::TempDir dir;
    const std::string source = dir.file("geheim.vdb");
    const std::string copy = dir.file("kopie.vdb");
    engine::sqlite::createDatabase(
        source, {{{testsupport::kUser, testsupport::kPassword, {}}}, enginetest::standardTables()},
        engine::sqlite::Protection::Encrypted);
    auto server = engine::sqlite::createServer();
    const auto opened =
        server->OpenDatabase(source, testsupport::kUser, testsupport::kPassword, 0x30030);
    // The copy is made while the source stays open, so the source's login is still in use when the
    // copy's password changes.
    opened->CreateDatabase(copy, 1, 0, engine::Variant::missing());
    engine::sqlite::changePassword(copy, testsupport::kUser, testsupport::kPassword,
                                   testsupport::kUser, "anderes");

    const auto openCode = [&](const std::string& path, const std::string& password) {
        return codeOf([&] { server->OpenDatabase(path, testsupport::kUser, password, 0x30030); });
    };
    // kPassword is still accepted for the source, yet the copy must refuse it now.
    EXPECT_EQ(openCode(copy, testsupport::kPassword), engine::codes::AccessDenied);
    EXPECT_EQ(openCode(source, "falsch"), engine::codes::AccessDenied);
    EXPECT_EQ(openCode(copy, "anderes"), 0);
    EXPECT_EQ(openCode(source, testsupport::kPassword), 0);
}

}  // namespace
