// Display-list segments: record layout, replay with offset and in the background colour,
// marker search, range replay and removal, buffer growth.
#include "glib_fixture.h"

namespace {
long long Length(short n) { return GLIB_Segments[n].length; }
const unsigned char* Data(short n) { return (const unsigned char*)GLIB_Segments[n].buffer->data; }
// A marker is a record with opcode 200 and a group number. The records after it belong to that
// group until the next marker.
void Marker(int m) { GLIB_RecordCommand(200, m); }
}  // namespace

struct SizeCase {
    const char* name;
    void (*draw)();
    int opcode;
    long long size;  // without the opcode byte
};

// MemoryDevice is already a test fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class RecordSizes : public MemoryDevice, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(RecordSizes, OneCommandOfTheFixedLayout)
{
    OpenSegment(2);
    GetParam().draw();
    // The exact length proves that one drawing call writes its own record and nothing from the
    // primitives it may use inside.
    ASSERT_EQ(1 + GetParam().size, Length(2));
    EXPECT_EQ(GetParam().opcode, Data(2)[0]);
    EXPECT_EQ(2, GLIB_State.openSegment);  // recording goes on after the call
}

namespace {
// The arrays are at namespace scope because the lambdas in the table must convert to plain
// function pointers and so cannot capture.
double xs5[5] = {1, 2, 3, 4, 5}, ys5[5] = {5, 4, 3, 2, 1};
}

// Sums in the size column show the variable part: 16 bytes per vertex (5 * 16 = 80) or the text
// with its terminating zero ("ABC" takes 4). DrawMode and FillEnable write two records, so their 2
// + 1 + 2 includes the opcode of the second.
INSTANTIATE_TEST_SUITE_P(
    Segments, RecordSizes,
    ::testing::Values(SizeCase{"Line", [] { GLIB_DrawLine(0, 0, 1, 1, 0, 7); }, 10, 38},
                      SizeCase{"Polyline", [] { GLIB_DrawPolyline(5, xs5, ys5, 0, 7); }, 15, 10 + 80},
                      SizeCase{"Polygon", [] { GLIB_DrawPolygon(5, xs5, ys5, 0, 7, 1, 2, 255); }, 16, 17 + 80},
                      SizeCase{"Curve", [] { GLIB_DrawCurve(4, xs5, ys5, 0, 7); }, 17, 10 + 64},
                      SizeCase{"Rectangle", [] { GLIB_DrawRectangle(0, 0, 5, 5, 0, 7, 0, -1, 255); }, 20, 45},
                      SizeCase{"Circle", [] { GLIB_DrawCircle(5, 5, 2, 0, 7); }, 30, 30},
                      SizeCase{"FilledCircle", [] { GLIB_DrawFilledCircle(5, 5, 2, 0, 7, 1, 2, 255); }, 31, 37},
                      SizeCase{"Arc", [] { GLIB_DrawArc(5, 5, 2, 0, 1, 0, 0, 7); }, 40, 48},
                      SizeCase{"Sector", [] { GLIB_DrawFilledSector(5, 5, 2, 0, 1, 0, 0, 7, 1, 2, 255); }, 41, 55},
                      SizeCase{"Ellipse", [] { GLIB_DrawEllipse(5, 5, 2, 1, 0, 0, 7); }, 43, 46},
                      SizeCase{"FilledEllipse", [] { GLIB_DrawFilledEllipse(5, 5, 2, 1, 0, 0, 7, 1, 2, 255); }, 44, 53},
                      SizeCase{"EllipseArc", [] { GLIB_DrawEllipseArc(5, 5, 2, 1, 0, 0, 1, 0, 0, 7); }, 45, 64},
                      SizeCase{"Point", [] { GLIB_DrawPoint(5, 5, 7); }, 50, 20},
                      SizeCase{"Mark", [] { GLIB_DrawMark(5, 5, 1, 7, -1, 2, -1); }, 60, 42},
                      SizeCase{"Text", [] { GLIB_DrawText(5, 5, "ABC"); }, 70, 171 + 4},
                      SizeCase{"TextMm", [] { GLIB_DrawTextMm(5, 5, 3, -1, "AB"); }, 71, 187 + 3},
                      SizeCase{"StyledLine", [] { GLIB_DrawLineStyled(0, 0, 5, 5, 0, 7, 0.5); }, 82, 46},
                      SizeCase{"DrawMode", [] { GLIB_SetDrawMode(12); GLIB_SetDrawMode(0); }, 90, 2 + 1 + 2},
                      SizeCase{"FillEnable", [] { GLIB_SetFillEnable(0); GLIB_SetFillEnable(1); }, 91, 2 + 1 + 2},
                      SizeCase{"LineWidth", [] { GLIB_SetLineWidth(0.5); }, 100, 8}),
    [](const ::testing::TestParamInfo<SizeCase>& i) { return i.param.name; });

