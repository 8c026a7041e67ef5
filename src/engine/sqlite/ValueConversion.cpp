/*
 * Converts a program Variant into what a field stores: text for text fields, a 64-bit integer for
 * integer and boolean fields, or an empty monostate for an empty or missing value. toStored picks
 * a converter by the field's type. Each converter takes certain Variant types, checks length or
 * range, and otherwise throws ValueRefused through refuse. storedView and storeInto skip the
 * conversion for text given to a text field: they check it in place, then view it without a copy
 * or assign it into the string the slot already holds.
 */
#include "engine/sqlite/ValueConversion.h"

#include "engine/Error.h"
#include "engine/ErrorCodes.h"
#include "engine/ShownValue.h"
#include "engine/sqlite/Messages.h"
#include "engine/sqlite/NameFold.h"
#include "engine/sqlite/Utf8Text.h"

#include <charconv>
#include <limits>

namespace engine::sqlite {

namespace {

// Never returns; the message names the shown value, the field and the reason.
[[noreturn]] void refuse(const FieldDef& field, const Variant& value, const std::string& why) {
    throw Error(codes::ValueRefused, messages::valueRefused(shownValue(value), field.name, why));
}

// Refuses text that is not valid UTF-8 or longer than the field's size in code points.
void checkText(const FieldDef& field, const Variant& value, std::string_view text) {
    // The size counts code points, not bytes: "äb" takes three bytes but two code points, so it
    // fits a field of size 2.
    const std::int64_t length = codePointCount(text);
    if (length < 0) refuse(field, value, "kein gültiger Unicode-Text.");
    if (length > field.size) {
        refuse(field, value, "länger als " + std::to_string(field.size) + " Zeichen.");
    }
}

StoredValue toText(const FieldDef& field, const Variant& value) {
    std::string text;
    switch (value.type()) {
        case Variant::Type::Text:
            text = value.text();
            break;
        case Variant::Type::Int16:
            text = std::to_string(value.int16());
            break;
        case Variant::Type::Int32:
            text = std::to_string(value.int32());
            break;
        case Variant::Type::Boolean:
            // A false boolean becomes five characters, so a text field of size 4 refuses it but
            // takes true.
            text = value.boolean() ? "true" : "false";
            break;
        default:
            refuse(field, value, "kein Text.");
    }
    checkText(field, value, text);
    return text;
}

std::int64_t parseInteger(const FieldDef& field, const Variant& value) {
    const std::string& text = value.text();
    // Only a leading minus is allowed, with no plus sign or spaces; an empty text or a lone "-" is
    // refused as no integer.
    std::size_t start = (!text.empty() && text[0] == '-') ? 1 : 0;
    if (start == text.size()) refuse(field, value, "keine ganze Zahl.");
    for (std::size_t i = start; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') refuse(field, value, "keine ganze Zahl.");
    }
    // The digits are checked first, so from_chars fails here only by range: "99999999999999999999"
    // overflows int64 and is refused as out of range.
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size()) {
        refuse(field, value, "außerhalb des Wertebereichs.");
    }
    return number;
}

StoredValue toInteger(const FieldDef& field, const Variant& value) {
    std::int64_t number = 0;
    switch (value.type()) {
        case Variant::Type::Int16:
            number = value.int16();
            break;
        case Variant::Type::Int32:
            number = value.int32();
            break;
        case Variant::Type::Boolean:
            number = value.boolean() ? 1 : 0;
            break;
        case Variant::Type::Text:
            number = parseInteger(field, value);
            break;
        default:
            refuse(field, value, "keine ganze Zahl.");
    }
    // Fields that are not Int16 get the int32 range: text "40000" is refused for an Int16 field
    // but taken for an Int32 one.
    const bool small = field.type == FieldType::Int16;
    const std::int64_t low =
        small ? std::numeric_limits<std::int16_t>::min() : std::numeric_limits<std::int32_t>::min();
    const std::int64_t high =
        small ? std::numeric_limits<std::int16_t>::max() : std::numeric_limits<std::int32_t>::max();
    if (number < low || number > high) refuse(field, value, "außerhalb des Wertebereichs.");
    return number;
}

StoredValue toBool(const FieldDef& field, const Variant& value) {
    switch (value.type()) {
        case Variant::Type::Boolean:
            return std::int64_t{value.boolean() ? 1 : 0};
        case Variant::Type::Int16:
            return std::int64_t{value.int16() != 0 ? 1 : 0};
        case Variant::Type::Int32:
            return std::int64_t{value.int32() != 0 ? 1 : 0};
        case Variant::Type::Text: {
            // The text is compared after foldName against "true" and "false"; any other folded
            // text is refused.
            const std::string folded = foldName(value.text());
            if (folded == "true") return std::int64_t{1};
            if (folded == "false") return std::int64_t{0};
            break;
        }
        default:
            break;
    }
    refuse(field, value, "kein Wahrheitswert.");
}

}  // namespace

StoredView viewOf(const StoredValue& value) noexcept {
    // The returned view points into value's string, so value must outlive the view and stay
    // unchanged.
    if (const auto* number = std::get_if<std::int64_t>(&value)) return *number;
    if (const auto* text = std::get_if<std::string>(&value)) return std::string_view(*text);
    return std::monostate{};
}

StoredValue toStored(const FieldDef& field, const Variant& value) {
    // Empty and missing values become monostate for every field type, without any check.
    if (value.isEmpty() || value.isMissing()) return std::monostate{};
    switch (field.type) {
        case FieldType::Text:
            return toText(field, value);
        case FieldType::Int16:
        case FieldType::Int32:
            return toInteger(field, value);
        case FieldType::Bool:
            return toBool(field, value);
    }
    // Reached only for a field type outside the four cases above.
    refuse(field, value, "unbekannter Feldtyp.");
}

StoredView storedView(const FieldDef& field, const Variant& value, StoredValue& scratch) {
    // The view returned here points into scratch, so the caller keeps scratch alive; for text into
    // a text field it points into value instead.
    if (field.type != FieldType::Text || value.type() != Variant::Type::Text) {
        scratch = toStored(field, value);
        return viewOf(scratch);
    }
    checkText(field, value, value.text());
    return std::string_view(value.text());
}

void storeInto(StoredValue& slot, const FieldDef& field, const Variant& value) {
    auto* buffer = std::get_if<std::string>(&slot);
    // A slot that does not hold a string yet is replaced by a full conversion.
    if (!buffer || field.type != FieldType::Text || value.type() != Variant::Type::Text) {
        slot = toStored(field, value);
        return;
    }
    checkText(field, value, value.text());
    buffer->assign(value.text());
}

}  // namespace engine::sqlite
