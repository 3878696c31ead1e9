/*
 * Checks a rich text label from markup parsing through line layout to the meshes that are drawn,
 * and the font library that supplies its measurements. Setting text or changing the rectangle does
 * not need a step: reading the text info, line count or preferred height brings the layout up to
 * date. The drawn meshes are kept apart from the laid-out ones, so a visible limit or uploaded
 * vertices change the drawing and leave the layout alone. Expected positions are computed from the
 * same shared font library, which keeps the tests independent of the exact font.
 */
#include "engine/ui/RichTextLabel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/ui/FontLibrary.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UITestScene.h"

namespace engine::testing {
namespace {

constexpr float kSize = RichTextLabel::DefaultFontSize;

class RichTextLabelTest : public UITestScene {
protected:
    // A 600 x 200 label centred on the canvas: its local rect is (-300, -100) to (300, 100).
    GameObject* object = CreateUIObject(eng, "Label", canvas, Vec2{600, 200});
    RichTextLabel* label = object->AddComponent<RichTextLabel>();
    RectTransform* rect = object->GetComponent<RectTransform>();
    // The three members from here on depend on each other in this order: the family comes from the
    // library, and the line height from the family's regular face.
    FontLibrary& fonts = FontLibrary::Shared();
    FontFamily family = fonts.DefaultFamily();
    float lineHeight = fonts.LineHeight(family.regular, kSize);

