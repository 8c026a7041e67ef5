/*
 * Turns a Variant into the StoredValue that a field holds, under the rules of the field's type,
 * and says why a value is refused. convertInto is the core. toStored and storeInto wrap it and
 * throw through refuseValue. convertedView serves storedView for every case except text into a
 * text field: it returns numbers without touching scratch and converts text into scratch.
 */
#include "engine/sqlite/values/ValueConversion.h"

#include <charconv>
#include <limits>

#include "engine/Error.h"
#include "engine/ErrorCodes.h"
#include "engine/ShownValue.h"
#include "engine/sqlite/text/Messages.h"
#include "engine/sqlite/text/NameFold.h"

namespace engine::sqlite {

namespace {

// The end of the refusal's message: why field does not take the value.
std::string reason(const FieldSpec& field, Refusal refusal) {
    // For text, length and range refusals, the refusal decides the wording. None and WrongType
    // fall through to the field's type, so the message says what the field expects; for example,
    // an Int32 field gives "keine ganze Zahl.".
    switch (refusal) {
        case Refusal::InvalidText:
            return "kein gültiger Unicode-Text.";
        case Refusal::TooLong:
            return "länger als " + std::to_string(field.size) + " Zeichen.";
        case Refusal::OutOfRange:
            return "außerhalb des Wertebereichs.";
        case Refusal::None:
        case Refusal::WrongType:
            break;
    }
    switch (field.type) {
        case FieldType::Text:
            return "kein Text.";
        case FieldType::Int16:
        case FieldType::Int32:
            return "keine ganze Zahl.";
        case FieldType::Bool:
            return "kein Wahrheitswert.";
    }
    // Reached only for a FieldType value outside the listed enumerators.
    return "unbekannter Feldtyp.";
}

void throwIfRefused(const FieldSpec& field, const Variant& value, Refusal refusal) {
    if (refusal != Refusal::None) refuseValue(field, value, refusal);
}

// Text is checked before anything is written, so a refused value leaves slot untouched.
Refusal toText(StoredValue& slot, const FieldSpec& field, const Variant& value) {
    if (value.type() == Variant::Type::Text) {
        const Refusal refusal = checkText(field, value.text());
        if (refusal != Refusal::None) return refusal;
        // Assigning into a string that the slot already holds keeps its capacity, so repeated text
        // writes to one slot need not allocate again.
        if (auto* buffer = std::get_if<std::string>(&slot)) {
            buffer->assign(value.text());
        } else {
            slot = value.text();
        }
        return Refusal::None;
    }
    // Numbers and Booleans become their decimal or "true"/"false" spelling and still go through
    // checkText. For example, Int32 -12345 gives "-12345", which is six code points and is TooLong
    // for a text field of size 5.
    std::string text;
    switch (value.type()) {
        case Variant::Type::Int16:
            text = std::to_string(value.int16());
            break;
        case Variant::Type::Int32:
            text = std::to_string(value.int32());
            break;
        case Variant::Type::Boolean:
            text = value.boolean() ? "true" : "false";
            break;
        default:
            return Refusal::WrongType;
    }
    const Refusal refusal = checkText(field, text);
    if (refusal == Refusal::None) slot = std::move(text);
    return refusal;
}

// An optional '-' and decimal digits, nothing else.
Refusal parseInteger(const std::string& text, std::int64_t& number) {
    // An empty text or a lone '-' leaves no digits and is WrongType.
    const std::size_t start = (!text.empty() && text[0] == '-') ? 1 : 0;
    if (start == text.size()) return Refusal::WrongType;
    // The digit scan runs before from_chars, so "+5", " 5" or "1.0" are WrongType. from_chars can
    // then fail only by overflowing int64, which counts as OutOfRange.
    for (std::size_t i = start; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return Refusal::WrongType;
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size()) return Refusal::OutOfRange;
    return Refusal::None;
}

Refusal toInteger(const FieldSpec& field, const Variant& value, std::int64_t& number) {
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
            if (const Refusal refusal = parseInteger(value.text(), number);
                refusal != Refusal::None) {
                return refusal;
            }
            break;
        default:
            return Refusal::WrongType;
    }
    // Int16 fields take -32768..32767, and any other field reaching here takes Int32's range. For
    // example, the text "40000" parses but is OutOfRange for an Int16 field.
    const bool small = field.type == FieldType::Int16;
    const std::int64_t low =
        small ? std::numeric_limits<std::int16_t>::min() : std::numeric_limits<std::int32_t>::min();
    const std::int64_t high =
        small ? std::numeric_limits<std::int16_t>::max() : std::numeric_limits<std::int32_t>::max();
    return number < low || number > high ? Refusal::OutOfRange : Refusal::None;
}

Refusal toBool(const Variant& value, std::int64_t& number) {
    switch (value.type()) {
        case Variant::Type::Boolean:
            number = value.boolean() ? 1 : 0;
            return Refusal::None;
        case Variant::Type::Int16:
            number = value.int16() != 0 ? 1 : 0;
            return Refusal::None;
        case Variant::Type::Int32:
            number = value.int32() != 0 ? 1 : 0;
            return Refusal::None;
        case Variant::Type::Text: {
            // Text is compared after foldName, so "TRUE" or "False" are taken, while "1" or "yes"
            // fall through to WrongType.
            const std::string folded = foldName(value.text());
            if (folded != "true" && folded != "false") break;
            number = folded == "true" ? 1 : 0;
            return Refusal::None;
        }
        default:
            break;
    }
    return Refusal::WrongType;
}

// A value that is not empty as the integer a field of an integer or Boolean type stores.
Refusal toNumber(const FieldSpec& field, const Variant& value, std::int64_t& number) {
    return field.type == FieldType::Bool ? toBool(value, number) : toInteger(field, value, number);
}

}  // namespace

