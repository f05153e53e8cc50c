// A LandXML surface as another program writes it, registered in the real program through
// 面データ > 登録: every attribute in single quotes and the coordinates in feet. Its outline,
// switched on from the surface conditions, lies on the plan view where the test puts it in
// metres, beside a point cloud imported in metres; a damaged file of the same shape afterwards
// gets its message and leaves the surface and its outline as they were.
#include <windows.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "support/las_builder.h"
#include "journey_fixture.h"
#include "support/scratch_files.h"
#include "ui/dlg_base.h"

namespace {

const char kConditionsCaption[] = "登録面の表示条件設定";
const COLORREF kSky = RGB(0, 128, 255), kRed = RGB(255, 0, 0);
const int kSide = 21;
const double kFoot = 0.3048;  // metres

// The point cloud in metres: a LAS 1.2 file of point format 2, scale 0.001, a square grid of
// kSide x kSide sky-blue points over [1000, 1100] in both axes.
std::string GroundLas()
{
    std::vector<LAS_POINT> points;
    for (int i = 0; i < kSide; ++i)
        for (int j = 0; j < kSide; ++j)
            points.push_back({1000 + 100.0 * i / (kSide - 1), 1000 + 100.0 * j / (kSide - 1), 10.0, 0, 0, 128 * 257,
                              255 * 257});
    return LAS_File(points);
}

// The design square over [1010, 1090] metres in both axes (inside the cloud, whichever axis the
// plan view puts across), written in feet with single quotes throughout (northing first, as
// LandXML lists a point). Read as metres, the feet would put it more than 2 km away.
const double kEast0 = 1010, kEast1 = 1090, kNorth0 = 1010, kNorth1 = 1090;

std::string FeetSurface()
{
    auto feet = [](double metres) {
        char b[64];
        snprintf(b, sizeof b, "%.6f", metres / kFoot);
        return std::string(b);
    };
    auto point = [&](int id, double north, double east) {
        return "      <P id='" + std::to_string(id) + "'>" + feet(north) + " " + feet(east) + " " + feet(10) + "</P>\n";
    };
    return "<?xml version='1.0' encoding='UTF-8'?>\n"
           "<LandXML xmlns='http://www.landxml.org/schema/LandXML-1.2' version='1.2'>\n"
           "  <Units><Imperial areaUnit='squareFoot' linearUnit='foot' volumeUnit='cubicYard'/></Units>\n"
           "  <Surfaces>\n"
           "   <Surface name='" + std::string(u8"計画面") + "'>\n"
           "    <Definition surfType='TIN'>\n"
           "     <Pnts>\n" +
           point(1, kNorth0, kEast0) + point(2, kNorth0, kEast1) + point(3, kNorth1, kEast1) + point(4, kNorth1, kEast0) +
           "     </Pnts>\n"
           "     <Faces>\n      <F>1 2 3</F>\n      <F>1 3 4</F>\n     </Faces>\n"
           "    </Definition>\n"
           "   </Surface>\n"
           "  </Surfaces>\n"
           "</LandXML>\n";
}

// The pixels of a colour in the drawing pane: their bounding box and number.
struct Extent {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1, count = 0;
    bool operator==(const Extent& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom && count == o.count;
    }
};

class FeetSurfaceJourney : public MenuJourney {
protected:
    FeetSurfaceJourney() : MenuJourney(kImportRow, "landxml_feet_left_open") {}

    Extent ExtentOf(COLORREF c)
    {
        HWND pane = DrawingPane(main);
        RECT rc;
        GetClientRect(pane, &rc);
        std::vector<COLORREF> px = WindowPixels(pane);
        Extent e;
        const int w = rc.right;
        for (size_t i = 0; w > 0 && i < px.size(); ++i) {
            COLORREF p = px[i];
            if (abs((int)GetRValue(p) - GetRValue(c)) > 40 || abs((int)GetGValue(p) - GetGValue(c)) > 40 ||
                abs((int)GetBValue(p) - GetBValue(c)) > 40)
                continue;
            int x = (int)(i % w), y = (int)(i / w);
            e.left = std::min(e.left, x), e.right = std::max(e.right, x);
            e.top = std::min(e.top, y), e.bottom = std::max(e.bottom, y);
            ++e.count;
        }
        return e;
    }
    // The extent once the drawing has settled: at least `least` pixels, and the same in two
    // readings one after the other.
    Extent SettledExtent(COLORREF c, int least)
    {
        Extent last, now;
        WaitFor([&] {
            last = now;
            now = ExtentOf(c);
            return now.count >= least && now == last;
        }, 20000);
        return now;
    }
    // The surface conditions: the names of the rows, and the outline of row 0 switched on when
    // asked, then 更新.
    std::vector<std::string> Conditions(bool switchOutlineOn)
    {
        std::vector<std::string> names;
        HWND dialog = ClickRowForDialog(v, Menu(), kSurfaceConditionsRow, kConditionsCaption);
        EXPECT_TRUE(dialog != NULL) << "the surface conditions show";
        if (!dialog)
            return names;
        HWND table = FindWindowExA(dialog, NULL, "#32770", NULL);
        EXPECT_TRUE(table != NULL);
        for (int r = 0; table && GetDlgItem(table, (int)DLG_PackId(r, 0)); ++r)
            names.push_back(TextW(GetDlgItem(table, (int)DLG_PackId(r, 0))));
        if (switchOutlineOn && table)
            SendMessageA(GetDlgItem(table, (int)DLG_PackId(0, 5)), BM_CLICK, 0, 0);
        HWND b = ChildWithText(dialog, "更　新");
        EXPECT_TRUE(b != NULL);
        if (b)
            PressButton(dialog, GetDlgCtrlID(b));
        EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog); }));
        EXPECT_TRUE(CommandEnded());
        return names;
    }
};

}  // namespace

