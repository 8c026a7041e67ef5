/*
 * Lays out the derivation input in guarded memory and hashes it, with the salt and costs, under a
 * key drawn at random per process. It then looks for a live key under that digest. Only when none
 * is found does it run Argon2id and register the result. The registry holds weak pointers, so an
 * entry dies with the last shared_ptr to its key and is pruned on the next lookup.
 */
#include "engine/sqlite/encryption/SlotOpener.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/Error.h"
#include "engine/ErrorCodes.h"
#include "engine/sqlite/catalog/PasswordHash.h"
#include "engine/sqlite/text/Messages.h"
#include "engine/sqlite/text/NameFold.h"

namespace engine::sqlite {

namespace {

using key_header::Derivation;
using Digest = std::array<unsigned char, 32>;
using Opener = std::shared_ptr<const SecretBytes>;

// What the derivation takes: the folded name, its length first, and the password.
SecretBytes derivationInput(const std::string& user, const std::string& password) {
    const std::string name = foldName(user);
    // The length prefix separates name and password: name "ab" with password "c" gives 02 00 00 00
    // 'a' 'b' 'c', unlike "a" with "bc".
    SecretBytes input(4 + name.size() + password.size());
    for (std::size_t i = 0; i < 4; ++i)
        input.data()[i] = static_cast<unsigned char>(name.size() >> (8 * i));
    std::memcpy(input.data() + 4, name.data(), name.size());
    std::memcpy(input.data() + 4 + name.size(), password.data(), password.size());
    return input;
}

Opener derive(const Derivation& derivation, const SecretBytes& input) {
    auto key = std::make_shared<SecretBytes>(key_header::kKeyBytes);
    // passes is the operation cost and memoryBytes the memory cost; crypto_pwhash returns nonzero
    // when it cannot get that memory.
    if (crypto_pwhash(key->data(), key->size(), reinterpret_cast<const char*>(input.data()),
                      input.size(), derivation.salt.data(), derivation.passes,
                      derivation.memoryBytes, crypto_pwhash_ALG_ARGON2ID13) != 0) {
        throw Error(codes::IoError, messages::ioError("zu wenig Speicher für den Schlüssel"));
    }
    return key;
}

// The openers whose holders live, by the digest of what they were derived from.
class Remembered {
public:
    // A random key per process makes digests useless outside it and impossible to compute from a
    // guessed password alone.
    Remembered() { randombytes_buf(m_key.data(), m_key.size()); }

    Digest digest(const Derivation& derivation, const SecretBytes& input) const {
        std::array<unsigned char, 8 + 8> costs;
        // Both costs go in as eight little-endian bytes each, so headers that differ only in cost
        // get different digests.
        for (std::size_t i = 0; i < 8; ++i) {
            costs[i] = static_cast<unsigned char>(derivation.passes >> (8 * i));
            costs[8 + i] = static_cast<unsigned char>(derivation.memoryBytes >> (8 * i));
        }
        crypto_generichash_state state;
        crypto_generichash_init(&state, m_key.data(), m_key.size(), sizeof(Digest));
        crypto_generichash_update(&state, derivation.salt.data(), derivation.salt.size());
        crypto_generichash_update(&state, costs.data(), costs.size());
        crypto_generichash_update(&state, input.data(), input.size());
        Digest result;
        crypto_generichash_final(&state, result.data(), result.size());
        return result;
    }

    Opener find(const Digest& digest) {
        std::lock_guard lock(m_mutex);
        return found(digest);
    }

    // opener, or the one another thread remembered for digest meanwhile.
    Opener keep(const Digest& digest, Opener opener) {
        std::lock_guard lock(m_mutex);
        // Two threads may derive the same key at once; the later one returns the earlier key, and
        // its own key is wiped when the caller drops it.
        if (Opener earlier = found(digest)) return earlier;
        m_openers.emplace_back(digest, opener);
        return opener;
    }

private:
    Opener found(const Digest& digest) {
        // Pruning on every lookup keeps the vector to keys that still have holders.
        std::erase_if(m_openers, [](const auto& entry) { return entry.second.expired(); });
        for (const auto& [known, opener] : m_openers) {
            // sodium_memcmp takes the same time wherever the digests differ.
            if (sodium_memcmp(known.data(), digest.data(), digest.size()) == 0)
                return opener.lock();
        }
        return nullptr;
    }

    std::array<unsigned char, 32> m_key;
    std::mutex m_mutex;
    std::vector<std::pair<Digest, std::weak_ptr<const SecretBytes>>> m_openers;
};

Remembered& remembered() {
    initSodium();
    // Constructed once, on first use, after initSodium.
    static Remembered instance;
    return instance;
}

}  // namespace

Opener slotOpener(const Derivation& derivation, const std::string& user,
                  const std::string& password) {
    const SecretBytes input = derivationInput(user, password);
    Remembered& openers = remembered();
    const Digest digest = openers.digest(derivation, input);
    if (Opener opener = openers.find(digest)) return opener;
    // The slow derivation runs outside the mutex, so other logins are not held up by it.
    return openers.keep(digest, derive(derivation, input));
}

}  // namespace engine::sqlite