    // Asks for the text info on each call, so it sees the layout after any change just made. An
    // index out of range throws instead of reading past the end.
    const CharacterInfo& Char(int index) { return label->GetTextInfo().characterInfo.at(index); }
};

TEST_F(RichTextLabelTest, MarkupIsNotCountedAndUnknownOrMalformedTagsShowAsText) {
    struct Case {
        std::string text;
        std::string shown;
    };
    // A tag disappears only if both its name and its value are understood; otherwise it is kept
    // letter by letter. A size of 0 counts as malformed, a stray closing tag is dropped, and in
    // "<<b>" the first bracket is text while the tag after it still works.
    const Case cases[] = {
        {"", ""},
        {"<b>bold</b> <i>it</i> <u>u</u> <s>s</s>", "bold it u s"},
        {"<color=#FF000080>a</color><color=red>b</color><size=50%>c</size><size=20>d</size><alpha=#80>e",
         "abcde"},
        {"<B>case</B> <COLOR=Red>x</COLOR>", "case x"},
        {"<foo>x</foo>", "<foo>x</foo>"},
        {"<color=nocolour>x", "<color=nocolour>x"},
        {"<color=#12345>x<size=big>y<size=0>z<alpha=#GG>w",
         "<color=#12345>x<size=big>y<size=0>z<alpha=#GG>w"},
        {"a < b > c", "a < b > c"},
        {"<<b>x</b>", "<x"},
        {"</b>x", "x"},
        {"<>", "<>"},
        {"\xC3\xA9<i>\xC3\xBC</i>\n", "\xC3\xA9\xC3\xBC\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        label->SetText(c.text);
        EXPECT_EQ(label->VisibleText(), c.shown);
        // Every character of the shown text is one character, whatever its bytes.
        int codePoints = 0;
        // UTF-8 continuation bytes have 10 as their top bits, so counting the other bytes counts
        // characters. The last case has five bytes but three characters, the line break included.
        for (unsigned char byte : c.shown)
            codePoints += (byte & 0xC0) != 0x80;
        EXPECT_EQ(label->CharacterCount(), codePoints);
        EXPECT_EQ(label->VisibleCharacterCount(), codePoints);
    }
}

TEST_F(RichTextLabelTest, SpacesAndLineBreaksCountAsCharactersButAreNotVisible) {
    label->SetText("a b\nc");
    ASSERT_EQ(label->CharacterCount(), 5);
    EXPECT_EQ(label->LineCount(), 2);
    const bool visible[] = {true, false, true, false, true};
    const int line[] = {0, 0, 0, 0, 1};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const CharacterInfo& ci = Char(i);
        EXPECT_EQ(ci.isVisible, visible[i]);
        EXPECT_EQ(ci.lineNumber, line[i]);
        // Spaces and line breaks have an empty quad, with both corners at the same point.
        EXPECT_EQ(ci.bottomLeft == ci.topRight, !visible[i]);
    }
    EXPECT_GT(Char(2).origin, Char(0).origin);
    EXPECT_FLOAT_EQ(Char(4).origin, Char(0).origin);
    // y points up, so the earlier line has the larger baseline.
    EXPECT_NEAR(Char(0).baseline - Char(4).baseline, lineHeight, 1e-3f);
}

TEST_F(RichTextLabelTest, PreferredHeightCountsLinesOfTheRealFont) {
    // Room for three words and part of a fourth, measured on one unwrapped line.
    label->SetEnableWordWrapping(false);
    label->SetText("Hello Hello Hello Hello Hello");
    EXPECT_EQ(label->LineCount(), 1);
    label->SetText("Hello Hello Hello");
    // The width is taken while wrapping is off, so it is the natural width of three words and not
    // the result of an earlier wrap.
    rect->SetWidth(label->GetTextInfo().lineInfo[0].width + 40);
    label->SetEnableWordWrapping(true);
    const float oneLine = label->PreferredHeight();
    EXPECT_FLOAT_EQ(oneLine, lineHeight);

    label->SetText("Hello Hello Hello Hello Hello");
    EXPECT_EQ(label->LineCount(), 2);
    EXPECT_FLOAT_EQ(label->PreferredHeight() - oneLine, lineHeight);
    // The break falls after the third word's space; the fourth word starts the next line at the left edge.
    EXPECT_EQ(Char(17).lineNumber, 0);
    EXPECT_EQ(Char(18).lineNumber, 1);
    EXPECT_EQ(Char(18).character, U'H');
    EXPECT_FLOAT_EQ(Char(18).origin, rect->LocalRect().x);

    struct Case {
        const char* text;
        float lines;
    };
    // Each line break opens another line even with nothing after it, so "a\n" is two lines high.
    // Empty text has no lines at all.
    const Case cases[] = {{"", 0}, {"a", 1}, {"a\nb", 2}, {"a\n", 2}, {"\n\n", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        label->SetText(c.text);
        EXPECT_FLOAT_EQ(label->PreferredHeight(), c.lines * lineHeight);
    }

    label->SetLineSpacing(0.5f);
    label->SetText("a\nb\nc");
    // Spacing is a fraction of the line height and is added only between lines: three lines have
    // two gaps, which makes four line heights in total.
    EXPECT_FLOAT_EQ(label->PreferredHeight(), 3 * lineHeight + 2 * 0.5f * lineHeight);
}

TEST_F(RichTextLabelTest, WrapsAtTheRectWidthAndBreaksWordsLongerThanALine) {
    rect->SetWidth(1500);
    label->SetText("Supercalifragilistic expialidocious");
    EXPECT_EQ(label->LineCount(), 1);
    // The label follows its rect without being told.
    rect->SetWidth(100);
    // The text was not set again; asking for the line count is enough to pick up the new width.
    EXPECT_GT(label->LineCount(), 3);
    const Rect local = rect->LocalRect();
    for (const LineInfo& line : label->GetTextInfo().lineInfo) {
        EXPECT_GT(line.characterCount, 0);
        EXPECT_LE(line.width, local.width + 1e-3f);
    }
    for (const CharacterInfo& ci : label->GetTextInfo().characterInfo) {
        // Only visible characters are held to the right edge; the spaces are left out of this
        // check.
        if (ci.isVisible) {
            EXPECT_LE(ci.origin + ci.advance, local.x + local.width + 1e-3f);
        }
    }

    // Each piece of a broken word starts at the left edge, not kerned against the line before.
    label->SetText("AVAVAVAVAVAVAVAVAVAV");
    // The text is one word with no spaces, so these lines can only come from breaking inside it.
    ASSERT_GT(label->LineCount(), 3);
    for (const LineInfo& line : label->GetTextInfo().lineInfo)
        EXPECT_FLOAT_EQ(Char(line.firstCharacterIndex).origin, local.x);

    label->SetEnableWordWrapping(false);
    // With wrapping off even a word far wider than the rectangle stays on one line.
    EXPECT_EQ(label->LineCount(), 1);
}

TEST_F(RichTextLabelTest, AlignmentPlacesLinesInTheRect) {
    label->SetText("Hi");
    const Rect r = rect->LocalRect();
    const float width = label->GetTextInfo().lineInfo[0].width;
    struct Case {
        TextAlignment alignment;
        float left;
        float top;
    };
    // The line is centred on the middle of the rectangle, so its top is half a line height above
    // it. Here the middle is -100 + 200 / 2 = 0.
    const float middleTop = r.y + r.height / 2 + lineHeight / 2;
    const Case cases[] = {
        {TextAlignment::TopLeft, r.x, r.y + r.height},
        {TextAlignment::Top, r.x + (r.width - width) / 2, r.y + r.height},
        {TextAlignment::MiddleRight, r.x + r.width - width, middleTop},
        {TextAlignment::BottomLeft, r.x, r.y + lineHeight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.alignment));
        label->SetAlignment(c.alignment);
        const LineInfo& line = label->GetTextInfo().lineInfo[0];
        EXPECT_FLOAT_EQ(Char(0).origin, c.left);
        EXPECT_FLOAT_EQ(line.top, c.top);
        // The baseline is below the top of the line by the font's ascender.
        EXPECT_FLOAT_EQ(line.baseline, c.top - fonts.Ascender(family.regular, kSize));
    }
}

TEST_F(RichTextLabelTest, GlyphsUseTheFaceSizeAndKerningOfTheirMarkup) {
    // Characters 0 to 5 each vary the face or the size, and 6 and 7 are the plain "AV" pair used
    // for kerning. The 50% size is relative to the label's own size.
    label->SetText("A<b>A</b><i>A</i><b><i>A</i></b><size=72>A</size><size=50%>A</size>AV");
    const FontFaceId faces[] = {family.regular, family.bold,    family.italic, family.boldItalic,
                                family.regular, family.regular, family.regular};
    const float sizes[] = {kSize, kSize, kSize, kSize, 72, kSize / 2, kSize};
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        const GlyphMetrics m = fonts.GetGlyphMetrics(faces[i], sizes[i], 'A');
        EXPECT_FLOAT_EQ(Char(i).advance, m.advance);
        // The quad is as wide as the glyph's ink, which is measured separately from the advance
        // that moves the pen.
        EXPECT_NEAR(Char(i).topRight.x - Char(i).bottomLeft.x, m.width, 1e-3f);
        EXPECT_FLOAT_EQ(Char(i).pointSize, sizes[i]);
    }
    // If bold had the same advance as regular, the loop above could not tell whether the right
    // face was used.
    EXPECT_NE(fonts.GetGlyphMetrics(family.bold, kSize, 'A').advance,
              fonts.GetGlyphMetrics(family.regular, kSize, 'A').advance);
    // "AV" kerns closer than the advance of "A"; the size change in between prevents kerning.
    const float kern = fonts.Kerning(family.regular, kSize, 'A', 'V');
    EXPECT_LT(kern, 0);
    // The second check is the control: characters 5 and 6 differ in size, so their distance is the
    // plain advance.
    EXPECT_NEAR(Char(7).origin - Char(6).origin, Char(6).advance + kern, 1e-3f);
    EXPECT_NEAR(Char(6).origin - Char(5).origin, Char(5).advance, 1e-3f);
    // A larger size makes its line taller.
    EXPECT_FLOAT_EQ(label->PreferredHeight(), fonts.LineHeight(family.regular, 72));
}

TEST_F(RichTextLabelTest, VertexBuffersHoldFourVerticesPerCharacterOfEachMaterial) {
    label->SetText("a<b>b</b><i>c</i><b><i>d </i></b>e\n");
    const TextInfo& info = label->GetTextInfo();
    ASSERT_EQ(info.meshInfo.size(), static_cast<std::size_t>(TextMaterialCount));
    // The material index follows the style: 0 regular, 1 bold, 2 italic, 3 both. vertexIndex
    // counts within one material, so "e" follows "a" in buffer 0 at 4 although four characters of
    // other styles come between them.
    const int material[] = {0, 1, 2, 3, 3, 0, 0};
    const int vertex[] = {0, 0, 0, 0, 4, 4, 8};
    ASSERT_EQ(info.characterCount, 7);
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        const CharacterInfo& ci = info.characterInfo[i];
        EXPECT_EQ(ci.materialIndex, material[i]);
        EXPECT_EQ(ci.vertexIndex, vertex[i]);
        const auto& v = info.meshInfo[ci.materialIndex].vertices;
        const auto at = static_cast<std::size_t>(ci.vertexIndex);
        // Bottom-left, top-left, top-right, bottom-right.
        EXPECT_EQ(v[at], Vec3(ci.bottomLeft.x, ci.bottomLeft.y, 0));
        EXPECT_EQ(v[at + 1], Vec3(ci.bottomLeft.x, ci.topRight.y, 0));
        EXPECT_EQ(v[at + 2], Vec3(ci.topRight.x, ci.topRight.y, 0));
        EXPECT_EQ(v[at + 3], Vec3(ci.topRight.x, ci.bottomLeft.y, 0));
    }
    // The space and the line break take four vertices as well. Regular holds "a", "e" and the
    // break, which is 12; bold italic holds "d" and the space, which is 8.
    const std::size_t sizes[] = {12, 4, 4, 8};
    for (int m = 0; m < TextMaterialCount; ++m) {
        EXPECT_EQ(info.meshInfo[m].vertices.size(), sizes[m]);
        EXPECT_EQ(info.meshInfo[m].colors.size(), sizes[m]);
        EXPECT_EQ(info.meshInfo[m].uvs.size(), sizes[m]);
    }
    EXPECT_TRUE(info.characterInfo[1].bold && !info.characterInfo[1].italic);
    EXPECT_TRUE(info.characterInfo[3].bold && info.characterInfo[3].italic);
}

