#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/sqlite/catalog/Schema.h"
#include "engine/sqlite/encryption/KeyHeader.h"
#include "engine/sqlite/encryption/SecretBytes.h"

// The keys of encrypted files: opening a user's slot with their password, making the slots of a
// new file, and the keys one open file holds.
namespace engine::sqlite {

// The secrets of one encrypted file, held only while a database of it is open: its header, its
// data key and the keys derived from it, and its users as its slots name them.
struct FileKeys {
    key_header::KeyHeader header;
    SecretBytes dataKey{key_header::kKeyBytes};
    SecretBytes pageKey{key_header::kKeyBytes};   // the pages of the image, its log and journal
    SecretBytes ownerKey{key_header::kKeyBytes};  // the slots' owner records
    SecretBytes codeKey{key_header::kKeyBytes};   // the header's code
    std::vector<UserSpec> users;                  // one per slot, in slot order: name and hash
    // The key the login that unlocked the file derived, kept for the next login (SlotOpener.h);
    // none in keys made otherwise.
    std::shared_ptr<const SecretBytes> opener;
};

// The keys of the file whose header this is, when one of its slots opens with user and
// password; nullptr when none does: an unknown user and a wrong password cost the same work and
// look alike. Throws engine::Error FileTampered, naming path, when a slot opens but the rest of
// the header was not written with the key it holds.
std::shared_ptr<FileKeys> unlockFile(const key_header::KeyHeader& header, const std::string& user,
                                     const std::string& password, const std::string& path);

// Fresh keys for a new file, with a slot for each user (name, password and password hash); the
// file's writer sets the page size. Throws engine::Error InvalidArgument for more users than a
// header holds or a name longer than a slot holds.
std::shared_ptr<FileKeys> newFileKeys(const std::vector<UserSpec>& users);

// Keys for a new file made from the open file of source: a data key of its own, opened by the
// same users with the same passwords, without knowing them (the new key is sealed to each
// slot's public key).
std::shared_ptr<FileKeys> keysForCopy(const FileKeys& source);

// A copy of keys whose slot for user.name (matched case-insensitively) gives way to a new one
// for user.password, with user.passwordHash. The header's generation is kept: writing the
// header sets it. Throws engine::Error InvalidArgument when no slot is user's.
std::shared_ptr<FileKeys> withPassword(const FileKeys& keys, const UserSpec& user);

// Signs keys.header with its code; after any change of the header, before it is written.
void signHeader(FileKeys& keys);

}  // namespace engine::sqlite