TEST_F(MemoryDevice, EmptyTextAndUnsetModesRecordNothing)
{
    OpenSegment(1);
    GLIB_DrawText(0, 0, "");
    // Line style -2 has nothing to draw and therefore leaves no record.
    GLIB_DrawLine(0, 0, 5, 5, -2, 7);
    EXPECT_EQ(0, Length(1));
    // Once recording is closed, mode changes still take effect but must not be added to the
    // segment.
    GLIB_State.openSegment = -1;
    GLIB_SetDrawMode(3);
    GLIB_SetDrawMode(0);
    EXPECT_EQ(0, Length(1));
}

TEST_F(MemoryDevice, ReplayWithOffsetMovesPointsButNotRadii)
{
    OpenSegment(0);
    GLIB_DrawLine(10, 10, 20, 10, 0, 7);
    GLIB_DrawCircle(50, 50, 10, 0, 7);
    GLIB_State.openSegment = -1;
    // This discards the commands of the live drawing, so the next Take holds only those of the
    // replay.
    Take();
    GLIB_Segments[0].offsetX = 5;
    GLIB_Segments[0].offsetY = -5;
    GLIB_ReplaySegment(0, 0, 0, Length(0));
    auto cmds = Take();
    auto lines = Only(cmds, 4);
    ASSERT_EQ(1u, lines.size());
    // The line starts at world (10, 10), moved to (15, 5): column 15, row 100 - 5 = 95.
    EXPECT_EQ(15, lines[0].I32(2));
    EXPECT_EQ(95, lines[0].I32(6));
    auto arcs = Only(cmds, 24);
    ASSERT_EQ(1u, arcs.size());
    EXPECT_EQ(45, arcs[0].I32(2));   // left = 55 − 10
    EXPECT_EQ(45, arcs[0].I32(6));   // top = (100 − 45) − 10
    EXPECT_EQ(66, arcs[0].I32(10));  // right = 55 + 10 + 1
}

TEST_F(MemoryDevice, BackgroundReplayOfAnUnfilledRectangleDrawsOnlyItsOutline)
{
    Fill(kWhite);
    GLIB_Attr.background = 0;
    OpenSegment(0);
    GLIB_DrawRectangle(20, 20, 60, 60, 0, 2, 0, -1, 255);
    GLIB_State.openSegment = -1;
    GLIB_FlushDrawing();
    EXPECT_EQ(kRed, Raw(20, 80));
    // The second argument 1 replays in the background colour, which erases a shape. The rectangle
    // was recorded without a fill, so only its red outline turns black; filling it would wipe out
    // the white inside.
    GLIB_ReplaySegment(0, 1, 0, Length(0));
    EXPECT_EQ(kBlack, Pixel(20, 80));
    EXPECT_EQ(kWhite, Pixel(40, 60));  // inside stays as it was
}

