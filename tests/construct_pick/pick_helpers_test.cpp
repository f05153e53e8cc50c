// The pick helpers: one pick and its answers, the band around a segment, the registered-point
// check and the points inside a polygon, the nearest shown point, the pick-mark segments.
#include "glib_input/input_fixture.h"
#include "support/fake_msgbox.h"

#include <cmath>
#include <thread>
#include <vector>

#include "construct/pick_helpers.h"
#include "data/point_layer.h"
#include "data/registered_data.h"
#include "survey3d/geo_2d.h"

namespace {

// Posts messages to the window once the wait has started (a wait throws away what was queued
// before it).
struct LaterInput {
    std::thread thread;
    // Holds the poster thread for as long as the object lives, so it must be created just before
    // the call that waits, in a scope that ends right after it.
    LaterInput(HWND w, std::vector<MSG> messages)
    {
        // The messages are captured by value, because the constructor's parameter is gone long
        // before the thread wakes.
        thread = std::thread([w, messages] {
            Sleep(150);
            for (const MSG& m : messages)
                PostMessageA(w, m.message, m.wParam, m.lParam);
        });
    }
    // Destroying a thread that can still be joined would end the program. The join also makes sure
    // that nothing of this case is posted into the next one.
    ~LaterInput() { thread.join(); }
};

class Pick : public InputWindow {
protected:
    void SetUp() override
    {
        InputWindow::SetUp();
        // View 5, the plan view, over the whole window in group 5.
        GLIB_SetViewWindowNo(MEAS_PLAN_VIEW, kSlot);
        // The viewport height is given as a fraction of the width, so together with the window set
        // below one world unit is one pixel. A click can then be compared with its coordinates
        // directly, without a scale.
        GLIB_SetViewport(MEAS_PLAN_VIEW, 0, 0, 1, (double)(kHeight - 1) / (kWidth - 1));
        GLIB_SetWindow(MEAS_PLAN_VIEW, 0, 0, kWidth - 1, kHeight - 1);
        GLIB_Views[MEAS_PLAN_VIEW].group = MEAS_PLAN_GROUP;
        GLIB_Views[0].group = MEAS_PLAN_GROUP;
        GLIB_SetViewGroupFlag(1, MEAS_PLAN_GROUP);
        // Codes that can end a pick in these tests: 27 is Esc, 0x201 is pushed by
        // CodeOfTheMenuDialogCancelsLikeEsc, and GLIB_KEY_F1 + 4 is F5, the "another key" case.
        GLIB_RegisterKey(27);
        GLIB_RegisterKey(0x201);
        GLIB_RegisterKey(GLIB_KEY_F1 + 4);
    }
public:
    // Takes y from the bottom row upwards, like the view, and flips it, since client rows count
    // downwards: with 150 rows, yUp 40 becomes row 109. Public because the lambdas of
    // AnswersByInput reach it through a plain Pick*, which protected access would not allow.
    MSG At(UINT message, int x, int yUp) { return MSG{window, message, 0, MAKELPARAM(x, kHeight - 1 - yUp)}; }
    MSG Key(int vk) { return MSG{window, WM_KEYDOWN, (WPARAM)vk, 1}; }
};

TEST_F(Pick, AnswersByInput)
{
    struct Case {
        const char* name;
        // A lambda without captures converts to this function pointer. The table cannot hold
        // finished messages as constants, since they need the window of the running test, so the
        // test passes itself in.
        std::vector<MSG> (*input)(Pick*);
        // 0 is a picked point, 1 the right button or another registered key, -1 a cancel.
        int expected;
    };
    const Case cases[] = {
        {"left click", [](Pick* p) { return std::vector<MSG>{p->At(WM_LBUTTONDOWN, 30, 40)}; }, 0},
        {"right button", [](Pick* p) {
             return std::vector<MSG>{p->At(WM_RBUTTONDOWN, 30, 40), p->At(WM_RBUTTONUP, 30, 40)};
         }, 1},
        {"Esc", [](Pick* p) { return std::vector<MSG>{p->Key(VK_ESCAPE)}; }, -1},
        {"another key", [](Pick* p) { return std::vector<MSG>{p->Key(VK_F5)}; }, 1},
    };
    for (const Case& c : cases) {
        // Start values that no click in the table gives, so an unwanted write shows.
        double x = -1, y = -1;
        int r;
        {
            // The inner scope joins the poster before the answer is checked and before the next
            // case starts its own wait.
            LaterInput later(window, c.input(this));
            r = MEAS_PickPoint(&x, &y, "始点を");
        }
        EXPECT_EQ(c.expected, r) << c.name;
        if (c.expected == 0) {
            EXPECT_DOUBLE_EQ(30.0, x);
            EXPECT_DOUBLE_EQ(40.0, y);
        } else {
            EXPECT_EQ(-1, x) << c.name << ": coordinates untouched";
        }
        // The right-button flag is taken away again; the left one stays.
        EXPECT_EQ(0, GLIB_EndFlags[MEAS_PLAN_VIEW][2]) << c.name;
        // Both flags are checked for every case, so a way out of the pick that leaves them changed
        // is reported under its own name.
        EXPECT_EQ(1, GLIB_EndFlags[MEAS_PLAN_VIEW][1]) << c.name;
    }
}

TEST_F(Pick, CodeOfTheMenuDialogCancelsLikeEsc)
{
    std::thread t([] {
        Sleep(150);
        // Puts the code straight into the input queue, with no window message behind it; the delay
        // lets the wait begin first.
        GLIB_PushInputCode(0x201);
    });
    int r = MEAS_PickPoint(nullptr, nullptr, "");
    t.join();
    EXPECT_EQ(-1, r);
}

TEST_F(Pick, SecondPickCancelledErasesTheMarksOfSegment2)
{
    // Taken before the segment is opened, as the picture that the cancel has to bring back pixel
    // for pixel.
    std::vector<unsigned> before = Snapshot();
    // Opens the segment that records the mark and line below and switches to XOR drawing. XOR
    // drawn a second time restores the pixels under it, which is why a recorded segment can be
    // erased without a repaint.
    MEAS_StartPickMarks(MEAS_SEGMENT_PLAN);
    EXPECT_EQ(12, GLIB_Attr.drawMode);
    GLIB_DrawMark(50, 50, 64, 0x400000FF, 0x400000FF, 5, 0);
    GLIB_DrawLine(10, 10, 100, 80, 0, 0x400000FF);
    // Without the flush the drawing might not have reached the screen when the snapshot is
    // compared.
    GLIB_FlushDrawing();
    EXPECT_NE(before, Snapshot()) << "the marks are on the screen";
    double X[2], Y[2];
    int r;
    {
        LaterInput later(window, {At(WM_LBUTTONDOWN, 20, 30)});
        // The click comes after about 150 ms and Esc after about 700 ms. The gap matters: an Esc
        // queued before the second wait starts would be thrown away, and the test would hang.
        std::thread second([this] {
            Sleep(700);
            PostMessageA(window, WM_KEYDOWN, VK_ESCAPE, 1);
        });
        r = MEAS_PickTwoPoints(X, Y);
        second.join();
    }
    EXPECT_EQ(-1, r);
    // The first pick is kept although the second was cancelled, so a caller has to look at the
    // return value and not at the coordinates.
    EXPECT_DOUBLE_EQ(20.0, X[0]);
    // The cancel cleans up completely: the segment's buffer is released, no segment stays open and
    // the draw mode is back at 0.
    EXPECT_EQ(nullptr, GLIB_Segments[MEAS_SEGMENT_PLAN].buffer);
    EXPECT_EQ(-1, GLIB_State.openSegment);
    EXPECT_EQ(0, GLIB_Attr.drawMode);
    EXPECT_EQ(before, Snapshot()) << "the XOR marks are gone";
    EXPECT_EQ(nullptr, GLIB_CursorSlots[MEAS_PLAN_GROUP].drawHook) << "rubber band removed";
}

TEST(PickBand, CornersByDirection)
{
    struct Case {
        double x0, y0, x1, y1, left, right;
        // Corners run around the band: left of the start, left of the end, right of the end, right
        // of the start. For (5,5) to (5,9) with left 1 and right 4 that is x 4, 4, 9, 9 and y 5,
        // 9, 9, 5.
        double ex[4], ey[4];
    };
    const Case cases[] = {
        // Along +X: left is +Y.
        {0, 0, 10, 0, 2, 3, {0, 10, 10, 0}, {2, 2, -3, -3}},
        // Along +Y: left is -X.
        {5, 5, 5, 9, 1, 4, {4, 4, 9, 9}, {5, 9, 9, 5}},
        // Zero length: angle 0, corners above and below the point.
        {7, 8, 7, 8, 1.5, 2.5, {7, 7, 7, 7}, {9.5, 9.5, 5.5, 5.5}},
    };
    for (const Case& c : cases) {
        double X[2] = {c.x0, c.x1}, Y[2] = {c.y0, c.y1}, ox[4], oy[4];
        MEAS_BandAroundSegment(X, Y, c.left, c.right, ox, oy);
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(c.ex[k], ox[k], 1e-12) << k;
            EXPECT_NEAR(c.ey[k], oy[k], 1e-12) << k;
        }
    }
}

