/*
 * Turns user names and passwords into a file's keys and back. A random data key is made once per
 * file, and the page, owner and code keys are derived from it. Each user's slot holds three
 * things: an X25519 secret key sealed under a key derived from their password, the data key sealed
 * to their public key, and an owner record sealed under the owner key. Unlocking runs the same
 * chain in reverse. A new file, a copy or a password change rebuilds slots and then calls
 * signHeader, so that the header code matches what will be written.
 */
#include "engine/sqlite/encryption/FileKeys.h"

#include <sodium.h>

#include <cstring>

#include "engine/Error.h"
#include "engine/ErrorCodes.h"
#include "engine/sqlite/catalog/PasswordHash.h"
#include "engine/sqlite/encryption/SlotOpener.h"
#include "engine/sqlite/text/Messages.h"
#include "engine/sqlite/text/NameFold.h"

namespace engine::sqlite {

namespace {

using namespace key_header;

// The context of the keys derived from a data key, and the number of each.
constexpr char kDerivedContext[crypto_kdf_CONTEXTBYTES + 1] = "vdb-file";
// The ids passed to crypto_kdf_derive_from_key. Each gives a different 32-byte subkey from the
// same data key and context, so the three derived keys never coincide.
enum Derived : std::uint64_t { kPages = 1, kOwners = 2, kCode = 3 };

constexpr std::string_view kSecretBinding = "vdb-user";

// What a slot's sealed secret key is bound to: the header's derivation and the public key.
std::vector<unsigned char> secretBinding(const KeyHeader& header, const Key& publicKey) {
    // Used as associated data for the sealed secret key. Because it includes the salt and the
    // public key, a sealed secret moved to a slot with another public key, or to a header with
    // another salt, fails to open.
    std::vector<unsigned char> bound(kSecretBinding.begin(), kSecretBinding.end());
    bound.insert(bound.end(), header.derivation.salt.begin(), header.derivation.salt.end());
    bound.insert(bound.end(), publicKey.begin(), publicKey.end());
    return bound;
}

// What a slot's owner record is bound to: the file and the slot's public key.
std::vector<unsigned char> ownerBinding(const KeyHeader& header, const Key& publicKey) {
    // Because the file id is part of this binding, an owner record copied into another file's
    // header does not open there. For the same reason keysForCopy has to reseal every owner
    // record.
    std::vector<unsigned char> bound(header.fileId.begin(), header.fileId.end());
    bound.insert(bound.end(), publicKey.begin(), publicKey.end());
    return bound;
}

// Takes keys.dataKey as input, so dataKey must be set before this is called. Afterwards pageKey,
// ownerKey and codeKey depend only on that key.
void deriveKeys(FileKeys& keys) {
    crypto_kdf_derive_from_key(keys.pageKey.data(), kKeyBytes, kPages, kDerivedContext,
                               keys.dataKey.data());
    crypto_kdf_derive_from_key(keys.ownerKey.data(), kKeyBytes, kOwners, kDerivedContext,
                               keys.dataKey.data());
    crypto_kdf_derive_from_key(keys.codeKey.data(), kKeyBytes, kCode, kDerivedContext,
                               keys.dataKey.data());
}

// A keyed BLAKE2b over codedBytes, which covers every header field including the generation. Any
// later change to a field, such as a bumped generation, needs signHeader again.
Code codeOf(const FileKeys& keys) {
    const std::vector<unsigned char> coded = codedBytes(keys.header);
    Code code;
    crypto_generichash(code.data(), code.size(), coded.data(), coded.size(), keys.codeKey.data(),
                       keys.codeKey.size());
    return code;
}

// Writes a two-byte little-endian length and then the text. For example, "ann" becomes 03 00 'a'
// 'n' 'n'. checkSlotOwner keeps names within 255 bytes.
void appendField(std::vector<unsigned char>& out, const std::string& text) {
    out.push_back(static_cast<unsigned char>(text.size() & 0xFF));
    out.push_back(static_cast<unsigned char>(text.size() >> 8));
    out.insert(out.end(), text.begin(), text.end());
}

void sealOwner(const FileKeys& keys, Slot& slot, const UserSpec& user) {
    std::vector<unsigned char> plain;
    appendField(plain, user.name);
    appendField(plain, user.passwordHash);
    // Zero-pads to kOwnerBytes, so every sealed owner record has the same length whatever the name
    // and hash.
    plain.resize(kOwnerBytes, 0);
    randombytes_buf(slot.ownerNonce.data(), slot.ownerNonce.size());
    const auto bound = ownerBinding(keys.header, slot.publicKey);
    crypto_aead_xchacha20poly1305_ietf_encrypt(slot.sealedOwner.data(), nullptr, plain.data(),
                                               plain.size(), bound.data(), bound.size(), nullptr,
                                               slot.ownerNonce.data(), keys.ownerKey.data());
}

// The owner of slot: name and password hash; nothing when the record does not open or does not
// hold two fields.
std::optional<UserSpec> openOwner(const FileKeys& keys, const Slot& slot) {
    std::array<unsigned char, kOwnerBytes> plain;
    const auto bound = ownerBinding(keys.header, slot.publicKey);
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            plain.data(), nullptr, nullptr, slot.sealedOwner.data(), slot.sealedOwner.size(),
            bound.data(), bound.size(), slot.ownerNonce.data(), keys.ownerKey.data()) != 0) {
        return std::nullopt;
    }
    std::size_t at = 0;
    const auto field = [&]() -> std::optional<std::string> {
        if (at + 2 > plain.size()) return std::nullopt;
        // Reads the length back low byte first, mirroring appendField. Each read is checked
        // against the 400-byte buffer before text is copied, so a bad length yields nothing.
        const std::size_t length = plain[at] | std::size_t{plain[at + 1]} << 8;
        if (at + 2 + length > plain.size()) return std::nullopt;
        std::string text(reinterpret_cast<const char*>(plain.data() + at + 2), length);
        at += 2 + length;
        return text;
    };
    const auto name = field();
    const auto hash = field();
    // An empty name is rejected as well as a missing field. The result carries no password, only
    // the name and hash.
    if (!name || !hash || name->empty()) return std::nullopt;
    return UserSpec{*name, {}, *hash};
}