TEST_F(RichTextLabelTest, ColourMarkupSetsCharacterColours) {
    label->color = Color(0, 0, 1, 1);
    struct Case {
        const char* text;
        Color first;
        Color second;
    };
    // Colour tags nest, so closing green returns to red. Alpha is separate from colour: in the
    // last case closing the colour tag brings back the label's blue, but the alpha of 0 stays
    // until its own tag is closed. Hex 80 is 128, hence 128 / 255.
    const Case cases[] = {
        {"<color=#FF000080>x</color>y", {1, 0, 0, 128.0f / 255}, {0, 0, 1, 1}},
        {"<color=red><color=green>x</color>y", {0, 1, 0, 1}, {1, 0, 0, 1}},
        {"<alpha=#80>x</alpha>y", {0, 0, 1, 128.0f / 255}, {0, 0, 1, 1}},
        {"<color=#FFFFFF><alpha=#00>x</color>y", {1, 1, 1, 0}, {0, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        label->SetText(c.text);
        const TextInfo& info = label->GetTextInfo();
        EXPECT_EQ(info.characterInfo[0].color, c.first);
        EXPECT_EQ(info.characterInfo[1].color, c.second);
        // All four corners of a character's quad carry its colour.
        for (const CharacterInfo& ci : info.characterInfo)
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(info.meshInfo[ci.materialIndex].colors[ci.vertexIndex + k], ci.color);
    }
    // A change of the label's colour reaches characters without a colour tag only.
    label->SetText("<color=red>x</color>y");
    // The field is written directly with no setter, and the next read has to notice it.
    label->color = Color(0, 1, 0, 1);
    EXPECT_EQ(Char(0).color, Color(1, 0, 0, 1));
    EXPECT_EQ(Char(1).color, Color(0, 1, 0, 1));
}

TEST_F(RichTextLabelTest, VisibleLimitHidesLaterCharactersWithoutMovingAny) {
    label->SetText("<b>ab</b> c\nd");
    const TextInfo& info = label->GetTextInfo();
    // A copy is needed here. info is a reference to the label's live data, so comparing it with
    // itself later would prove nothing.
    const std::vector<MeshInfo> full = info.meshInfo;

    label->SetMaxVisibleCharacters(3);
    EXPECT_EQ(label->CharacterCount(), 6);
    EXPECT_EQ(label->VisibleCharacterCount(), 3);
    EXPECT_EQ(label->VisibleText(), "ab ");
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const CharacterInfo& ci = info.characterInfo[i];
        EXPECT_EQ(ci.isWithinLimit, i < 3);
        // isVisible says whether the character has ink and ignores the limit: only the space at 2
        // and the line break at 4 are false.
        EXPECT_EQ(ci.isVisible, i != 2 && i != 4);
        // Characters past the limit are hidden by a colour alpha of 0 in the drawn meshes, while
        // their vertices stay in place.
        EXPECT_EQ(label->DrawMeshes()[ci.materialIndex].colors[ci.vertexIndex].a, i < 3 ? 1.0f : 0.0f);
    }
    for (int m = 0; m < TextMaterialCount; ++m)
        EXPECT_EQ(info.meshInfo[m].vertices, full[m].vertices);

    label->SetMaxVisibleCharacters(RichTextLabel::NoVisibleLimit);
    EXPECT_EQ(label->VisibleCharacterCount(), 6);
    // A negative limit counts as zero.
    label->SetMaxVisibleCharacters(-4);
    EXPECT_EQ(label->VisibleCharacterCount(), 0);
    EXPECT_EQ(label->VisibleText(), "");
}

TEST_F(RichTextLabelTest, DrawnVerticesHoldUploadsUntilTheNextLayout) {
    label->SetText("ab");
    const std::vector<Vec3> rest = label->GetTextInfo().meshInfo[0].vertices;
    std::vector<Vec3> raised = rest;
    for (Vec3& v : raised)
        v.y += 10;
    label->SetMeshVertices(0, raised);
    EXPECT_EQ(label->DrawMeshes()[0].vertices, raised);
    // The upload changed only the drawn copy; the laid-out vertices are still at rest and can
    // serve as the base for the next upload.
    EXPECT_EQ(label->GetTextInfo().meshInfo[0].vertices, rest);
    // Neither a limit change nor a frame lays out again.
    label->SetMaxVisibleCharacters(1);
    harness.Step();
    EXPECT_EQ(label->DrawMeshes()[0].vertices, raised);
    // Index 4 is the first vertex of "b", so the limit works on uploaded vertices too.
    EXPECT_EQ(label->DrawMeshes()[0].colors[4].a, 0);

    {
        LogCapture log;
        // "ab" needs eight vertices, so three are refused, and so is a material index one past the
        // last. Each call logs one error and leaves the earlier upload in place.
        label->SetMeshVertices(0, std::vector<Vec3>(3));
        label->SetMeshVertices(TextMaterialCount, raised);
        EXPECT_EQ(log.Count(LogLevel::Error), 2);
    }
    EXPECT_EQ(label->DrawMeshes()[0].vertices, raised);

    label->ForceMeshUpdate();
    EXPECT_EQ(label->DrawMeshes()[0].vertices, rest);
}

TEST_F(RichTextLabelTest, ChangesAreLaidOutInTheFrameTheyHappen) {
    label->SetText("ab");
    // Read after SetText but before the frame: setting the text only marks the label as changed,
    // and the step then lays it out.
    const auto before = label->MeshVersion();
    harness.Step();
    EXPECT_GT(label->MeshVersion(), before);
    const auto laidOut = label->MeshVersion();
    harness.Step();
    // A frame with nothing changed must not lay out again, so the version stays put.
    EXPECT_EQ(label->MeshVersion(), laidOut);
}

TEST_F(RichTextLabelTest, TextChangedIsRaisedOncePerChange) {
    RichTextLabel* other =
        CreateUIObject(eng, "Other", canvas, Vec2{100, 100})->AddComponent<RichTextLabel>();
    std::vector<RichTextLabel*> raised;
    // The event is shared by all labels, so the listener is told which label changed.
    const ListenerId id = RichTextLabel::TextChanged().Add([&](RichTextLabel* l) { raised.push_back(l); });

    label->SetText("a");
    label->SetText("a");
    label->ForceMeshUpdate();
    label->SetMaxVisibleCharacters(0);
    label->SetFontSize(20);
    rect->SetWidth(50);
    harness.Step();
    other->SetText("b");
    label->SetText("");
    // Only a real change of text counts. Setting "a" again, a forced update, the limit, the font
    // size, the width and the frame add nothing, and the last entry arrives without a step.
    EXPECT_EQ(raised, (std::vector<RichTextLabel*>{label, other, label}));

    // The listener writes to a local vector and the event outlives this test, so leaving it
    // registered would let a later label write to a vector that is gone.
    RichTextLabel::TextChanged().Remove(id);
}

TEST(FontLibraryTest, AMissingFontLogsOnceAndLaysOutWithFixedAdvances) {
    LogCapture log;
    FontLibrary library;
    const FontFaceId missing = library.LoadFace("/nonexistent/velorath/NoSuchFont.ttf");
    // A second load of the same path returns the same id and, as the next line shows, does not log
    // again.
    EXPECT_EQ(library.LoadFace("/nonexistent/velorath/NoSuchFont.ttf"), missing);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.ContainsSubstring(LogLevel::Error, "/nonexistent/velorath/NoSuchFont.ttf"));
    EXPECT_TRUE(library.IsFallback(missing));

    const float advance = library.GetGlyphMetrics(missing, 20, 'i').advance;
    EXPECT_GT(advance, 0);
    // Narrow and wide letters advance equally in the fallback, and the advance grows in proportion
    // to the size: 40 gives twice what 20 gives.
    EXPECT_FLOAT_EQ(library.GetGlyphMetrics(missing, 20, 'W').advance, advance);
    EXPECT_FLOAT_EQ(library.GetGlyphMetrics(missing, 40, 'W').advance, 2 * advance);
    EXPECT_GT(library.LineHeight(missing, 20), 0);
    EXPECT_EQ(library.Kerning(missing, 20, 'A', 'V'), 0);
    const GlyphBitmap& box = library.RasterizeGlyph(missing, 20, 'A');
    // The fallback still has something to draw, so text in a missing font does not vanish.
    EXPECT_GT(box.width * box.height, 0);

    // A label given the missing face lays out on fixed advances.
    const FontFaceId shared = FontLibrary::Shared().LoadFace("/nonexistent/velorath/NoSuchFont.ttf");
    Harness harness;
    GameObject* canvas = CreateCanvas(harness.engine(), "Canvas");
    auto* label =
        CreateUIObject(harness.engine(), "Label", canvas, Vec2{600, 200})->AddComponent<RichTextLabel>();
    // The same face fills all four styles, so the bold "m" has the fixed advance as well.
    label->SetFont({shared, shared, shared, shared});
    label->SetText("iW<b>m</b>");
    const TextInfo& info = label->GetTextInfo();
    ASSERT_EQ(info.characterCount, 3);
    // With equal advances and no kerning, the step from "i" to "W" equals the step from "W" to
    // "m".
    EXPECT_NEAR(info.characterInfo[1].origin - info.characterInfo[0].origin,
                info.characterInfo[2].origin - info.characterInfo[1].origin, 1e-3f);
}