// A data object with point layers on a regular lattice, divided into blocks.
struct Lattice {
    REGISTERED_DATA_CLASS data;
    // Adds the points row by row, so the point in column c of row r has index r * nx + c. Its z is
    // the row number.
    INT_PTR Add(const char* name, double x0, double y0, int nx, int ny, double step)
    {
        INT_PTR i = DATA_AddPointLayer(&data, name);
        // This reference holds only until the next layer is added, which may move the array.
        POINT_LAYER_RECORD& L = data.pointLayers[i];
        for (int r = 0; r < ny; ++r)
            for (int c = 0; c < nx; ++c)
                L.P_array.Add(DXYZ{x0 + c * step, y0 + r * step, 1.0 * r});
        // Comes after the last point, as it has to see the complete P_array.
        IMP_FinishRegistration(&L);
        data.pointEntries[i].shown = 1;
        return i;
    }
};

TEST(PickRegistered, EmptyLayersWarnAndPointsPass)
{
    FakeMessageBoxes boxes;
    Lattice d;
    EXPECT_EQ(1, MEAS_CheckPointsRegistered(&d.data, 0));
    EXPECT_EQ(0u, boxes.Count());
    DATA_AddPointLayer(&d.data, "a");
    DATA_AddPointLayer(&d.data, "b");
    // Two layers exist but neither has a point, so counting layers would not be enough. The last
    // argument asks for the warning; the call with 0 above returned 1 without a box.
    EXPECT_EQ(1, MEAS_CheckPointsRegistered(&d.data, 1));
    ASSERT_EQ(1u, boxes.Count());
    EXPECT_EQ("単点は登録されていません\nこの機能は使用できません\n", boxes.Boxes()[0].text);
    EXPECT_EQ("警告", boxes.Boxes()[0].caption);
    EXPECT_EQ((UINT)0x2030, boxes.Boxes()[0].type);
    d.Add("c", 0, 0, 2, 1, 1.0);
    EXPECT_EQ(0, MEAS_CheckPointsRegistered(&d.data, 1));
    EXPECT_EQ(1u, boxes.Count());
}

