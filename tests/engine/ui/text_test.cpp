// Text layout in DejaVu Sans: where each of the nine alignments puts a line, how lines break (at
// words, inside a word too long for a line, at line breaks), and how truncation and best fit size
// a text to its rectangle.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/ui/detail/font.h"
#include "engine/ui/ui.h"
#include "tests/support/harness.h"

namespace {

using engine::TextAnchor;
using engine::UiRect;

// The default rectangle for Lay. The alignment test writes its edges and middles (200, 100, 50) as
// plain numbers, so a change here must be made there too. Y grows upwards: the top edge is at 100.
const UiRect kBox{0, 0, 200, 100};

// GoogleTest builds a new fixture for each test, so settings made on text never reach another
// test. Within a test they stay from one Lay to the next until they are set again.
class TextLayoutTest : public ::testing::Test {
protected:
    const engine::TextLayout& Lay(const std::string& s, const UiRect& rect = kBox) {
        text.text = s;
        const engine::TextLayout& l = text.Layout(rect);
        EXPECT_FALSE(l.fontMissing) << "DejaVu Sans is needed (content fonts/ or fonts-dejavu-core)";
        return l;
    }
    // A harness binds the build's content, where the build copied the font.
    test::Harness h;
    engine::Text text;
};

TEST_F(TextLayoutTest, EachAlignmentPutsTheLineWhereItSays) {
    text.fontSize = 20;
    for (int a = 0; a < 9; ++a) {
        text.alignment = static_cast<TextAnchor>(a);
        const engine::TextLayout& l = Lay("Hi");
        ASSERT_EQ(l.lines.size(), 1u);
        const engine::TextLine& line = l.lines[0];
        // The cast relies on TextAnchor running row by row from the upper left. For example, 5
        // gives column 2 and row 1: the right edge, halfway up.
        const int column = a % 3, row = a / 3;
        const float wantX = column == 0 ? 0.0f : column == 1 ? 100.0f - line.width / 2 : 200.0f - line.width;
        EXPECT_NEAR(line.x, wantX, 1e-3f) << engine::EnumNames<TextAnchor>::names[a];
        // Capitals without descenders: the ink's top sits under the rectangle's top, its bottom on
        // the baseline, a descent above the bottom.
        if (row == 0) {
            // At size 20 the slack is 7 units, so the ink's top must lie above 93 and no higher
            // than 100. The lower row mirrors this, with the ink's bottom from 0 to just under 7.
            EXPECT_LE(l.bounds.yMax(), 100.0f);
            EXPECT_GT(l.bounds.yMax(), 100.0f - 0.35f * 20);
        } else if (row == 1) {
            EXPECT_NEAR(l.bounds.center().y, 50.0f, 0.2f * 20);
        } else {
            EXPECT_GE(l.bounds.y, 0.0f);
            EXPECT_LT(l.bounds.y, 0.35f * 20);
        }
    }
}

TEST_F(TextLayoutTest, WrappingBreaksBetweenWordsToFitTheWidth) {
    text.fontSize = 20;
    const engine::TextLayout& l = Lay("the quick brown fox jumps over the lazy dog", {0, 0, 120, 300});
    ASSERT_GT(l.lines.size(), 2u);
    std::string rebuilt;
    for (size_t i = 0; i < l.lines.size(); ++i) {
        EXPECT_LE(l.lines[i].width, 120.0f + 1e-3f) << "line " << i;
        if (i > 0) {
            // Baselines fall from line to line as y grows upwards, so the earlier one minus the
            // later one is positive.
            EXPECT_NEAR(l.lines[i - 1].baseline - l.lines[i].baseline, l.lineHeight, 1e-3f);
        }
        // Joins the glyphs back into text with a bar closing each line. Spaces leave no glyph, so
        // "theq" means that "the" and the start of "quick" share the first line; a break after
        // "the" would give "the|".
        for (int g = 0; g < l.lines[i].glyphCount; ++g)
            rebuilt += static_cast<char>(l.glyphs[static_cast<size_t>(l.lines[i].firstGlyph + g)].codepoint);
        rebuilt += '|';
    }
    EXPECT_EQ(rebuilt.find("qu|ick"), std::string::npos) << "a word was split: " << rebuilt;
    EXPECT_EQ(rebuilt.substr(0, 4), "theq") << "the first line keeps whole words: " << rebuilt;

    // The same text and width without wrapping: a single line that runs past the rectangle's side.
    text.horizontalOverflow = engine::HorizontalWrapMode::Overflow;
    const engine::TextLayout& wide = Lay("the quick brown fox jumps over the lazy dog", {0, 0, 120, 300});
    ASSERT_EQ(wide.lines.size(), 1u);
    EXPECT_GT(wide.lines[0].width, 120.0f);
}

TEST_F(TextLayoutTest, LineBreaksAndOverlongWords) {
    text.fontSize = 20;
    EXPECT_EQ(Lay("a\nb").lines.size(), 2u);
    EXPECT_EQ(Lay("a\n").lines.size(), 2u) << "a closing line break opens an empty line";
    // Empty text has no line at all, unlike the text above, where the line break alone opens a
    // second one.
    EXPECT_EQ(Lay("").lines.size(), 0u);
    // With no space to break at, the word has to be cut between letters to keep within 60 units.
    const engine::TextLayout& split = Lay("Supercalifragilistic", {0, 0, 60, 300});
    EXPECT_GT(split.lines.size(), 2u);
    size_t glyphs = 0;
    for (const engine::TextLine& line : split.lines) {
        EXPECT_LE(line.width, 60.0f + 1e-3f);
        glyphs += static_cast<size_t>(line.glyphCount);
    }
    // The word has 20 letters, so the count also shows that no hyphen is added at the cuts.
    EXPECT_EQ(glyphs, 20u) << "every letter is kept";
    text.lineSpacing = 2.0f;
    const engine::TextLayout& spaced = Lay("a\nb");
    // lineHeight already includes lineSpacing: the step between baselines equals it without a
    // further factor, and at double spacing it exceeds 44 for size 20.
    EXPECT_NEAR(spaced.lines[0].baseline - spaced.lines[1].baseline, spaced.lineHeight, 1e-3f);
    EXPECT_GT(spaced.lineHeight, 2.0f * 20 * 1.1f);
}

TEST_F(TextLayoutTest, TruncationAndBestFitSizeTheTextToItsRectangle) {
    text.fontSize = 20;
    text.verticalOverflow = engine::VerticalWrapMode::Truncate;
    // Three lines are asked for, but 55 units hold only two at size 20; the third is dropped
    // whole.
    EXPECT_EQ(Lay("one\ntwo\nthree", {0, 0, 200, 55}).lines.size(), 2u);

    // Truncation is switched off again so that best fit alone has to bring the text into the
    // rectangle.
    text.verticalOverflow = engine::VerticalWrapMode::Overflow;
    text.bestFit = true;
    text.resizeTextMinSize = 8;
    text.resizeTextMaxSize = 40;
    const std::string story = "Aliens have invaded some lands and work on nuclear technologies";
    const engine::TextLayout& small = Lay(story, {0, 0, 200, 60});
    EXPECT_LT(small.fontSize, 20);
    EXPECT_GE(small.fontSize, 8);
    EXPECT_GE(small.bounds.y, -1.0f) << "the text stays inside its rectangle";
    // The size is copied out before the next Lay, so the comparison does not depend on what a
    // second layout does to the first result.
    const int fitted = small.fontSize;
    // Equal sizes are allowed because the fit may already have reached its minimum of 8.
    EXPECT_LE(Lay(story, {0, 0, 200, 60 * 0.5f}).fontSize, fitted)
        << "a smaller rectangle never gets a larger size";
    // Best fit may go above fontSize, still 20 here, up to resizeTextMaxSize.
    EXPECT_EQ(Lay("OK", {0, 0, 400, 200}).fontSize, 40) << "room to spare: the largest size";
}

}  // namespace

namespace {

// A font file that is there but not a font is told as such, not as a missing font; the system's
// font still draws the texts.
TEST(TextFont, ABrokenFontInTheContentSaysSo) {
    // The process id keeps test processes running at the same time out of each other's directory.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("cs-font-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "fonts");
    std::ofstream(dir / "build.json") << R"({"scenes": []})";
    std::ofstream(dir / "fonts" / "DejaVuSans.ttf") << "not a font at all";
    {
        // The inner scope ends the harness before its content directory is deleted. The files
        // above are complete by now, since each temporary stream closes at the end of its
        // statement.
        test::Harness h({.contentDir = dir});
        (void)engine::ui_detail::Font::Get(engine::FontStyle::Normal);
        EXPECT_EQ(h.log().CountContaining("the font \"fonts/DejaVuSans.ttf\" is broken"), 1);
        EXPECT_EQ(h.log().CountContaining("no font"), 0) << "the system's DejaVu Sans serves";
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
