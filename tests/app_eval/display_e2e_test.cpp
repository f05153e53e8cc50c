// Display conditions in the real program, as a user sets them: two point layers imported from
// the menu, the point-cloud conditions opened from their row, a layer hidden, a colour kind
// changed, ｷｬﾝｾﾙ and 更新 pressed, and the plan view's pixels read back; then the table of
// point-cloud layers read from its dialog.
#include <windows.h>
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "construct_align/control_file.h"
#include "support/las_builder.h"
#include "journey_fixture.h"
#include "support/landxml_files.h"
#include "support/scratch_files.h"
#include "ui/dlg_base.h"

namespace {

const char kPointCaption[] = "点群の表示条件設定";
const char kInfoCaption[] = "点群レイヤ情報表示";
const COLORREF kMagenta = RGB(255, 0, 255), kSky = RGB(0, 128, 255), kBlack = RGB(0, 0, 0);
const int kSide = 21, kPoints = kSide * kSide;

// A LAS 1.2 file of point format 2 (with 16-bit colours), scale 0.001: a square grid of
// kSide x kSide points over [x0, x0 + 100] x [y0, y0 + 100], all of one colour.
std::string GridLas(double x0, double y0, COLORREF c)
{
    std::vector<LAS_POINT> points;
    for (int i = 0; i < kSide; ++i)
        for (int j = 0; j < kSide; ++j)
            points.push_back({x0 + 100.0 * i / (kSide - 1), y0 + 100.0 * j / (kSide - 1), 10.0, 0,
                              (uint16_t)(GetRValue(c) * 257), (uint16_t)(GetGValue(c) * 257),
                              (uint16_t)(GetBValue(c) * 257)});
    return LAS_File(points);
}

// Every text of the static controls under a window, at any depth.
void StaticTexts(HWND w, std::vector<std::string>* out)
{
    for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        char cls[32] = "";
        GetClassNameA(c, cls, sizeof cls);
        if (_stricmp(cls, "Static") == 0)
            out->push_back(TextW(c));
        StaticTexts(c, out);
    }
}
bool Has(const std::vector<std::string>& texts, const std::string& t)
{
    for (const std::string& s : texts)
        if (s == t)
            return true;
    return false;
}

// The table of a layer dialog: the child dialog that holds one row of controls per layer.
HWND TableOf(HWND dialog) { return FindWindowExA(dialog, NULL, "#32770", NULL); }
// The control of a cell: row r, place k of the row.
HWND Cell(HWND table, int r, int k) { return GetDlgItem(table, (int)DLG_PackId(r, k)); }
void Click(HWND button) { SendMessageA(button, BM_CLICK, 0, 0); }
void PickIn(HWND dialog, HWND combo, int index)
{
    SendMessageA(combo, CB_SETCURSEL, (WPARAM)index, 0);
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE), (LPARAM)combo);
}

// A LandXML surface of two triangles over plan x (east) [x0, x0 + size] and y (north)
// [y0, y0 + size] at height 10; LandXML lists each point as northing, easting, height.
std::string Design(double x0, double y0, double size)
{
    return LandXmlSurface("plan", {{y0, x0, 10}, {y0 + size, x0, 10}, {y0 + size, x0 + size, 10}, {y0, x0 + size, 10}},
                          {{1, 3, 2}, {1, 4, 3}});
}

class DisplayJourney : public MenuJourney {
protected:
    DisplayJourney() : MenuJourney(kImportRow, "display_left_open") {}

    // Pixels of the colour once the drawing has settled (two readings a moment apart agree).
    int Pixels(COLORREF c)
    {
        int last = -1, now = -2;
        for (int i = 0; i < 20 && now != last; ++i) {
            Sleep(250);
            last = now;
            now = CountColour(WindowPixels(DrawingPane(main)), c, 40);
        }
        return now;
    }
    // Opens the point-cloud conditions, lets `edit` work on the dialog and its table, presses
    // the button of the caption.
    template <class F>
    void Conditions(const char* button, F edit)
    {
        HWND dialog = ClickRowForDialog(v, Menu(), kPointConditionsRow, kPointCaption);
        ASSERT_TRUE(dialog != NULL) << "the dialog shows";
        HWND table = TableOf(dialog);
        ASSERT_TRUE(table != NULL) << "the layer table";
        edit(dialog, table);
        HWND b = ChildWithText(dialog, button);
        ASSERT_TRUE(b != NULL) << button;
        PressButton(dialog, GetDlgCtrlID(b));
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); })) << button << " ends the dialog";
        ASSERT_TRUE(CommandEnded());
    }
};

}  // namespace