// A slot of a new key pair for user, opened by their name and password.
Slot newSlot(const FileKeys& keys, const UserSpec& user) {
    Slot slot;
    SecretBytes secret(kKeyBytes);
    crypto_box_keypair(slot.publicKey.data(), secret.data());
    // Derived from the header's salt and limits, so the user's name and password later give the
    // same key in unlockFile.
    const auto opener = slotOpener(keys.header.derivation, user.name, user.password);
    randombytes_buf(slot.secretNonce.data(), slot.secretNonce.size());
    const auto bound = secretBinding(keys.header, slot.publicKey);
    crypto_aead_xchacha20poly1305_ietf_encrypt(slot.sealedSecret.data(), nullptr, secret.data(),
                                               secret.size(), bound.data(), bound.size(), nullptr,
                                               slot.secretNonce.data(), opener->data());
    // Sealing the data key to the public key means keysForCopy can reseal a new data key without
    // knowing any password.
    crypto_box_seal(slot.sealedDataKey.data(), keys.dataKey.data(), keys.dataKey.size(),
                    slot.publicKey.data());
    sealOwner(keys, slot, user);
    return slot;
}

void checkSlotOwner(const UserSpec& user) {
    if (user.name.size() > kMaxNameBytes) {
        throw Error(
            codes::InvalidArgument,
            messages::invalidSchema("Benutzername " + messages::quoted(user.name) +
                                    " ist für eine verschlüsselte Datei zu lang (höchstens " +
                                    std::to_string(kMaxNameBytes) + " Bytes)."));
    }
}

// Starts from header but clears its slots and draws a new file id and data key. Callers must add
// slots and sign afterwards.
std::shared_ptr<FileKeys> freshKeys(const KeyHeader& header) {
    auto keys = std::make_shared<FileKeys>();
    keys->header = header;
    keys->header.slots.clear();
    randombytes_buf(keys->header.fileId.data(), keys->header.fileId.size());
    randombytes_buf(keys->dataKey.data(), keys->dataKey.size());
    deriveKeys(*keys);
    return keys;
}

}  // namespace

