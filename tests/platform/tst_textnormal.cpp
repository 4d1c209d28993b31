// Unicode's composed form from the system's library: a name a Mac wrote
// decomposed becomes the one a person typed, and what is composed already,
// or no valid UTF-8, stays as it is.

#include "TextNormal.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ComposedText, OfDecomposedLettersIsTheComposedOnes)
{
    // "crème brûlée", each accent a combining mark after its letter.
    EXPECT_EQ(ComposedText("cre\xCC\x80me bru\xCC\x82le\xCC\x81" "e"), "cr\xC3\xA8me br\xC3\xBBl\xC3\xA9" "e");
    // Hangul syllables from their jamo.
    EXPECT_EQ(ComposedText("\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB"), "\xED\x95\x9C");
}

TEST(ComposedText, LeavesWhatIsComposedOrNoTextAsItIs)
{
    for (const std::string& text : {std::string("plain-ascii_1.0.iso"), std::string("cr\xC3\xA8me.zip"),
                                   std::string("\xD0\xBE\xD0\xB1\xD1\x80\xD0\xB0\xD0\xB7.iso"), std::string()})
        EXPECT_EQ(ComposedText(text), text);
    // Bytes that are no UTF-8 are left alone, not replaced.
    const std::string broken = "a\xFF\xC3";
    EXPECT_EQ(ComposedText(broken), broken);
}

}  // namespace