TEST(FontLibraryTest, GlyphBitmapsAreRenderedOnceAndCached) {
    FontLibrary library;
    const FontFamily family = library.DefaultFamily();
    // A fallback face would make the measurements below meaningless, so the test stops here if the
    // real font did not load.
    ASSERT_FALSE(library.IsFallback(family.regular));
    const GlyphBitmap& a = library.RasterizeGlyph(family.regular, 36, 'A');
    const std::size_t cached = library.CachedBitmapCount();
    // Comparing addresses shows that the stored bitmap itself comes back and not an equal copy.
    EXPECT_EQ(&library.RasterizeGlyph(family.regular, 36, 'A'), &a);
    EXPECT_EQ(library.CachedBitmapCount(), cached);

    // The bitmap covers the outline's ink box to within hinting and a pixel of rounding.
    const GlyphMetrics m = library.GetGlyphMetrics(family.regular, 36, 'A');
    EXPECT_NEAR(a.width, m.width, 2);
    EXPECT_NEAR(a.height, m.height, 2);
    EXPECT_NEAR(a.top, m.bearingY, 2);
    // The bitmap holds one coverage byte per pixel with no padding between rows.
    ASSERT_EQ(a.alpha.size(), static_cast<std::size_t>(a.width * a.height));
    int opaque = 0;
    for (std::uint8_t value : a.alpha)
        opaque += value == 255;
    EXPECT_GT(opaque, 0);

    // A space has no pixels, but its empty bitmap is cached too.
    EXPECT_EQ(library.RasterizeGlyph(family.regular, 36, ' ').alpha.size(), 0u);
    const GlyphBitmap& big = library.RasterizeGlyph(family.regular, 72, 'A');
    EXPECT_NEAR(big.height, 2 * m.height, 2);
    // Two entries were added: the space at 36 and "A" at 72. The size is part of the cache key, so
    // the larger "A" does not reuse the smaller one.
    EXPECT_EQ(library.CachedBitmapCount(), cached + 2);
}

}  // namespace
}  // namespace engine::testing