std::shared_ptr<FileKeys> unlockFile(const KeyHeader& header, const std::string& user,
                                     const std::string& password, const std::string& path) {
    // The opener is derived once and tried on every slot. A wrong password and an unknown user
    // both end after the loop with nullptr.
    const auto opener = slotOpener(header.derivation, user, password);
    SecretBytes secret(kKeyBytes);
    const Slot* opened = nullptr;
    // Stops at the first slot whose sealed secret opens, and keeps a pointer to that slot.
    for (const Slot& slot : header.slots) {
        const auto bound = secretBinding(header, slot.publicKey);
        if (crypto_aead_xchacha20poly1305_ietf_decrypt(
                secret.data(), nullptr, nullptr, slot.sealedSecret.data(), slot.sealedSecret.size(),
                bound.data(), bound.size(), slot.secretNonce.data(), opener->data()) == 0) {
            opened = &slot;
            break;
        }
    }
    if (!opened) return nullptr;
    const auto tampered = [&path] {
        return Error(codes::FileTampered, messages::fileTampered(path));
    };
    auto keys = std::make_shared<FileKeys>();
    keys->header = header;
    // From here on a slot has opened, so every failure means the header was altered, and each one
    // throws FileTampered rather than returning nullptr.
    if (crypto_box_seal_open(keys->dataKey.data(), opened->sealedDataKey.data(),
                             opened->sealedDataKey.size(), opened->publicKey.data(),
                             secret.data()) != 0) {
        throw tampered();
    }
    deriveKeys(*keys);
    // The code is compared only after the data key is known. This catches header changes made by
    // anyone who does not hold that key.
    if (sodium_memcmp(codeOf(*keys).data(), header.code.data(), header.code.size()) != 0) {
        throw tampered();
    }
    // Every owner record must open, not just the user's own one. users ends up in slot order,
    // which the index below relies on.
    for (const Slot& slot : header.slots) {
        auto owner = openOwner(*keys, slot);
        if (!owner) throw tampered();
        keys->users.push_back(std::move(*owner));
    }
    const std::size_t index = static_cast<std::size_t>(opened - header.slots.data());
    // The record of the slot that opened must name this user, compared after folding case.
    // Otherwise a slot could be relabelled to another user.
    if (foldName(keys->users[index].name) != foldName(user)) throw tampered();
    keys->opener = opener;
    return keys;
}

std::shared_ptr<FileKeys> newFileKeys(const std::vector<UserSpec>& users) {
    initSodium();
    if (users.size() > kMaxSlots) {
        throw Error(codes::InvalidArgument,
                    messages::invalidSchema("mehr als " + std::to_string(kMaxSlots) +
                                            " Benutzer für eine verschlüsselte Datei."));
    }
    KeyHeader header;
    randombytes_buf(header.derivation.salt.data(), header.derivation.salt.size());
    // Interactive limits, which lie within the bounds that affordable accepts when the header is
    // read back.
    header.derivation.passes = crypto_pwhash_OPSLIMIT_INTERACTIVE;
    header.derivation.memoryBytes = crypto_pwhash_MEMLIMIT_INTERACTIVE;
    auto keys = freshKeys(header);
    for (const UserSpec& user : users) {
        checkSlotOwner(user);
        keys->header.slots.push_back(newSlot(*keys, user));
        // Keeps the name and password hash, but leaves the password empty.
        keys->users.push_back({user.name, {}, user.passwordHash});
    }
    signHeader(*keys);
    return keys;
}

std::shared_ptr<FileKeys> keysForCopy(const FileKeys& source) {
    auto keys = freshKeys(source.header);
    // A copy starts again at generation 0. Writing the header then sets the next generation.
    keys->header.generation = 0;
    for (std::size_t i = 0; i < source.header.slots.size(); ++i) {
        // Keeps the public key and sealed secret unchanged. The derivation salt is copied over by
        // freshKeys, so the old password still opens the slot.
        Slot slot = source.header.slots[i];
        crypto_box_seal(slot.sealedDataKey.data(), keys->dataKey.data(), keys->dataKey.size(),
                        slot.publicKey.data());
        // Resealed because the new file id and new owner key would not open the old record.
        sealOwner(*keys, slot, source.users[i]);
        keys->header.slots.push_back(slot);
        keys->users.push_back(source.users[i]);
    }
    signHeader(*keys);
    return keys;
}

std::shared_ptr<FileKeys> withPassword(const FileKeys& keys, const UserSpec& user) {
    checkSlotOwner(user);
    auto changed = std::make_shared<FileKeys>();
    changed->header = keys.header;
    // Same data key and file id as before, so every other slot and owner record stays valid
    // without change.
    std::memcpy(changed->dataKey.data(), keys.dataKey.data(), kKeyBytes);
    deriveKeys(*changed);
    changed->users = keys.users;
    const std::string wanted = foldName(user.name);
    std::size_t at = 0;
    while (at < changed->users.size() && foldName(changed->users[at].name) != wanted) ++at;
    if (at == changed->users.size()) {
        throw Error(codes::InvalidArgument, messages::noSuchUser(user.name));
    }
    // Replaces the slot with a fresh key pair sealed under the new password. Only this slot
    // changes.
    changed->header.slots[at] = newSlot(*changed, user);
    changed->users[at] = {changed->users[at].name, {}, user.passwordHash};
    signHeader(*changed);
    return changed;
}

// Must run after any header change, including the generation bump made when writing.
void signHeader(FileKeys& keys) {
    keys.header.code = codeOf(keys);
}

}  // namespace engine::sqlite
