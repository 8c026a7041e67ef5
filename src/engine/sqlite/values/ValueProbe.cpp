#include "engine/sqlite/values/ValueProbe.h"

#include <cstdint>
#include <cstring>

namespace engine::sqlite {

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
        char bytes[sizeof *number];
        std::memcpy(bytes, number, sizeof bytes);
        key.append(bytes, sizeof bytes);
        return true;
    }
    if (const auto* text = std::get_if<std::string>(&m_slot)) {
        // The length first, so that no two different sequences of texts give one key.
        const auto length = static_cast<std::uint64_t>(text->size());
        char bytes[sizeof length];
        std::memcpy(bytes, &length, sizeof bytes);
        key.append(bytes, sizeof bytes);
        key.append(*text);
        return true;
    }
    return false;
}

}  // namespace engine::sqlite
