#pragma once

#include <memory>
#include <string>

#include "engine/sqlite/encryption/KeyHeader.h"
#include "engine/sqlite/encryption/SecretBytes.h"

namespace engine::sqlite {

// The key that opens user's slot in a header of this derivation: Argon2id over the folded name,
// its length first, and the password, so that two users with one password open different slots;
// deliberately slow. Throws engine::Error IoError when the memory for it is missing.
//
// While the keys of a file that a login unlocked hold the key it derived, a login with the same
// name, password and derivation gets that key again instead of deriving it anew: a run opens its
// source and its target, the target twice, and a target made from its source keeps the source's
// derivation and slots, so that one derivation serves the run, as one password check does for
// plain files (VerifiedLogins.h). The key is found again by a digest keyed with a random key of
// the process, never by the password, and wiped with the last holder.
std::shared_ptr<const SecretBytes> slotOpener(const key_header::Derivation& derivation,
                                              const std::string& user, const std::string& password);

}  // namespace engine::sqlite