TEST_F(MemoryDevice, MarkerSearchFindsGroupsAndRangesReplayAndDelete)
{
    OpenSegment(4);
    Marker(4);
    GLIB_DrawLine(1, 1, 2, 2, 0, 7);
    // The length is taken before the marker is written, so at5 is the offset of marker 5 itself,
    // and at6 likewise that of marker 6.
    long long at5 = Length(4);
    Marker(5);
    GLIB_DrawLine(3, 3, 4, 4, 0, 7);
    GLIB_DrawPoint(7, 7, 7);
    long long at6 = Length(4);
    Marker(6);
    GLIB_DrawLine(5, 5, 6, 6, 0, 7);
    GLIB_State.openSegment = -1;
    long long total = Length(4);
    std::vector<unsigned char> before(Data(4), Data(4) + total);

    // The search starts at the buffer's current position, so it is wound back before each one.
    GLIB_Segments[4].buffer->position = 0;
    // With 1 as the last argument the search returns where the group ends, at marker 6; with 0 it
    // returns where marker 5 stands. A marker that is not there gives the segment's length, and a
    // segment without a buffer gives -1.
    EXPECT_EQ(at6, GLIB_FindSegmentMarker(4, 5, 1));
    GLIB_Segments[4].buffer->position = 0;
    EXPECT_EQ(at5, GLIB_FindSegmentMarker(4, 5, 0));
    GLIB_Segments[4].buffer->position = 0;
    EXPECT_EQ(total, GLIB_FindSegmentMarker(4, 9, 0));
    EXPECT_EQ(-1, GLIB_FindSegmentMarker(7, 5, 0));

    Take();
    // The pair -1, -2 replays the segment from beginning to end, and the result is the offset
    // reached.
    EXPECT_EQ(total, GLIB_ReplaySegmentRange(4, 0, -1, -2));
    EXPECT_EQ(4u, Only(Take(), 4).size());  // three lines and a point
    GLIB_ReplaySegmentRange(4, 0, 5, 5);
    auto group = Take();
    EXPECT_EQ(2u, Only(group, 4).size());  // the line and the point of group 5

    // Group 5 goes together with its marker. The records before it keep their place, and those
    // from at6 on move down to at5, so offsets noted earlier for later groups are no longer valid.
    GLIB_DeleteSegmentRange(4, 5, 5);
    EXPECT_EQ(total - (at6 - at5), Length(4));
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + at5, Data(4)));
    EXPECT_TRUE(std::equal(before.begin() + at6, before.end(), Data(4) + at5));
}

TEST(ByteBuffer, FirstBlockIsATenthAndCapacityGrowsInSteps)
{
    BYTE_BUFFER* b = MEM_CreateBuffer();
    char data[100] = {};
    // The stated capacity starts at 200000, but the first block takes only 20000 bytes, which
    // keeps small segments cheap.
    GLIB_ByteBufferAppend(b, data, 38);
    EXPECT_EQ(20000u, GlobalSize(b->data));
    EXPECT_EQ(200000, b->capacity);
    std::vector<char> big(250000);
    // Capacity rises in steps of 200000 to the first that fits: 38 + 250000 needs 400000, 500038
    // needs 600000, and 700038 needs 800000.
    GLIB_ByteBufferAppend(b, big.data(), (int)big.size());
    EXPECT_EQ(400000, b->capacity);
    GLIB_ByteBufferAppend(b, big.data(), (int)big.size());
    EXPECT_EQ(600000, b->capacity);
    GLIB_ByteBufferAppend(b, big.data(), 200000);
    EXPECT_EQ(800000, b->capacity);
    EXPECT_EQ(38 + 700000, b->end);
    MEM_FreeBuffer(b);
}

TEST_F(MemoryDevice, DeleteSegmentClosesRecording)
{
    OpenSegment(3);
    // The segment being deleted is the one being recorded. Recording has to end with it, or the
    // next drawing call would try to append to a buffer that is gone.
    GLIB_DeleteSegment(3);
    EXPECT_EQ(-1, GLIB_State.openSegment);
    EXPECT_EQ(nullptr, GLIB_Segments[3].buffer);
    EXPECT_EQ(0, GLIB_ReplaySegmentRange(3, 0, -1, -2));
}

TEST_F(MemoryDevice, OversizedTextIsNotRecorded)
{
    OpenSegment(0);
    std::string text(40000, 'A');
    GLIB_DrawText(0, 0, text.c_str());
    // Text that is too long is left out as a whole: no shortened text and no stray opcode that a
    // replay would stumble over.
    EXPECT_EQ(0, Length(0));
    GLIB_State.openSegment = -1;
}

TEST_F(MemoryDevice, ReplayedModesStayInForce)
{
    OpenSegment(0);
    GLIB_SetDrawMode(12);
    GLIB_SetDrawMode(0);
    GLIB_SetLineWidth(2.0);
    GLIB_State.openSegment = -1;
    // The live width is set to 0 after recording has closed, so the 2.0 found below can only come
    // from the replay, which does not put the earlier modes back.
    GLIB_SetLineWidth(0);
    GLIB_ReplaySegment(0, 0, 0, Length(0));
    EXPECT_DOUBLE_EQ(2.0, GLIB_Attr.lineWidth);
    EXPECT_EQ(0, GLIB_Attr.drawMode);
    GLIB_SetLineWidth(0);
}
