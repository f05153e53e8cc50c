// Text layout, device-font and stroke glyphs, the box form of small text, vertical mode,
// millimetre text and attribute save and restore.
#include "glib_fixture.h"
#include <cmath>

namespace {
const char kAbKanji[] = "AB日";  // two single-byte characters and one double-byte character
}

TEST_F(MemoryDevice, TextWidthCountsNarrowWideAndSpacing)
{
    // The width test needs 1 + 1 + 2 bytes, so the literal must be compiled into a double-byte
    // character set. In UTF-8 the kanji would take three bytes and the count would be 5.
    ASSERT_EQ(4u, strlen(kAbKanji));
    GLIB_Attr.text.narrowPitch = 1;
    GLIB_Attr.text.widePitch = 2;
    GLIB_Attr.text.spacing = 0.5;
    // The cells give 1 + 1 + 2 = 4, and the two gaps between three characters add 2 × 0.5. A gap
    // after the last character would give 5.5.
    EXPECT_DOUBLE_EQ(5.0, GLIB_GetTextWidth(kAbKanji));
    // Counting gaps as characters minus one must not turn the empty string into a width of -0.5.
    EXPECT_DOUBLE_EQ(0.0, GLIB_GetTextWidth(""));
}

TEST_F(MemoryDevice, CentredAlignmentCentresTheBoxOnItsPoint)
{
    // The box is 4 × 2 around (10, 20), so it spans x 8 to 12 and y 19 to 21. The corners run from
    // lower left to lower right, upper right and upper left. The pitch is not set here, so the
    // width of 4 rests on the fixture's attributes.
    GLIB_Attr.text.alignment = 0x22;
    GLIB_Attr.text.height = 2;
    double xs[4], ys[4];
    ASSERT_EQ(4, GLIB_GetTextCorners("ABCD", 10, 20, xs, ys));
    EXPECT_DOUBLE_EQ(8, xs[0]);
    EXPECT_DOUBLE_EQ(19, ys[0]);
    EXPECT_DOUBLE_EQ(12, xs[1]);
    EXPECT_DOUBLE_EQ(21, ys[2]);
    EXPECT_DOUBLE_EQ(8, xs[3]);
    // After a quarter turn the end of the lower edge moves from (2, 0) to (0, 2). The cosine of
    // M_PI / 2 is not exactly zero in a double, hence the tolerance.
    GLIB_SetTextAngle(M_PI / 2);
    GLIB_Attr.text.alignment = 0x11;
    GLIB_GetTextCorners("AB", 0, 0, xs, ys);
    EXPECT_NEAR(0, xs[1], 1e-12);
    EXPECT_NEAR(2, ys[1], 1e-12);
}

TEST_F(MemoryDevice, SmallTextIsDrawnAsItsBox)
{
    GLIB_Attr.text.height = 4;
    GLIB_Attr.text.narrowPitch = 3;
    GLIB_DrawText(20, 20, "ABC");
    auto lines = Only(Take(), 2);
    ASSERT_EQ(1u, lines.size());
    // The point count stands at byte 2 and the points follow from byte 6, 8 bytes each. Byte 6 +
    // 32 is therefore the x of the fifth point, which has to repeat the first.
    EXPECT_EQ(5, lines[0].I32(2));
    EXPECT_EQ(lines[0].I32(6), lines[0].I32(6 + 32));  // closed
    EXPECT_EQ(20, lines[0].I32(6));
    // World y 20 is pixel row 100 - 20 = 80, because rows count down from the top.
    EXPECT_EQ(80, lines[0].I32(10));
}

TEST_F(MemoryDevice, StrokeFontSkipsDoubleByteCharactersAndMarksControlCharacters)
{
    GLIB_Attr.text.height = 20;
    GLIB_Attr.text.narrowPitch = 20;
    GLIB_Attr.text.widePitch = 20;
    GLIB_Attr.text.fontKind = 255;
    GLIB_DrawText(10, 10, "日\x01");
    auto cmds = Take();
    // Neither character may produce a text command in this font: one is skipped and the other is
    // drawn with lines.
    EXPECT_TRUE(Only(cmds, 7).empty());
    auto strokes = Only(cmds, 2);
    ASSERT_FALSE(strokes.empty());
    // The square with its diagonal starts after the skipped character's cell.
    int minX = 1 << 30;
    // Takes the smallest x over the points of all the strokes. The first cell runs from 10 to 30,
    // so anything left of 30 would belong to the skipped character.
    for (const Cmd& c : strokes)
        for (int k = 0; k < c.I32(2); ++k)
            minX = std::min(minX, c.I32(6 + 8 * k));
    EXPECT_GE(minX, 30);
    // The second cell covers x 30 to 50 and rows 70 to 90. The counted area is larger, so the
    // exact edge of the strokes does not matter.
    EXPECT_GT(CountIn(kWhite, 30, 60, 55, 95), 30);
}

