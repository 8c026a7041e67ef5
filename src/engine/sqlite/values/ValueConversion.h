#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "engine/Variant.h"
#include "engine/sqlite/catalog/Schema.h"
#include "engine/sqlite/text/Utf8Text.h"

namespace engine::sqlite {

// A value as it is stored in a data column: NULL, an integer (also bools as 0/1) or text.
using StoredValue = std::variant<std::monostate, std::int64_t, std::string>;

// A stored value whose text lies elsewhere, for binding to a statement.
using StoredView = std::variant<std::monostate, std::int64_t, std::string_view>;
StoredView viewOf(const StoredValue& value) noexcept;

// Why a field refuses a value on a write.
enum class Refusal {
    None,         // the field takes the value
    WrongType,    // a kind of value the field's type cannot hold, or text that is no integer
    InvalidText,  // text that is not valid UTF-8
    TooLong,      // text longer than the field's size in code points
    OutOfRange,   // an integer outside the field's 16- or 32-bit range
};

// The one rule of which value a field takes and how it stores it. Empty and Missing give NULL.
//  text:        Text up to size code points, Int16/Int32 as decimal, Boolean as "true"/"false";
//  int16/int32: Int16, Int32, Boolean (1/0), Text of an optional '-' and digits; in range;
//  bool:        Boolean, integers (0 false, else true), Text "true"/"false" in any case.
// Objects and arrays are refused for every field. Converts value into slot, reusing the text
// buffer the slot holds, and returns Refusal::None; for a value the field refuses, returns why
// and leaves slot as it was. Throws only what is no refusal (out of memory).
Refusal convertInto(StoredValue& slot, const FieldSpec& field, const Variant& value);

// As convertInto, but throws engine::Error (ValueRefused, naming field, value and why) for a
// value the field refuses.
StoredValue toStored(const FieldSpec& field, const Variant& value);
void storeInto(StoredValue& slot, const FieldSpec& field, const Variant& value);

// Throws engine::Error ValueRefused, naming field, value and why.
[[noreturn]] void refuseValue(const FieldSpec& field, const Variant& value, Refusal refusal);

// Text that is not valid UTF-8 or longer than the field's size in code points is refused.
inline Refusal checkText(const FieldSpec& field, std::string_view text) {
    const std::int64_t length = codePointCount(text);
    if (length < 0) return Refusal::InvalidText;
    return length > field.size ? Refusal::TooLong : Refusal::None;
}

// storedView for every case but a text for a text field.
StoredView convertedView(const FieldSpec& field, const Variant& value, StoredValue& scratch);

// As toStored, but as a view: a text the field takes as it is stays where value holds it, any
// other stored value is converted into scratch. Valid while both are unchanged. Inline for a
// text for a text field, the case of most values a copy sets.
inline StoredView storedView(const FieldSpec& field, const Variant& value, StoredValue& scratch) {
    if (field.type != FieldType::Text || value.type() != Variant::Type::Text) {
        return convertedView(field, value, scratch);
    }
    const std::string& text = value.text();
    if (const Refusal refusal = checkText(field, text); refusal != Refusal::None) {
        refuseValue(field, value, refusal);
    }
    return std::string_view(text);
}

}  // namespace engine::sqlite