TEST(PickPolygon, ShownLayersInsideOrOnTheBoundaryInLayerOrder)
{
    Lattice d;
    // 0..9 x 0..9 m, 1 m apart; a hidden layer over the same ground; a third layer beside it.
    INT_PTR a = d.Add("a", 0, 0, 10, 10, 1.0);
    INT_PTR hidden = d.Add("hidden", 0, 0, 10, 10, 1.0);
    // Its nine points inside the square would double the result if the flag were ignored.
    d.data.pointEntries[hidden].shown = 0;
    INT_PTR c = d.Add("c", 3.5, 3.5, 2, 2, 1.0);  // (3.5..4.5)
    // Square 2..4 x 2..4 (boundary included): 3 x 3 lattice points of layer a, and (3.5, 3.5)
    // of layer c.
    const double X[4] = {2, 4, 4, 2}, Y[4] = {2, 2, 4, 4};
    CArray<long, long> points;
    CArray<short, short> layers;
    long n = MEAS_PointsInPolygon(&d.data, X, Y, 4, &points, &layers);
    ASSERT_EQ(10, n);
    ASSERT_EQ(10, layers.GetSize());
    std::vector<std::pair<double, double>> got;
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(a, layers[k]);
        const DXYZ& p = d.data.pointLayers[a].P_array[points[k]];
        got.push_back({p.x, p.y});
    }
    // The order of points within a layer is not part of the contract, only the order of the
    // layers, so both lists are compared sorted.
    std::sort(got.begin(), got.end());
    std::vector<std::pair<double, double>> want;
    for (int x = 2; x <= 4; ++x)
        for (int y = 2; y <= 4; ++y)
            want.push_back({(double)x, (double)y});
    EXPECT_EQ(want, got);
    EXPECT_EQ(c, layers[9]);
    // Point 0 of layer c is (3.5, 3.5); its other three points have a coordinate of 4.5 and lie
    // outside.
    EXPECT_EQ(0, points[9]);
    // The outputs are emptied first.
    n = MEAS_PointsInPolygon(&d.data, X, Y, 3, &points, &layers);
    // Three corners leave the triangle (2,2), (4,2), (4,4). Results left over from the first call
    // would make the array longer than the returned count.
    EXPECT_EQ(points.GetSize(), n);
}