TEST_F(MemoryDevice, StrokeKindDrawsPrintableCharactersWithTheDeviceFaceInTheirCells)
{
    // No stroke glyphs exist for them: without the device face nothing could be read.
    GLIB_Attr.text.height = 20;
    GLIB_Attr.text.narrowPitch = 12;
    GLIB_Attr.text.fontKind = 255;
    GLIB_DrawText(5, 40, "S=1 x");
    auto cmds = Take();
    auto texts = Only(cmds, 7);
    ASSERT_EQ(4u, texts.size()) << "one per character but the blank";
    const char expected[] = "S=1x";
    // Byte 27 of a text command is its first character. The blank has no command, so the expected
    // string leaves it out.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(expected[k], (char)texts[k].bytes[27]) << k;
    // The '1' is in cell 2 and the 'x' in cell 4, which puts them 5 + 24 = 29 and 5 + 48 = 53 from
    // the left. Had the blank been dropped, they would be 12 apart and not 24.
    EXPECT_GT(texts[3].I32(2), texts[2].I32(2) + 12) << "the blank still takes its cell";
    auto fonts = Only(cmds, 14);
    ASSERT_FALSE(fonts.empty());
    EXPECT_EQ(0, fonts[0].I16(18)) << "the first device face";
    int x = texts[0].I32(2), y = texts[0].I32(6);
    EXPECT_GT(CountIn(kWhite, x, y, x + 12, y + 20), 5) << "the S is drawn";
}

TEST_F(MemoryDevice, DeviceFontDrawsEachCharacterInItsCell)
{
    GLIB_Attr.text.height = 20;
    GLIB_Attr.text.narrowPitch = 12;
    GLIB_Attr.text.widePitch = 24;
    GLIB_Attr.text.fontKind = 0;
    GLIB_DrawText(5, 40, kAbKanji);
    auto cmds = Take();
    auto texts = Only(cmds, 7);
    // Three commands for four bytes: the two halves of the double-byte character have to stay
    // together in one command.
    ASSERT_EQ(3u, texts.size());
    EXPECT_EQ('A', texts[0].bytes[27]);
    // The length at byte 23 counts bytes, not characters, so the kanji gives 2.
    EXPECT_EQ(2, texts[2].I32(23));
    // Plain char may be signed and the kanji's lead byte is above 127. Without the cast it would
    // compare as a negative number.
    EXPECT_EQ((unsigned char)kAbKanji[2], texts[2].bytes[27]);
    EXPECT_EQ((unsigned char)kAbKanji[3], texts[2].bytes[28]);
    auto fonts = Only(cmds, 14);
    ASSERT_FALSE(fonts.empty());
    EXPECT_EQ(0, fonts[0].I16(18));
    // Something was drawn where the double-byte character stands.
    int x = texts[2].I32(2), y = texts[2].I32(6);
    // The limits are cut at 100, the last column and row of the device.
    EXPECT_GT(CountIn(kWhite, x, y, std::min(x + 24, 100), std::min(y + 20, 100)), 5);
}

TEST_F(MemoryDevice, VerticalModeOnAndOffRestoresFractionsAndRescalesPitches)
{
    GLIB_TEXT_ATTR& t = GLIB_Attr.text;
    t.height = 2;
    t.narrowPitch = 1;
    t.widePitch = 2;
    GLIB_SetTextSizeMode(1);
    EXPECT_EQ(1, t.flag2);
    // The narrow pitch goes from 1 to the text height, 2, and the fraction checked next drops to
    // zero while the mode is on.
    EXPECT_DOUBLE_EQ(2, t.narrowPitch);
    EXPECT_DOUBLE_EQ(0, t.narrowFrac[0]);
    // The height changes while the mode is on, so switching it off cannot simply put the old
    // pitches back. They have to follow the height by 4 / 2: 1 becomes 2 and 2 becomes 4.
    GLIB_SetTextHeight(4);
    GLIB_SetTextSizeMode(0);
    EXPECT_DOUBLE_EQ(0.1, t.narrowFrac[0]);
    EXPECT_DOUBLE_EQ(0.1, t.wideFrac[1]);
    EXPECT_DOUBLE_EQ(1 * 4 / 2.0, t.narrowPitch);
    EXPECT_DOUBLE_EQ(2 * 4 / 2.0, t.widePitch);
}

