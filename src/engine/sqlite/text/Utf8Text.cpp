#include "engine/sqlite/text/Utf8Text.h"

#include <array>
#include <bit>
#include <cstring>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::sqlite {

namespace {

// Well-formed UTF-8 after the Unicode standard's table of well-formed byte sequences, read as
// a state machine with one step per byte. The states after a lead byte say how many bytes of
// the sequence are still to come and which range the next one must lie in; the narrow ranges
// after E0, ED, F0 and F4 rule out overlong forms, surrogates and code points above U+10FFFF.
// Stepping through a table keeps the loop free of branches that text with scattered umlauts
// would make the processor guess wrong.
enum Utf8State : std::uint8_t {
    Complete,  // between sequences
    Invalid,   // no well-formed text can follow
    Last1,     // one more byte, 80..BF
    Last2,     // two more bytes, the next 80..BF
    Last3,     // three more bytes, the next 80..BF
    AfterE0,   // two more, the next A0..BF
    AfterED,   // two more, the next 80..9F
    AfterF0,   // three more, the next 90..BF
    AfterF4,   // three more, the next 80..8F
    kUtf8States
};

constexpr bool within(unsigned byte, unsigned low, unsigned high) {
    return byte >= low && byte <= high;
}

constexpr Utf8State afterLeadByte(unsigned byte) {
    if (byte < 0x80) return Complete;
    if (within(byte, 0xC2, 0xDF)) return Last1;
    if (byte == 0xE0) return AfterE0;
    if (byte == 0xED) return AfterED;
    if (within(byte, 0xE1, 0xEF)) return Last2;
    if (byte == 0xF0) return AfterF0;
    if (within(byte, 0xF1, 0xF3)) return Last3;
    if (byte == 0xF4) return AfterF4;
    return Invalid;  // 80..C1 never start a sequence, F5..FF never occur
}

constexpr Utf8State nextState(Utf8State state, unsigned byte) {
    switch (state) {
        case Complete:
            return afterLeadByte(byte);
        case Last1:
            return within(byte, 0x80, 0xBF) ? Complete : Invalid;
        case Last2:
            return within(byte, 0x80, 0xBF) ? Last1 : Invalid;
        case Last3:
            return within(byte, 0x80, 0xBF) ? Last2 : Invalid;
        case AfterE0:
            return within(byte, 0xA0, 0xBF) ? Last1 : Invalid;
        case AfterED:
            return within(byte, 0x80, 0x9F) ? Last1 : Invalid;
        case AfterF0:
            return within(byte, 0x90, 0xBF) ? Last2 : Invalid;
        case AfterF4:
            return within(byte, 0x80, 0x8F) ? Last2 : Invalid;
        default:
            return Invalid;
    }
}

// The table is indexed by the byte alone: each entry holds the next state for every state, six
// bits apiece, and a state is kept as the shift that picks its own six bits. A step is then a
// load that does not wait for the state before it and one shift, instead of a load whose
// address depends on the previous step.
constexpr unsigned kStateBits = 6;
static_assert(kUtf8States * kStateBits <= 64);

constexpr std::uint64_t shiftOf(Utf8State state) {
    return static_cast<std::uint64_t>(state) * kStateBits;
}

using Utf8Table = std::array<std::uint64_t, 256>;

constexpr Utf8Table kUtf8Next = [] {
    Utf8Table table{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        for (unsigned state = 0; state < kUtf8States; ++state) {
            const Utf8State next = nextState(static_cast<Utf8State>(state), byte);
            table[byte] |= shiftOf(next) << shiftOf(static_cast<Utf8State>(state));
        }
    }
    return table;
}();

std::int64_t countByStates(const unsigned char* bytes, std::size_t size) {
    constexpr std::uint64_t kStateMask = (std::uint64_t{1} << kStateBits) - 1;
    std::uint64_t state = shiftOf(Complete);
    std::int64_t count = 0;
    for (std::size_t i = 0; i < size; ++i) {
        state = (kUtf8Next[bytes[i]] >> state) & kStateMask;
        count += state == shiftOf(Complete);
    }
    return state == shiftOf(Complete) ? count : -1;
}

#if defined(__SSE2__)

constexpr std::size_t kBlock = 16;

template <typename Word>
std::uint64_t wordAt(const unsigned char* bytes) {
    Word word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// A text of fewer than kBlock bytes, NUL-padded to a block, read by words without reading past
// its end: two words that overlap where the text is shorter than both, each shifted to where
// its bytes belong. A copy into a padded buffer would cost a library call for most field values.
__m128i shortBlock(const unsigned char* text, std::size_t size) {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    if (size >= 8) {
        low = wordAt<std::uint64_t>(text);
        if (size > 8) high = wordAt<std::uint64_t>(text + size - 8) >> (8 * (kBlock - size));
    } else if (size >= 4) {
        low = wordAt<std::uint32_t>(text) | wordAt<std::uint32_t>(text + size - 4)
                                                << (8 * (size - 4));
    } else if (size > 0) {
        low = std::uint64_t{text[0]} | std::uint64_t{text[size / 2]} << (8 * (size / 2)) |
              std::uint64_t{text[size - 1]} << (8 * (size - 1));
    }
    return _mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low));
}