TEST_F(DisplayJourney, HideAndRecolourPointLayersAndReadTheLayerTable)
{
    // With no layer of a kind, its conditions row does nothing and the program stays usable.
    for (int row : {kPointConditionsRow, kSurfaceConditionsRow, kSectionConditionsRow}) {
        ClickRow(Menu(), row);
        // The press is taken up and nothing comes of it.
        v.WaitQuiet(main);
        EXPECT_TRUE(v.AnyBox() == NULL) << "row " << row;
        ASSERT_TRUE(CommandEnded());
    }

    WriteText(v.folder + "\\first.las", GridLas(1000, 2000, kMagenta));
    WriteText(v.folder + "\\second.las", GridLas(1000, 2150, kSky));
    ImportPoints(v.folder + "\\first.las");
    ImportPoints(v.folder + "\\second.las");
    const int blackBefore = Pixels(kBlack);
    ASSERT_GE(Pixels(kMagenta), kPoints * 9 / 10) << "the first layer in its colours";
    ASSERT_GE(Pixels(kSky), kPoints * 9 / 10) << "the second layer in its colours";

    // The rows name the layers; ｷｬﾝｾﾙ after hiding the second changes nothing.
    Conditions("ｷｬﾝｾﾙ", [&](HWND, HWND table) {
        EXPECT_EQ("first", TextW(Cell(table, 0, 0)));
        EXPECT_EQ("second", TextW(Cell(table, 1, 0)));
        EXPECT_EQ(BST_CHECKED, SendMessageA(Cell(table, 1, 1), BM_GETCHECK, 0, 0));
        Click(Cell(table, 1, 1));
    });
    EXPECT_GE(Pixels(kSky), kPoints * 9 / 10) << "ｷｬﾝｾﾙ keeps the second layer shown";

    // 更新 after hiding the second layer: it is gone from the plan view, the first stays.
    Conditions("更　新", [&](HWND dialog, HWND table) {
        PickIn(dialog, GetDlgItem(dialog, (int)DLG_PackId(0, 1)), 1);  // 各レイヤの設定条件により表示
        Click(Cell(table, 1, 1));
    });
    EXPECT_EQ(0, Pixels(kSky)) << "the hidden layer is not drawn";
    EXPECT_GE(Pixels(kMagenta), kPoints * 9 / 10) << "the other layer stays";

    // The first layer in its single colour (a new layer's is black), the second shown again.
    Conditions("更　新", [&](HWND dialog, HWND table) {
        EXPECT_EQ(BST_UNCHECKED, SendMessageA(Cell(table, 1, 1), BM_GETCHECK, 0, 0)) << "the dialog shows the change";
        PickIn(table, Cell(table, 0, 2), 3);  // 指定色
        Click(Cell(table, 1, 1));
        (void)dialog;
    });
    EXPECT_EQ(0, Pixels(kMagenta)) << "the first layer is no longer in its file colours";
    EXPECT_GE(Pixels(kBlack), blackBefore + kPoints * 9 / 10) << "but in its single colour";
    EXPECT_GE(Pixels(kSky), kPoints * 9 / 10) << "the second layer is back";

    // The layer table: two layers of 441 points, each with RGB (a LAS point format with colours)
    // and intensities.
    HWND info = ClickRowForDialog(v, Menu(), kLayerInfoRow, kInfoCaption);
    ASSERT_TRUE(info != NULL);
    std::vector<std::string> texts;
    StaticTexts(info, &texts);
    EXPECT_TRUE(Has(texts, "全レイヤ数 ： 2"));
    EXPECT_TRUE(Has(texts, "全登録点数 ： 882 点"));
    EXPECT_TRUE(Has(texts, std::to_string(kPoints)));
    EXPECT_TRUE(Has(texts, "付き")) << "the layers carry RGB";
    HWND table = TableOf(info);
    ASSERT_TRUE(table != NULL);
    EXPECT_EQ("first", TextW(Cell(table, 0, 0)));
    EXPECT_EQ("second", TextW(Cell(table, 1, 0)));
    EXPECT_EQ(std::to_string(kPoints), TextW(Cell(table, 1, 1)));
    EXPECT_EQ("付き", TextW(Cell(table, 0, 2))) << "RGB";
    HWND ok = ChildWithText(info, "確　認");
    ASSERT_TRUE(ok != NULL);
    PressButton(info, GetDlgCtrlID(ok));
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(info); }));
    ASSERT_TRUE(CommandEnded());

    Exit();
}