TEST_F(MemoryDevice, TextHeightSetterScalesPitches)
{
    GLIB_Attr.text.narrowPitch = 1;
    GLIB_Attr.text.widePitch = 2;
    // The return value is the height before the call. The pitches are multiplied by new over old,
    // here 3 / 1.
    EXPECT_DOUBLE_EQ(1.0, GLIB_SetTextHeight(3));
    EXPECT_DOUBLE_EQ(3, GLIB_Attr.text.narrowPitch);
    EXPECT_DOUBLE_EQ(6, GLIB_Attr.text.widePitch);
    GLIB_SetTextHeight(0);
    // Zero is replaced by a tiny positive height, so a later call still has a nonzero old height
    // to divide by.
    EXPECT_DOUBLE_EQ(1e-6, GLIB_Attr.text.height);
}

TEST_F(MemoryDevice, MillimetreTextRestoresTheHeight)
{
    GLIB_Attr.text.height = 2.5;
    GLIB_Attr.text.narrowPitch = 2.5;
    GLIB_Attr.text.fontKind = 0;
    GLIB_DrawTextMm(10, 50, 5.0, -1, "AB");
    EXPECT_DOUBLE_EQ(2.5, GLIB_Attr.text.height);
    // Changing the height rescales the pitch too, so both must come back after the temporary 5 mm
    // setting.
    EXPECT_DOUBLE_EQ(2.5, GLIB_Attr.text.narrowPitch);
    auto texts = Only(Take(), 7);
    ASSERT_EQ(2u, texts.size());
    // 5 mm of display at the device's resolution, less the cell fractions (none vertically).
    int expected = GLIB_Round(5.0 * GLIB_State.pixPer100mm * 0.01);
    EXPECT_NEAR(expected, texts[0].I32(10), 1);
}

TEST_F(MemoryDevice, RestoringAttributesRecordsChangedModes)
{
    GLIB_ATTR saved;
    GLIB_SaveAttributes(&saved);
    GLIB_SetDrawMode(12);
    GLIB_SetFillEnable(0);
    // The segment is opened after the two changes, so it records what the restore emits and not
    // the changes themselves.
    OpenSegment(0);
    GLIB_RestoreAttributes(&saved);
    // Recording is ended by hand before the buffer is examined.
    GLIB_State.openSegment = -1;
    // Two records of three bytes each, one per changed mode, with their codes at bytes 0 and 3.
    // Attributes that did not change add nothing.
    ASSERT_EQ(6, GLIB_Segments[0].length);
    const unsigned char* d = (const unsigned char*)GLIB_Segments[0].buffer->data;
    EXPECT_EQ(90, d[0]);
    EXPECT_EQ(91, d[3]);
    EXPECT_EQ(0, GLIB_Attr.drawMode);
    EXPECT_EQ(1, GLIB_Attr.fillEnable);
}

TEST_F(MemoryDevice, PixelTextAndCopy)
{
    GLIB_DrawTextPixels(10, 50, "XY", 7, 4);
    auto texts = Only(Take(), 7);
    ASSERT_EQ(1u, texts.size());
    EXPECT_EQ(1, texts[0].bytes[22]);  // opaque box
    // A point near the upper left corner of the first cell, 15 rows above the text's base, shows
    // the box colour rather than a letter.
    EXPECT_EQ(RGB(0, 255, 0), Pixel(11, 100 - 50 - 15));
    GLIB_CopyPixels(10, 51, 16, 16, 60, 51);  // rows 34..49 counted from the top
    // The copy moves the square 50 pixels to the right, so the point checked at x 11 reappears at
    // x 61 on the same row.
    EXPECT_EQ(RGB(0, 255, 0), Pixel(61, 100 - 50 - 15));
}