// The kBlock bytes of text from offset on. Past the text's end the bytes are NUL, which is
// ASCII. The last block of a text of kBlock bytes or more is loaded ending at the text's end;
// shift is then the number of bytes before offset that it holds first.
struct Block {
    __m128i bytes;
    unsigned shift = 0;
};

Block blockAt(const unsigned char* text, std::size_t size, std::size_t offset) {
    const std::size_t left = size - offset;
    if (left >= kBlock) return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + offset))};
    if (size >= kBlock) {
        return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + size - kBlock)),
                static_cast<unsigned>(kBlock - left)};
    }
    return {shortBlock(text, size)};
}

// The top bit of each byte of bytes, one bit per byte of the block from its offset on.
unsigned maskOf(__m128i bytes, const Block& block) {
    return static_cast<unsigned>(_mm_movemask_epi8(bytes)) >> block.shift;
}

// A block as masks with one bit per byte: whether its bit 7, its bit 6 and its bit 5 are set,
// and whether its bits 4..1 are all clear.
struct ByteBits {
    unsigned bit7, bit6, bit5, bits4To1Clear;
};

ByteBits bitsOf(const Block& block, unsigned bit7) {
    // Shifting the 16-bit lanes moves each byte's lower bits up into its own bit 7, which is all
    // that the mask takes from each byte.
    const __m128i fourToOne = _mm_and_si128(block.bytes, _mm_set1_epi8(0x1E));
    return {bit7, maskOf(_mm_slli_epi16(block.bytes, 1), block),
            maskOf(_mm_slli_epi16(block.bytes, 2), block),
            maskOf(_mm_cmpeq_epi8(fourToOne, _mm_setzero_si128()), block)};
}

// The number of bits set in each byte value. The processor's own instruction for it is not
// part of every x86-64 processor, and the library call in its place costs more than the block.
constexpr std::array<std::uint8_t, 256> kBitsSet = [] {
    std::array<std::uint8_t, 256> counts{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        counts[byte] = static_cast<std::uint8_t>(std::popcount(byte));
    }
    return counts;
}();

// Text of ASCII and two-byte sequences (Latin letters with umlauts and accents, the common
// case) checked kBlock bytes at a time: each byte's top bits mark it as a lead byte (11xxxxxx)
// or a continuation byte (10xxxxxx), and the text is well-formed exactly when the continuation
// bytes are the bytes right after the lead bytes. nullopt when a byte starts a longer
// sequence or is a lead byte no sequence starts with (C0, C1): the state machine decides then.
std::optional<std::int64_t> countByBlocks(const unsigned char* bytes, std::size_t size) {
    unsigned leadBefore = 0;  // bit 0: the block before ended on a lead byte
    std::int64_t continuations = 0;
    for (std::size_t i = 0; i < size; i += kBlock) {
        const Block block = blockAt(bytes, size, i);
        const unsigned bit7 = maskOf(block.bytes, block);
        if (bit7 == 0 && leadBefore == 0) continue;  // ASCII, after a complete sequence
        const ByteBits bits = bitsOf(block, bit7);
        const unsigned lead = bits.bit7 & bits.bit6;
        const unsigned continuation = bits.bit7 & ~bits.bit6;
        if (lead & (bits.bit5 | bits.bits4To1Clear)) return std::nullopt;
        if (continuation != (((lead << 1) | leadBefore) & 0xFFFF)) return -1;
        leadBefore = (lead >> (kBlock - 1)) & 1;
        continuations += kBitsSet[continuation & 0xFF] + kBitsSet[continuation >> 8];
    }
    if (leadBefore) return -1;
    return static_cast<std::int64_t>(size) - continuations;
}

#endif

}  // namespace

std::int64_t codePointCountOfAny(std::string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
#if defined(__SSE2__)
    if (const auto count = countByBlocks(bytes, text.size())) return *count;
#endif
    return countByStates(bytes, text.size());
}

}  // namespace engine::sqlite