void refuseValue(const FieldSpec& field, const Variant& value, Refusal refusal) {
    throw Error(codes::ValueRefused,
                messages::valueRefused(shownValue(value), field.name, reason(field, refusal)));
}

StoredView viewOf(const StoredValue& value) noexcept {
    if (const auto* number = std::get_if<std::int64_t>(&value)) return *number;
    if (const auto* text = std::get_if<std::string>(&value)) return std::string_view(*text);
    return std::monostate{};
}

Refusal convertInto(StoredValue& slot, const FieldSpec& field, const Variant& value) {
    if (value.isEmpty() || value.isMissing()) {
        slot = std::monostate{};
        return Refusal::None;
    }
    if (field.type == FieldType::Text) return toText(slot, field, value);
    std::int64_t number = 0;
    const Refusal refusal = toNumber(field, value, number);
    // The slot is assigned only on success and keeps its old value on a refusal.
    if (refusal == Refusal::None) slot = number;
    return refusal;
}

StoredValue toStored(const FieldSpec& field, const Variant& value) {
    StoredValue stored;
    throwIfRefused(field, value, convertInto(stored, field, value));
    return stored;
}

void storeInto(StoredValue& slot, const FieldSpec& field, const Variant& value) {
    throwIfRefused(field, value, convertInto(slot, field, value));
}

// For non-text fields the number is returned by value, so scratch is written only for text fields.
// There, storeInto either throws or fills scratch, and the returned view points into scratch until
// scratch changes.
StoredView convertedView(const FieldSpec& field, const Variant& value, StoredValue& scratch) {
    if (value.isEmpty() || value.isMissing()) return std::monostate{};
    if (field.type != FieldType::Text) {
        std::int64_t number = 0;
        throwIfRefused(field, value, toNumber(field, value, number));
        return number;
    }
    storeInto(scratch, field, value);
    return viewOf(scratch);
}

}  // namespace engine::sqlite
