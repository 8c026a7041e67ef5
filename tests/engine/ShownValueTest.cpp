#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/ShownValue.h"

namespace {

using engine::shownValue;
using engine::Variant;

std::string repeated(const std::string& character, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += character;
    return text;
}

// A text of exactly the limit stays whole; one character more ends in "…" at the limit, counted
// in characters, not bytes; without a limit nothing is cut.
TEST(ShownValueTest, CutsTextLongerThanTheLimitInCharacters) {
    const std::string five = repeated("ä", 5);
    EXPECT_EQ(shownValue(Variant(five), 5), "„" + five + "“");
    EXPECT_EQ(shownValue(Variant(five + "x"), 5, false), repeated("ä", 4) + "…");
    const std::string longText = repeated("€", 500);
    EXPECT_EQ(shownValue(Variant(longText)), "„" + longText + "“");
}

TEST(ShownValueTest, NamesValuesWithoutText) {
    EXPECT_EQ(shownValue(Variant()), "(leer)");
    EXPECT_EQ(shownValue(Variant::missing()), "(leer)");
    EXPECT_EQ(shownValue(Variant(engine::VariantArray{Variant("a")})), "(Datenfeld)");
    EXPECT_EQ(shownValue(Variant(std::make_shared<engine::Object>())), "(Objekt)");
    EXPECT_EQ(shownValue(Variant(std::int16_t{-7})), "-7");
    EXPECT_EQ(shownValue(Variant(false)), "false");
}

}  // namespace
