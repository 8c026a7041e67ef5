#pragma once

#include <string>

namespace vdbfuzz {

// Reads the key header of a file's bytes as an open does and holds it to what a login relies
// on: a header comes only from bytes that look encrypted, with one to kMaxSlots slots, a page
// size, and derivation costs within the bounds a login may pay (so that no file makes Argon2
// run longer or in more memory than a stored password hash may); and it reads back the same
// from the copy it writes. Throws WalkFault when it does not.
void checkKeyHeader(const std::string& bytes);

// Gives the first key header copy in bytes, when its checksum is all zeros, the checksum of the
// bytes before it; leaves anything else as it is. The fuzzer's encrypted seeds carry such a
// copy, so that mutations of its fields reach the parser and the login instead of ending at the
// checksum. A real file's checksum is never all zeros: whole or torn, it stays as it is.
void mendFirstChecksum(std::string& bytes);

}  // namespace vdbfuzz