TEST_F(FeetSurfaceJourney, SingleQuotedSurfaceInFeetLiesWhereItsMetresAre)
{
    WriteText(File("ground.las"), GroundLas());
    ImportPoints(File("ground.las"));
    const Extent sky = SettledExtent(kSky, kSide * kSide / 2);
    ASSERT_GT(sky.right - sky.left, 100) << "the cloud spans the view";
    ASSERT_GT(sky.bottom - sky.top, 100);

    WriteText(File("design.xml"), FeetSurface());
    ChooseSurface(File("design.xml"));
    ASSERT_TRUE(Toggle3DView(true)) << "registering a design opens the 3D view";
    ASSERT_TRUE(CommandEnded());
    ASSERT_TRUE(Toggle3DView(false)) << "closed again: it would cover the plan view";
    ASSERT_TRUE(CommandEnded());
    EXPECT_EQ(std::vector<std::string>{"計画面"}, Conditions(true)) << "the surface and its name, from single quotes";

    // Where the square's corners lie in metres, on the scale the cloud's corners set (the centres
    // of its edge points are the dots' middles).
    const double px = (sky.right - sky.left) / 100.0, py = (sky.bottom - sky.top) / 100.0;
    auto column = [&](double across) { return sky.left + (across - 1000) * px; };
    auto row = [&](double up) { return sky.bottom - (up - 1000) * py; };
    const Extent outline = SettledExtent(kRed, 100);
    const double tolerance = 3 + 0.01 * (sky.right - sky.left);
    EXPECT_NEAR(column(kEast0), outline.left, tolerance) << "west edge";
    EXPECT_NEAR(column(kEast1), outline.right, tolerance) << "east edge";
    EXPECT_NEAR(row(kNorth1), outline.top, tolerance) << "north edge";
    EXPECT_NEAR(row(kNorth0), outline.bottom, tolerance) << "south edge";

    // The same shape cut inside its faces: the reader's message, then the command's; the
    // surface, its name and its outline stay.
    std::string cut = FeetSurface();
    cut = cut.substr(0, cut.find("<F>1 3 4"));
    WriteText(File("cut.xml"), cut);
    ChooseSurface(File("cut.xml"));
    HWND box = v.WaitBox("LandXML入力エラー");
    ASSERT_TRUE(box != NULL) << "the reader says what is wrong";
    EXPECT_EQ(0u, v.BoxText(box).find("XMLファイルが途中で終わっています。")) << v.BoxText(box);
    v.Answer(box, IDOK);
    HWND stop = v.WaitBox("処理中止");
    ASSERT_TRUE(stop != NULL);
    EXPECT_EQ("TIN情報がありませんでした", v.BoxText(stop));
    v.Answer(stop, IDOK);
    ASSERT_TRUE(CommandEnded());
    EXPECT_TRUE(GLWindow() == NULL) << "nothing new to show in 3D";
    EXPECT_EQ(std::vector<std::string>{"計画面"}, Conditions(false)) << "still the one surface";
    const Extent after = SettledExtent(kRed, 100);
    EXPECT_NEAR(outline.left, after.left, 1);
    EXPECT_NEAR(outline.right, after.right, 1);
    EXPECT_NEAR(outline.top, after.top, 1);
    EXPECT_NEAR(outline.bottom, after.bottom, 1);
    EXPECT_NEAR(outline.count, after.count, outline.count / 20 + 2);
    const Extent skyAfter = SettledExtent(kSky, kSide * kSide / 2);
    EXPECT_EQ(sky.left, skyAfter.left);
    EXPECT_EQ(sky.right, skyAfter.right);

    Exit();
}
