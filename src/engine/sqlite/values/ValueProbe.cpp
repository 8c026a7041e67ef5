#include "engine/sqlite/values/ValueProbe.h"

#include <cstdint>

namespace engine::sqlite {

namespace {

constexpr std::uint64_t kSignBit = std::uint64_t{1} << 63;

// Appends value most significant byte first, so that keys of rising values rise byte by byte:
// a store that sorts keys as bytes receives the keys of records read in number order in its
// own order.
void appendOrdered(std::string& key, std::uint64_t value) {
    for (int shift = 56; shift >= 0; shift -= 8) {
        key.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
}

}  // namespace

ValueProbe::ValueProbe(const FieldSpec& field) : m_def(field) {}

Refusal ValueProbe::tryValue(const Variant& value) {
    const Refusal refusal = convertInto(m_slot, m_def, value);
    if (refusal != Refusal::None) m_slot = std::monostate{};
    return refusal;
}

bool ValueProbe::holdsStored(const Variant& value) const {
    const auto* number = std::get_if<std::int64_t>(&m_slot);
    switch (value.type()) {
        case Variant::Type::Empty:
            return std::holds_alternative<std::monostate>(m_slot);
        case Variant::Type::Text: {
            const auto* text = std::get_if<std::string>(&m_slot);
            return text && *text == value.text();
        }
        case Variant::Type::Int16:
            return number && *number == value.int16();
        case Variant::Type::Int32:
            return number && *number == value.int32();
        case Variant::Type::Boolean:
            return number && *number == (value.boolean() ? 1 : 0);
        default:
            return false;
    }
}

bool ValueProbe::appendStoredKey(std::string& key) const {
    if (const auto* number = std::get_if<std::int64_t>(&m_slot)) {
        // The sign bit flipped, so that the negative numbers come first.
        appendOrdered(key, static_cast<std::uint64_t>(*number) ^ kSignBit);
        return true;
    }
    if (const auto* text = std::get_if<std::string>(&m_slot)) {
        // The length first, so that no two different sequences of texts give one key.
        appendOrdered(key, text->size());
        key.append(*text);
        return true;
    }
    return false;
}

}  // namespace engine::sqlite