TEST(PickNearest, LowerLayerWinsATieAndHiddenLayersAreSkipped)
{
    Lattice d;
    // Only 0.1 from the first pick, so it would win if hidden layers were searched.
    INT_PTR hidden = d.Add("hidden", 5.1, 5.0, 1, 1, 1.0);
    d.data.pointEntries[hidden].shown = 0;
    INT_PTR a = d.Add("a", 4.0, 5.0, 1, 1, 1.0);
    d.Add("b", 6.0, 5.0, 1, 1, 1.0);
    int layer;
    long index;
    double X, Y, Z;
    // Layers a and b are both exactly 1 away from x = 5, and the one met first stays.
    DATA_FindNearestShownPoint(&d.data, 5.0, 5.0, &layer, &index, &X, &Y, &Z);
    EXPECT_EQ(a, layer);
    EXPECT_EQ(0, index);
    EXPECT_DOUBLE_EQ(4.0, X);
    // Now b is 0.4 away and a is 1.6. The answer 2 counts the hidden layer, so it is an index into
    // pointLayers and not into the shown ones.
    DATA_FindNearestShownPoint(&d.data, 5.6, 5.0, &layer, &index, &X, &Y, &Z);
    EXPECT_EQ(2, layer);
    REGISTERED_DATA_CLASS empty;
    DATA_FindNearestShownPoint(&empty, 5.6, 5.0, &layer, &index, &X, &Y, &Z);
    EXPECT_EQ(-1, layer);
}

}  // namespace

#include "data/data_services.h"

// The cut is at the last dot of the name itself: a dot in a folder (data.v2) does not count, an
// extension may have any length, and a dot that begins the name (.las) is no extension.
TEST(PickFileTitle, NameWithoutItsExtension)
{
    const struct {
        const char* path;
        const char* title;
    } cases[] = {
        {"C:\\data\\scan01.txt", "scan01"},
        {"C:\\data\\scan01.tiff", "scan01"},
        {"C:\\data\\scan01", "scan01"},
        {"C:\\data.v2\\ab", "ab"},
        {"a.b", "a"},
        {"C:\\data\\.las", ".las"},
        {"x.las", "x"},
        {"名前.las", "名前"},
    };
    for (const auto& c : cases) {
        CString t;
        IMP_GetFileTitle(c.path, &t);
        EXPECT_STREQ(c.title, (const char*)t) << c.path;
    }
}
