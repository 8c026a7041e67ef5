#pragma once

#include <cstddef>
#include <limits>
#include <string>

#include "engine/Variant.h"

namespace engine {

// A maxCharacters of shownValue that never cuts a text.
inline constexpr std::size_t kWholeText = std::numeric_limits<std::size_t>::max();

// A value as messages show it: text in „“ (without them when quoteText is false), cut to
// maxCharacters characters (at least 1) with "…" as the last one when it is longer; numbers in
// decimal, Booleans as true/false, no value as "(leer)", an object as "(Objekt)" and an array as
// "(Datenfeld)".
std::string shownValue(const Variant& value, std::size_t maxCharacters = kWholeText,
                       bool quoteText = true);

}  // namespace engine