TEST_F(DisplayJourney, SurfaceOutlinesAreSwitchedOnFromTheSurfaceConditions)
{
    const COLORREF kRed = RGB(255, 0, 0);
    WriteText(v.folder + "\\ground.las", GridLas(1000, 2000, kSky));
    ImportPoints(v.folder + "\\ground.las");
    WriteText(v.folder + "\\design.xml", Design(1010, 2010, 80));
    ASSERT_NO_FATAL_FAILURE(ChooseSurface(v.folder + "\\design.xml"));
    ASSERT_TRUE(Toggle3DView(true)) << "registering a design opens the 3D view";
    ASSERT_TRUE(CommandEnded());
    ASSERT_TRUE(Toggle3DView(false)) << "closed again: it would cover the plan view";
    ASSERT_TRUE(CommandEnded());
    const int redBefore = Pixels(kRed);

    // ｷｬﾝｾﾙ after switching the design's outline on: still no outline.
    for (const char* button : {"ｷｬﾝｾﾙ", "更　新"}) {
        HWND dialog = ClickRowForDialog(v, Menu(), kSurfaceConditionsRow, "登録面の表示条件設定");
        ASSERT_TRUE(dialog != NULL) << "the surface conditions show";
        HWND table = TableOf(dialog);
        ASSERT_TRUE(table != NULL);
        EXPECT_EQ("plan", TextW(Cell(table, 0, 0))) << "the design's row";
        EXPECT_EQ(BST_UNCHECKED, SendMessageA(Cell(table, 0, 5), BM_GETCHECK, 0, 0)) << "its outline is off";
        Click(Cell(table, 0, 5));
        HWND b = ChildWithText(dialog, button);
        ASSERT_TRUE(b != NULL) << button;
        PressButton(dialog, GetDlgCtrlID(b));
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }));
        ASSERT_TRUE(CommandEnded());
        if (std::string(button) == "ｷｬﾝｾﾙ")
            EXPECT_LE(Pixels(kRed), redBefore + 10) << "ｷｬﾝｾﾙ draws no outline";
    }
    // The outline of the 80 m square, in red, around the design.
    EXPECT_GE(Pixels(kRed), redBefore + 100) << "the outline is drawn after 更新";

    Exit();
}

TEST_F(DisplayJourney, ManagementSectionLayersAreHiddenFromTheSectionConditions)
{
    // The plan style's arc colour: the centre line's circular curves.
    const COLORREF kArc = RGB(0xfa, 0x1e, 0xc8);
    const std::string file = v.folder + "\\site.xml";
    WriteText(file, ctrl::ControlDocument("JGD2011", "9"));
    HWND chooser = ClickRowForDialog(v, Menu(), kControlRegisterRow, "計画モデルの入力");
    ASSERT_TRUE(chooser != NULL);
    ASSERT_TRUE(ChooseFile(v, "計画モデルの入力", file));
    ASSERT_TRUE(CommandEnded()) << "the control data are registered";
    ASSERT_GE(Pixels(kArc), 30) << "the centre line is drawn";

    for (const char* button : {"ｷｬﾝｾﾙ", "更　新"}) {
        HWND dialog = ClickRowForDialog(v, Menu(), kSectionConditionsRow, "TSFormedData 管理断面の表示条件設定");
        ASSERT_TRUE(dialog != NULL) << "the section conditions show";
        HWND table = TableOf(dialog);
        ASSERT_TRUE(table != NULL);
        EXPECT_FALSE(TextW(Cell(table, 0, 0)).empty()) << "the layer's row names it";
        EXPECT_EQ(BST_CHECKED, SendMessageA(Cell(table, 0, 1), BM_GETCHECK, 0, 0)) << "the layer is shown";
        Click(Cell(table, 0, 1));
        HWND b = ChildWithText(dialog, button);
        ASSERT_TRUE(b != NULL) << button;
        PressButton(dialog, GetDlgCtrlID(b));
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }));
        ASSERT_TRUE(CommandEnded());
        if (std::string(button) == "ｷｬﾝｾﾙ")
            EXPECT_GE(Pixels(kArc), 30) << "ｷｬﾝｾﾙ keeps the layer drawn";
    }
    EXPECT_EQ(0, Pixels(kArc)) << "the hidden layer is not drawn after 更新";

    Exit();
}
