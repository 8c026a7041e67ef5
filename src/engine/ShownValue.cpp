/*
 * Formats a Variant for messages: text is shortened by counting UTF-8 lead bytes and then
 * optionally quoted, while other types become digits or fixed words.
 */
#include "engine/ShownValue.h"

#include "engine/Error.h"

namespace engine {

namespace {

// False only for UTF-8 continuation bytes, 10xxxxxx.
bool startsCharacter(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
}

std::string shortened(const std::string& text, std::size_t maxCharacters) {
    if (text.size() <= maxCharacters) return text;  // no more characters than bytes
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!startsCharacter(text[i])) continue;
        // At the maxCharacters-th character, the text fits whole if that character is the last;
        // otherwise "…" takes its place, so "abcdef" with 4 becomes "abc…".
        if (++characters == maxCharacters) {
            std::size_t end = i + 1;
            while (end < text.size() && !startsCharacter(text[end])) ++end;
            if (end == text.size()) return text;
            return text.substr(0, i) + "…";
        }
    }
    // More bytes than maxCharacters but fewer characters, as with multi-byte text.
    return text;
}

}  // namespace

std::string shownValue(const Variant& value, std::size_t maxCharacters, bool quoteText) {
    switch (value.type()) {
        case Variant::Type::Text: {
            std::string text = shortened(value.text(), maxCharacters);
            return quoteText ? quoted(text) : text;
        }
        case Variant::Type::Int16:
            return std::to_string(value.int16());
        case Variant::Type::Int32:
            return std::to_string(value.int32());
        case Variant::Type::Boolean:
            return value.boolean() ? "true" : "false";
        case Variant::Type::Object:
            return "(Objekt)";
        case Variant::Type::Array:
            return "(Datenfeld)";
        // No value, given or left out, falls through to "(leer)".
        case Variant::Type::Empty:
        case Variant::Type::Missing:
            break;
    }
    return "(leer)";
}

}  // namespace engine
