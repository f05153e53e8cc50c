// What a user does with the real program, done the same way: menu rows pressed on the screen,
// dialogs found by their caption once they are visible, controls filled and buttons pressed
// through their messages, file choosers answered with a path; the results are read from the
// screen and from the files written.
#include <windows.h>
#include "support/wine_printer.h"
#include <winspool.h>
#include <objidl.h>
#include <gdiplus.h>
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <algorithm>
#include <vector>
#include "support/las_builder.h"
#include "glib/device_slots.h"
#include "journey_fixture.h"
#include "support/scratch_files.h"
#include "viewer_process.h"

namespace {
const char kDeleteCaption[] = "＜ 削除する点群レイヤを選択 ＞";
const char kConditionsCaption[] = "点群の表示条件設定";
const COLORREF kMagenta = RGB(255, 0, 255), kGreen = RGB(0, 160, 0), kOrange = RGB(255, 128, 0),
               kSky = RGB(0, 128, 255);
const COLORREF kHidden = 0xFF000000;  // a pixel of the pane covered by another window

struct LasPoint {
    double x, y, z;
    int r, g, b;  // 0..255
};

// A LAS 1.2 file of point format 2, scale 0.001; the colour fields hold colour x scale (257 for
// 16-bit values, 1 for the 8-bit values that many writers put there).
std::string LasFile(const std::vector<LasPoint>& points, int colourScale = 257)
{
    std::vector<LAS_POINT> las;
    for (const LasPoint& p : points)
        las.push_back({p.x, p.y, p.z, 1000, (uint16_t)(p.r * colourScale), (uint16_t)(p.g * colourScale),
                       (uint16_t)(p.b * colourScale)});
    return LAS_File(las);
}

// A square grid of n x n points over [x0, x0 + size] x [y0, y0 + size], all of one colour.
std::vector<LasPoint> Grid(double x0, double y0, double size, int n, COLORREF c)
{
    std::vector<LasPoint> out;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            out.push_back({x0 + size * i / (n - 1), y0 + size * j / (n - 1), 10.0 + (i + j) % 5, GetRValue(c),
                           GetGValue(c), GetBValue(c)});
    return out;
}

std::string Number(double v)
{
    char text[32];
    snprintf(text, sizeof text, "%.3f", v);
    return text;
}

// A comma-separated text file with a header line: X,Y,Z,R,G,B.
std::string TextFile(const std::vector<LasPoint>& points)
{
    std::string s = "X,Y,Z,R,G,B\r\n";
    for (const LasPoint& p : points)
        s += Number(p.x) + "," + Number(p.y) + "," + Number(p.z) + "," + std::to_string(p.r) + "," +
             std::to_string(p.g) + "," + std::to_string(p.b) + "\r\n";
    return s;
}

// A PTS file: the point count, then X Y Z I R G B per line.
std::string PtsFile(const std::vector<LasPoint>& points)
{
    std::string s = std::to_string(points.size()) + "\r\n";
    for (const LasPoint& p : points)
        s += Number(p.x) + " " + Number(p.y) + " " + Number(p.z) + " 100 " + std::to_string(p.r) + " " +
             std::to_string(p.g) + " " + std::to_string(p.b) + "\r\n";
    return s;
}

// A PTX file of one scan: the grid size, the scanner position and axes, the transformation
// (identity turned into a shift by the last line), then X Y Z I R G B in scanner coordinates.
std::string PtxFile(const std::vector<LasPoint>& points, double shiftX, double shiftY)
{
    std::string s = std::to_string(points.size()) + "\r\n1\r\n";
    s += "0 0 0\r\n1 0 0\r\n0 1 0\r\n0 0 1\r\n";
    s += "1 0 0 0\r\n0 1 0 0\r\n0 0 1 0\r\n" + Number(shiftX) + " " + Number(shiftY) + " 0 1\r\n";
    for (const LasPoint& p : points)
        s += Number(p.x - shiftX) + " " + Number(p.y - shiftY) + " " + Number(p.z) + " 0.5 " + std::to_string(p.r) +
             " " + std::to_string(p.g) + " " + std::to_string(p.b) + "\r\n";
    return s;
}

// Whether two pictures show the same points: the pixels of the points' colours stand at the
// same places, where neither picture was covered. Up to 5 % of them may differ (a window that
// came or went between the capture and the check); a change of zoom, a lost or an added layer
// moves or changes nearly all of them.
::testing::AssertionResult SamePoints(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b,
                                      std::initializer_list<COLORREF> colours)
{
    if (a.size() != b.size())
        return ::testing::AssertionFailure() << "the pane changed its size";
    auto isPoint = [&](COLORREF c) {
        for (COLORREF k : colours)
            if (CountColour({c}, k) == 1)
                return true;
        return false;
    };
    size_t both = 0, either = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] == kHidden || b[i] == kHidden)
            continue;
        bool pa = isPoint(a[i]), pb = isPoint(b[i]);
        both += pa && pb && a[i] == b[i];
        either += pa || pb;
    }
    if (either == 0)
        return ::testing::AssertionFailure() << "no points in either picture";
    if (both * 100 < either * 95)
        return ::testing::AssertionFailure() << both << " of " << either << " point pixels agree";
    return ::testing::AssertionSuccess();
}

class Journey : public MenuJourney {
protected:
    Journey() : MenuJourney(kImportRow, "journey_left_open") {}

    // Presses a menu row and waits for the dialog of the caption: visible, in front, with the focus.
    HWND OpenDialog(int row, const char* caption)
    {
        HWND dialog = ClickRowForDialog(v, Menu(), row, caption);
        if (!dialog) {
            SaveArtefact("journey_no_dialog");
            return NULL;
        }
        EXPECT_TRUE(WaitFor([&] { return v.HasFocus(dialog); }, 5000))
            << caption << " is not in front with the focus";
        return dialog;
    }

    // One import through the dialog: kind from the chosen file, then the mode, the layer, the
    // number of lines to skip, 入力実行.
    HWND FillImport(const std::string& path, int mode = 0, int layer = 0, const char* skip = nullptr)
    {
        HWND dialog = OpenDialog(kImportRow, kImportCaption);
        if (!dialog)
            return NULL;
        PressButton(dialog, IMP_ID_SELECT);
        EXPECT_TRUE(ChooseFile(v, kImportChooser, path)) << "the file chooser";
        EXPECT_TRUE(WaitFor([&] { return ControlText(dialog, IMP_ID_FILE) == path; })) << ControlText(dialog, IMP_ID_FILE);
        if (mode != 0) {
            PickEntry(dialog, IMP_ID_MODE, mode);
            EXPECT_TRUE(WaitFor([&] { return IsWindowEnabled(GetDlgItem(dialog, IMP_ID_LAYER_LIST)) != 0; }))
                << "the layer list opens for an added or replaced layer";
            PickEntry(dialog, IMP_ID_LAYER_LIST, layer);
        }
        if (skip)
            TypeText(dialog, IMP_ID_SKIP, skip);
        return dialog;
    }
    void RunImport(HWND dialog)
    {
        ASSERT_TRUE(dialog != NULL);
        PressButton(dialog, IMP_ID_RUN);
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }, 30000)) << "入力実行 ends the dialog";
        ASSERT_TRUE(CommandEnded()) << "the import ends and the menu is usable again";
    }

    // The drawing pane as the user sees it, without the graphics cursor: its pale cross lines
    // (where the mouse pointer last stood) count as background.
    // Pixels under a window of another program (the test programs share the display) are marked
    // kHidden.
    std::vector<COLORREF> Picture()
    {
        // The drawing has ended when two looks a moment apart agree (a loaded machine draws slowly).
        std::vector<COLORREF> last = Look();
        for (int k = 0; k < 20; ++k) {
            Sleep(250);
            std::vector<COLORREF> now = Look();
            if (now == last)
                break;
            last.swap(now);
        }
        return last;
    }
    std::vector<COLORREF> Look()
    {
        HWND pane = DrawingPane(main);
        std::vector<RECT> covered = OtherWindows();
        std::vector<COLORREF> pixels = WindowPixels(pane);
        for (const RECT& r : OtherWindows())  // also those that went between the two looks
            covered.push_back(r);
        for (COLORREF& c : pixels)
            if (GetRValue(c) >= 224 && GetGValue(c) >= 224 && GetBValue(c) >= 224)
                c = RGB(255, 255, 255);
        RECT client;
        GetClientRect(pane, &client);
        POINT origin = {0, 0};
        ClientToScreen(pane, &origin);
        for (const RECT& r : covered)
            for (int y = std::max(0L, r.top - origin.y); y < std::min(client.bottom, r.bottom - origin.y); ++y)
                for (int x = std::max(0L, r.left - origin.x); x < std::min(client.right, r.right - origin.x); ++x)
                    pixels[(size_t)y * client.right + x] = kHidden;
        return pixels;
    }
    // The screen rectangles of the visible top-level windows of other programs.
    std::vector<RECT> OtherWindows()
    {
        struct Seen {
            DWORD self;
            HWND desktop;
            std::vector<RECT> rects;
        } seen = {v.Pid(), GetDesktopWindow(), {}};
        EnumWindows(
            [](HWND w, LPARAM lp) -> BOOL {
                Seen* s = (Seen*)lp;
                DWORD pid = 0;
                GetWindowThreadProcessId(w, &pid);
                RECT r;
                if (pid != s->self && w != s->desktop && IsWindowVisible(w) && GetWindowRect(w, &r))
                    s->rects.push_back(r);
                return TRUE;
            },
            (LPARAM)&seen);
        return seen.rects;
    }

    // The layer names that the deletion dialog lists; the dialog is left with " 中 止 ".
    std::vector<std::string> LayerNames()
    {
        HWND dialog = OpenDialog(kPointDeleteRow, kDeleteCaption);
        if (!dialog)
            return {"(no deletion dialog)"};
        std::vector<std::string> names = ListEntries(ControlOfClass(dialog, "ListBox"));
        PressButton(dialog, GetDlgCtrlID(ControlByText(dialog, " 中 止 ")));
        EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog); })) << " 中 止  ends the deletion dialog";
        EXPECT_TRUE(CommandEnded());
        return names;
    }

    // The texts of the layer table that ﾚｲﾔ情報 shows, in the order of its controls (the counts,
    // the headers, then per layer its name, point count, RGB and 反射強度); left with 確　認.
    std::vector<std::string> LayerTable()
    {
        HWND dialog = OpenDialog(kLayerInfoRow, "点群レイヤ情報表示");
        if (!dialog)
            return {"(no layer table)"};
        // The table's rows lie in a child dialog: every control at any depth, in order.
        std::vector<std::string> texts;
        EnumChildWindows(
            dialog,
            [](HWND c, LPARAM lp) -> BOOL {
                char cls[32] = "";
                GetClassNameA(c, cls, sizeof cls);
                if (_stricmp(cls, "Button") != 0 && strcmp(cls, "#32770") != 0) {
                    char text[256] = "";
                    SendMessageA(c, WM_GETTEXT, sizeof text, (LPARAM)text);
                    ((std::vector<std::string>*)lp)->push_back(text);
                }
                return TRUE;
            },
            (LPARAM)&texts);
        PressButton(dialog, GetDlgCtrlID(ControlByText(dialog, "確　認")));
        EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog); })) << "確　認 ends the layer table";
        EXPECT_TRUE(CommandEnded());
        return texts;
    }

    // A message box of the caption: its text, answered with the button.
    std::string AnswerBox(const char* caption, int button = IDOK)
    {
        HWND box = v.WaitBox(caption);
        if (!box)
            return "(no box " + std::string(caption) + ")";
        std::string text = v.BoxText(box);
        v.Answer(box, button);
        WaitFor([&] { return !IsWindow(box); });
        return text;
    }

    // A command row that answers with a message box: its text.
    std::string BoxOfRow(int row, const char* caption, int button = IDOK)
    {
        HWND box = ClickRowForBox(v, Menu(), row, caption);
        if (!box)
            return "(no box " + std::string(caption) + ")";
        std::string text = v.BoxText(box);
        v.Answer(box, button);
        WaitFor([&] { return !IsWindow(box); });
        return text;
    }

};

}  // namespace


TEST_F(Journey, ImportsLasTextPtsAndPtxFilesIntoNewAddedAndReplacedLayers)
{
    EXPECT_EQ(0, CountColour(Picture(), kMagenta)) << "nothing magenta before the import";

    // A coloured LAS file into a new layer.
    WriteText(File("colour.las"), LasFile(Grid(1000, 2000, 100, 21, kMagenta)));
    HWND dialog = FillImport(File("colour.las"));
    ASSERT_TRUE(dialog != NULL) << "the import dialog shows";
    EXPECT_TRUE(IsChecked(dialog, IMP_ID_LAS)) << "a .las file selects LAS";
    EXPECT_EQ("colour", ControlText(dialog, IMP_ID_LAYER_NAME)) << "the new layer takes the file's title";
    RunImport(dialog);
    std::vector<COLORREF> shown = Picture();
    SaveArtefact("journey_las");
    EXPECT_GE(CountColour(shown, kMagenta), 21 * 21 * 9 / 10) << "the points are drawn in their file colour";

    // A text file with a header line, added to that layer: the header line is skipped.
    WriteText(File("header.txt"), TextFile(Grid(1120, 2000, 100, 21, kGreen)));
    dialog = FillImport(File("header.txt"), 1, 0, "1");
    ASSERT_TRUE(dialog != NULL);
    EXPECT_TRUE(IsChecked(dialog, IMP_ID_TEXT));
    EXPECT_EQ("X,Y,Z,R,G,B", ControlText(dialog, IMP_ID_FORMAT)) << "six columns in the preview";
    EXPECT_NE(std::string::npos, ControlText(dialog, IMP_ID_PREVIEW).find("X,Y,Z,R,G,B\r\n")) << "the preview shows the file";
    RunImport(dialog);
    EXPECT_EQ(std::vector<std::string>{"colour"}, LayerNames()) << "added to the layer: no new layer";
    shown = Picture();
    EXPECT_GE(CountColour(shown, kGreen), 21 * 21 * 9 / 10) << "the text points are drawn";
    EXPECT_GE(CountColour(shown, kMagenta), 21 * 21 * 9 / 10) << "the LAS points stay";

    // A PTS file replacing that layer: the LAS and the text points go.
    WriteText(File("replace.pts"), PtsFile(Grid(1000, 2000, 100, 21, kOrange)));
    dialog = FillImport(File("replace.pts"), 2, 0);
    ASSERT_TRUE(dialog != NULL);
    EXPECT_TRUE(IsChecked(dialog, IMP_ID_PTS));
    RunImport(dialog);
    shown = Picture();
    EXPECT_GE(CountColour(shown, kOrange), 21 * 21 * 9 / 10) << "the PTS points are drawn";
    EXPECT_EQ(0, CountColour(shown, kMagenta)) << "the replaced points are gone";
    EXPECT_EQ(0, CountColour(shown, kGreen)) << "the replaced points are gone";

    // A PTX scan into a new layer, placed by its transformation.
    WriteText(File("scan.ptx"), PtxFile(Grid(1120, 2000, 100, 21, kSky), 1100, 2000));
    dialog = FillImport(File("scan.ptx"));
    ASSERT_TRUE(dialog != NULL);
    EXPECT_TRUE(IsChecked(dialog, IMP_ID_PTX));
    RunImport(dialog);
    shown = Picture();
    SaveArtefact("journey_four_kinds");
    EXPECT_GE(CountColour(shown, kSky), 21 * 21 * 9 / 10) << "the PTX points are drawn";
    EXPECT_GE(CountColour(shown, kOrange), 21 * 21 * 9 / 10) << "the other layer stays";
    EXPECT_EQ((std::vector<std::string>{"colour", "scan"}), LayerNames());
    Exit();
}

TEST_F(Journey, ADamagedFileIsReportedAndLeavesTheLayersAsTheyWere)
{
    WriteText(File("good.las"), LasFile(Grid(1000, 2000, 100, 21, kMagenta)));
    RunImport(FillImport(File("good.las")));
    // 更新 of the point display conditions draws the plan view again from the layers.
    auto redraw = [&] {
        HWND conditions = OpenDialog(kPointConditionsRow, kConditionsCaption);
        ASSERT_TRUE(conditions != NULL);
        HWND update = ChildWithText(conditions, "更　新");
        ASSERT_TRUE(update != NULL);
        PressButton(conditions, GetDlgCtrlID(update));
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(conditions); })) << "更新 ends the dialog";
        ASSERT_TRUE(CommandEnded());
    };
    redraw();
    const std::vector<COLORREF> before = Picture();
    ASSERT_GE(CountColour(before, kMagenta), 21 * 21 * 9 / 10);
    // The layer table: its point count, RGB and 反射強度 as the good file gave them.
    const std::vector<std::string> table = LayerTable();
    ASSERT_TRUE(std::find(table.begin(), table.end(), std::to_string(21 * 21)) != table.end());

    struct Damaged {
        const char* name;
        std::string bytes;
        int mode;  // new layer or replacing the good one
        const char* caption;
        const char* text;  // the start of the reader's message
    } cases[] = {
        {"broken.txt", "1000.0,2000.0,10.0\r\n1001.0,2001.0,x\r\n", 0, "入力データエラー",
         "ファイルから入力したデータに誤りがあります。\n\n行番号: 2"},
        {"broken.las", std::string("LASF") + std::string(60, '\0'), 0, "Error", "ヘッダー部を入力できません"},
        {"broken2.txt", "1000.0,2000.0,10.0\r\ny,2001.0,11.0\r\n", 2, "入力データエラー",
         "ファイルから入力したデータに誤りがあります。\n\n行番号: 2"},
        // Added to the good layer: a point file without a point list, a LAS file whose scale
        // carries its coordinates beyond any number, a lone sign and a CgPoint that is no number.
        {"nolist.xml", "<?xml version=\"1.0\"?>\r\n<LandXML>\r\n<Surfaces/>\r\n</LandXML>\r\n", 1, "入力データエラー",
         "ファイルから点群を登録できませんでした。"},
        {"huge.las",
         [] {
             std::string las = LasFile(Grid(1000, 2000, 100, 5, kGreen));
             LAS_Put<double>(las, 131, 1e308);
             return las;
         }(),
         1, "Error", "点レコードの座標が数値の範囲を超えています。\n\n点レコード番号: 1\n"},
        {"sign.txt", "1000.5,-,50\r\n", 1, "入力データエラー",
         "ファイルから入力したデータに誤りがあります。\n\n行番号: 1\nデータ行: 1000.5,-,50"},
        {"nan.xml",
         "<?xml version=\"1.0\"?>\r\n<LandXML>\r\n<CgPoints>\r\n<CgPoint>2000 1000 10</CgPoint>\r\n"
         "<CgPoint>nan 1000 10</CgPoint>\r\n</CgPoints>\r\n</LandXML>\r\n",
         1, "入力データエラー", "ファイルから入力したデータに誤りがあります。\n\n行番号: 5\nデータ行: <CgPoint>nan 1000 10</CgPoint>"},
    };
    for (const Damaged& c : cases) {
        SCOPED_TRACE(c.name);
        WriteText(File(c.name), c.bytes);
        HWND dialog = FillImport(File(c.name), c.mode, 0);
        ASSERT_TRUE(dialog != NULL);
        PressButton(dialog, IMP_ID_RUN);
        HWND box = v.WaitBox(c.caption);
        ASSERT_TRUE(box != NULL) << "the reader says what is wrong";
        EXPECT_EQ(0u, v.BoxText(box).rfind(c.text, 0)) << v.BoxText(box);
        v.Answer(box, IDOK);
        // Whatever else the registration reports is answered as a user would.
        for (int more = 0; more < 3 && WaitFor([&] { return v.AnyBox() != NULL; }, 1500); ++more)
            if (HWND other = v.AnyBox())
                v.Answer(other, IDOK);
        ASSERT_TRUE(CommandEnded());
        EXPECT_EQ(std::vector<std::string>{"good"}, LayerNames()) << "no layer added or lost";
        EXPECT_EQ(table, LayerTable()) << "the layer's points, RGB and intensities as they were";
        redraw();
        ::testing::AssertionResult same = SamePoints(Picture(), before, {kMagenta});
        if (!same)
            SaveArtefact("journey_damaged");
        EXPECT_TRUE(same) << "the picture is unchanged";
    }
    Exit();
}

TEST_F(Journey, DeletesTheSelectedLayerAfterAskingFirst)
{
    WriteText(File("first.las"), LasFile(Grid(1000, 2000, 100, 21, kMagenta)));
    WriteText(File("second.las"), LasFile(Grid(1120, 2000, 100, 21, kSky)));
    RunImport(FillImport(File("first.las")));
    RunImport(FillImport(File("second.las")));
    ASSERT_EQ((std::vector<std::string>{"first", "second"}), LayerNames());

    // No to the question keeps the dialog and the layers.
    HWND dialog = OpenDialog(kPointDeleteRow, kDeleteCaption);
    ASSERT_TRUE(dialog != NULL);
    HWND list = ControlOfClass(dialog, "ListBox");
    SendMessageA(list, LB_SETCURSEL, 0, 0);
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), LBN_SELCHANGE), (LPARAM)list);
    const int selectedOnly = GetDlgCtrlID(ControlByText(dialog, "選択レイヤのみ削除"));
    PressButton(dialog, selectedOnly);
    EXPECT_EQ("選択された点群レイヤを削除します", AnswerBox("確認", IDNO));
    ASSERT_TRUE(IsWindow(dialog) && IsWindowVisible(dialog)) << "No keeps the dialog open";

    PressButton(dialog, selectedOnly);
    EXPECT_EQ("選択された点群レイヤを削除します", AnswerBox("確認", IDYES));
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }));
    ASSERT_TRUE(CommandEnded());
    std::vector<COLORREF> shown = Picture();
    EXPECT_EQ(0, CountColour(shown, kMagenta)) << "the deleted layer is not drawn";
    EXPECT_GE(CountColour(shown, kSky), 21 * 21 * 9 / 10) << "the other layer is";
    EXPECT_EQ(std::vector<std::string>{"second"}, LayerNames());

    // 全レイヤを削除 empties the picture; with no layer the command says so.
    dialog = OpenDialog(kPointDeleteRow, kDeleteCaption);
    ASSERT_TRUE(dialog != NULL);
    PressButton(dialog, GetDlgCtrlID(ControlByText(dialog, "全レイヤを削除")));
    EXPECT_EQ("全ての点群レイヤを削除します", AnswerBox("確認", IDYES));
    ASSERT_TRUE(CommandEnded());
    EXPECT_EQ(0, CountColour(Picture(), kSky));
    EXPECT_EQ("点群レイヤは登録されていません", BoxOfRow(kPointDeleteRow, "処理不能"));
    ASSERT_TRUE(CommandEnded());
    Exit();
}

TEST_F(Journey, SavesClearsAllAndRestoresThePicture)
{
    WriteText(File("site.las"), LasFile(Grid(1000, 2000, 100, 21, kMagenta)));
    RunImport(FillImport(File("site.las")));
    WriteText(File("more.pts"), PtsFile(Grid(1120, 2000, 100, 21, kOrange)));
    RunImport(FillImport(File("more.pts")));
    const std::vector<COLORREF> saved = Picture();
    ASSERT_GE(CountColour(saved, kMagenta), 21 * 21 * 9 / 10);
    ASSERT_GE(CountColour(saved, kOrange), 21 * 21 * 9 / 10);
    // Both files give every point a colour and an intensity.
    const std::vector<std::string> table = LayerTable();
    std::string shown;
    for (const std::string& t : table)
        shown += t + "|";
    const std::vector<std::string> rows[2] = {{"site", "441", "付き", "付き"}, {"more", "441", "付き", "付き"}};
    for (const std::vector<std::string>& row : rows)
        EXPECT_NE(table.end(), std::search(table.begin(), table.end(), row.begin(), row.end()))
            << "the layer table has the row " << row[0] << " " << row[1] << " " << row[2] << " " << row[3]
            << "; it shows " << shown;

    // ﾃﾞｰﾀの保存: the save chooser, then the file.
    const std::string path = File("state.rvd");
    ASSERT_TRUE(ClickRowForDialog(v, Menu(), kSaveRow, "出力ファイル選択") != NULL)
        << "the save command asks for the file";
    ASSERT_TRUE(ChooseFile(v, "出力ファイル選択", path));
    ASSERT_TRUE(CommandEnded());
    WIN32_FILE_ATTRIBUTE_DATA info = {};
    ASSERT_TRUE(GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &info)) << "the save file is written";
    EXPECT_GT(info.nFileSizeLow, 2u * 21 * 21 * 24) << "it holds the points";
    std::string bytes(info.nFileSizeLow, '\0');
    FILE* f = fopen(path.c_str(), "rb");
    ASSERT_TRUE(f != nullptr);
    bytes.resize(fread(&bytes[0], 1, bytes.size(), f));
    fclose(f);
    EXPECT_NE(std::string::npos, bytes.find("site")) << "and the layer names";
    EXPECT_NE(std::string::npos, bytes.find("more"));
    EXPECT_EQ(table, LayerTable()) << "saving leaves the layer table as it was";

    // 完全初期化 asks, then empties the picture.
    EXPECT_EQ("登録されている全てのデータを完全に消去します\n実行してよろしいですか？", BoxOfRow(kClearRow, "確認", IDYES));
    ASSERT_TRUE(CommandEnded());
    std::vector<COLORREF> cleared = Picture();
    EXPECT_EQ(0, CountColour(cleared, kMagenta));
    EXPECT_EQ(0, CountColour(cleared, kOrange));
    EXPECT_EQ("点群レイヤは登録されていません", BoxOfRow(kPointDeleteRow, "処理不能")) << "no layer is left";
    ASSERT_TRUE(CommandEnded());
    // The layer table counts nothing and has no row.
    const std::vector<std::string> empty = LayerTable();
    auto has = [&](const std::string& t) { return std::find(empty.begin(), empty.end(), t) != empty.end(); };
    EXPECT_TRUE(has("全レイヤ数 ： 0")) << "no layer";
    EXPECT_TRUE(has("全登録点数 ： 0 点")) << "no point";
    EXPECT_FALSE(has("site") || has("more") || has("441") || has("付き")) << "no row of a layer is left";

    // ﾃﾞｰﾀの復元 brings the same picture back.
    ASSERT_TRUE(ClickRowForDialog(v, Menu(), kRestoreRow, "登録する保存ファイルの選択") != NULL)
        << "the restore command asks for the file";
    ASSERT_TRUE(ChooseFile(v, "登録する保存ファイルの選択", path));
    ASSERT_TRUE(CommandEnded());
    std::vector<COLORREF> restored = Picture();
    SaveArtefact("journey_restored");
    EXPECT_TRUE(SamePoints(restored, saved, {kMagenta, kOrange})) << "the restored picture is the saved one";
    EXPECT_EQ((std::vector<std::string>{"site", "more"}), LayerNames());
    EXPECT_EQ(table, LayerTable()) << "the restored layers carry their colours and intensities as before";
    Exit();
}

TEST_F(Journey, EscAndTheCloseBoxEndADialogAndTheCloseBoxEndsTheProgram)
{
    HWND dialog = OpenDialog(kImportRow, kImportCaption);
    ASSERT_TRUE(dialog != NULL);
    PressKey(dialog, VK_ESCAPE);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog); })) << "Esc cancels the dialog";
    ASSERT_TRUE(CommandEnded()) << "and the command ends";

    dialog = OpenDialog(kImportRow, kImportCaption);
    ASSERT_TRUE(dialog != NULL);
    PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog); })) << "the close box cancels the dialog";
    ASSERT_TRUE(CommandEnded());

    // 中　止 too; and the close box of the main window asks before the program ends.
    dialog = OpenDialog(kImportRow, kImportCaption);
    ASSERT_TRUE(dialog != NULL);
    PressButton(dialog, IMP_ID_STOP);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog); }));
    ASSERT_TRUE(CommandEnded());
    PostMessageA(main, WM_SYSCOMMAND, SC_CLOSE, 0);
    HWND box = v.WaitBox("終了確認");
    ASSERT_TRUE(box != NULL) << "the main window's close box works once the command has ended";
    v.Answer(box, IDYES);
    EXPECT_EQ(0, v.WaitExit());
}

TEST_F(Journey, ImportsALasFileOfEightBitColoursInThoseColours)
{
    // Many writers put 8-bit values into the 16-bit colour fields: 255 is then full magenta.
    const COLORREF magenta = RGB(255, 0, 255);
    WriteText(File("eight.las"), LasFile(Grid(1000, 2000, 100, 21, RGB(255, 0, 255)), 1));
    HWND dialog = FillImport(File("eight.las"));
    ASSERT_TRUE(dialog != NULL) << "the import dialog shows";
    RunImport(dialog);
    SaveArtefact("journey_las_8bit");
    EXPECT_GE(CountColour(Picture(), magenta), 21 * 21 / 2) << "the points are drawn in their 8-bit colour";
    Exit();
}

TEST_F(Journey, RefusesACompressedLasFileSayingSo)
{
    std::string laz = LasFile(Grid(1000, 2000, 100, 5, kMagenta));
    laz[104] = (char)(2 | 0x80);  // LASzip marks its point block so
    WriteText(File("scan.laz"), laz);
    HWND dialog = FillImport(File("scan.laz"));
    ASSERT_TRUE(dialog != NULL) << "the import dialog shows";
    EXPECT_TRUE(IsChecked(dialog, IMP_ID_LAS)) << "a .laz file selects LAS";
    PressButton(dialog, IMP_ID_RUN);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }, 30000)) << "入力実行 ends the dialog";
    HWND box = v.WaitBox("Error");
    ASSERT_TRUE(box != NULL) << "the refusal is said";
    EXPECT_NE(std::string::npos, v.BoxText(box).find("圧縮されたLASファイル（LAZ）は入力できません。")) << v.BoxText(box);
    v.Answer(box, IDOK);
    ASSERT_TRUE(CommandEnded()) << "one box only, and the menu is usable again";
    EXPECT_EQ(0, CountColour(Picture(), RGB(255, 0, 255))) << "no point is drawn";
    Exit();
}

namespace {
// Removes every printer of the test's own Wine prefix; false when one cannot be removed.
bool RemoveAllPrinters()
{
    DWORD needed = 0, count = 0;
    EnumPrintersA(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, NULL, 4, NULL, 0, &needed, &count);
    std::vector<BYTE> buffer(needed + 1);
    if (needed && !EnumPrintersA(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, NULL, 4, buffer.data(), needed,
                                 &needed, &count))
        return false;
    const PRINTER_INFO_4A* info = (const PRINTER_INFO_4A*)buffer.data();
    for (DWORD i = 0; i < count; ++i) {
        HANDLE h = NULL;
        PRINTER_DEFAULTSA access = {NULL, NULL, PRINTER_ALL_ACCESS};
        if (!OpenPrinterA(info[i].pPrinterName, &h, &access))
            return false;
        const BOOL gone = DeletePrinter(h);
        ClosePrinter(h);
        if (!gone)
            return false;
    }
    needed = count = 0;
    EnumPrintersA(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, NULL, 4, NULL, 0, &needed, &count);
    return needed == 0 || count == 0;
}

}  // namespace

TEST_F(Journey, PrintingWithNoPrinterInstalledSaysSoAndKeepsThePicture)
{
    ASSERT_TRUE(RemoveAllPrinters()) << "the test's prefix is left without printers";
    WriteText(File("site.las"), LasFile(Grid(1000, 2000, 100, 21, kMagenta)));
    RunImport(FillImport(File("site.las")));
    const std::vector<COLORREF> before = Picture();
    ASSERT_GE(CountColour(before, kMagenta), 21 * 21 * 9 / 10);
    const char kNoPrinter[] = "使用できるプリンターがありません。\nプリンターを登録してから印刷して下さい。";

    // The plan view's 印刷: the window is picked, then the program says there is no printer.
    HWND bar = ButtonBar(main);
    ASSERT_TRUE(bar != NULL) << "the plan view's button bar";
    HWND plan = PlanWindow(main);
    ASSERT_TRUE(plan != NULL);
    HWND box = NULL;
    for (int attempt = 0; attempt < 4 && !box; ++attempt) {
        const std::vector<COLORREF> line = WindowPixels(MessagePane(main));
        WaitFor([&] { return IsWindowEnabled(GetDlgItem(bar, 2012)) != FALSE; }, 10000);
        PostMessageA(GetDlgItem(bar, 2012), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        PostMessageA(GetDlgItem(bar, 2012), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        if (!WaitFor([&] { return WindowPixels(MessagePane(main)) != line; }, 5000))
            continue;  // the press came before the program listened
        RECT rc;
        GetClientRect(plan, &rc);
        for (int pick = 0; pick < 3 && !box; ++pick) {
            PostMessageA(plan, WM_MOUSEMOVE, 0, MAKELPARAM(rc.right / 2, rc.bottom / 2));
            PostMessageA(plan, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(rc.right / 2, rc.bottom / 2));
            PostMessageA(plan, WM_LBUTTONUP, 0, MAKELPARAM(rc.right / 2, rc.bottom / 2));
            box = v.WaitBox("印刷", 4000);
        }
    }
    ASSERT_TRUE(box != NULL) << "印刷 says that no printer is available";
    EXPECT_EQ(kNoPrinter, v.BoxText(box));
    v.Answer(box, IDOK);
    ASSERT_TRUE(CommandEnded());
    EXPECT_GE(CountColour(Picture(), kMagenta), CountColour(before, kMagenta) * 9 / 10) << "the points stay";

    // 三次元描画, then its 印刷 with ﾌﾟﾘﾝﾀｰ出力 and 開  始.
    ClickRow(Menu(), kView3DRow);
    HWND view = NULL;
    ASSERT_TRUE(WaitFor([&] { return (view = GLWindow()) != NULL; }, 30000)) << "the 3D view opens";
    HWND viewBar = NULL;
    ASSERT_TRUE(WaitFor([&] {
        for (HWND w = FindWindowExA(NULL, NULL, "#32770", NULL); w; w = FindWindowExA(NULL, w, "#32770", NULL))
            if (IsViewButtonBar(w) && IsWindowVisible(w))
                viewBar = w;
        return viewBar != NULL;
    })) << "the 3D view's buttons";
    HWND dialog = NULL;
    for (int attempt = 0; attempt < 4 && !dialog; ++attempt) {
        PressButton(viewBar, 2003);
        dialog = v.WaitDialog("印刷", 5000);
    }
    ASSERT_TRUE(dialog != NULL) << "the 3D view's print dialog";
    HWND start = ChildWithText(dialog, "開  始");
    ASSERT_TRUE(start != NULL);
    PressButton(dialog, GetDlgCtrlID(start));
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }));
    HWND box3d = v.WaitBox("印刷", 20000);
    ASSERT_TRUE(box3d != NULL) << "ﾌﾟﾘﾝﾀｰ出力 says that no printer is available";
    EXPECT_EQ(kNoPrinter, v.BoxText(box3d));
    v.Answer(box3d, IDOK);
    EXPECT_TRUE(WaitFor([&] { return v.AnyBox() == NULL; })) << "nothing else is asked";
    EXPECT_TRUE(IsWindow(view) && IsWindowVisible(view)) << "the 3D view stays";
    ClickRow(Menu(), kView3DRow);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(view) || !IsWindowVisible(view); }, 15000));
    ASSERT_TRUE(CommandEnded());
    Exit();
}

namespace {

// Adds Wine's PostScript printer writing to the Unix file of the path and makes it the
// default printer; an empty text when Wine accepts it, else what failed.
std::string InstallFilePrinter(const std::string& output)
{
    const std::string ppd = TEST_GhostscriptPpd();
    if (ppd.empty())
        return "no PostScript description (ghostscript's ghostpdf.ppd)";
    char driverDir[MAX_PATH];
    DWORD needed = 0;
    if (!GetPrinterDriverDirectoryA(NULL, NULL, 1, (LPBYTE)driverDir, sizeof driverDir, &needed))
        return "no driver folder";
    CopyFileA(ppd.c_str(), (std::string(driverDir) + "\\ghostpdf.ppd").c_str(), FALSE);
    DRIVER_INFO_3A driver = {};
    driver.cVersion = 3;
    driver.pName = (LPSTR) "Wine PostScript Driver";
    driver.pDriverPath = (LPSTR) "wineps.drv";
    driver.pConfigFile = (LPSTR) "wineps.drv";
    driver.pDataFile = (LPSTR) "ghostpdf.ppd";
    if (!AddPrinterDriverA(NULL, 3, (LPBYTE)&driver) && GetLastError() != ERROR_PRINTER_DRIVER_ALREADY_INSTALLED)
        return "the driver is refused: " + std::to_string(GetLastError());
    const std::string port = TEST_UnixPath(output);
    PRINTER_INFO_2A info = {};
    info.pPrinterName = (LPSTR) "KovaJourneyPS";
    info.pDriverName = (LPSTR) "Wine PostScript Driver";
    info.pPortName = (LPSTR)port.c_str();
    info.pPrintProcessor = (LPSTR) "WinPrint";
    info.pDatatype = (LPSTR) "RAW";
    HANDLE printer = AddPrinterA(NULL, 2, (LPBYTE)&info);
    if (!printer && GetLastError() != ERROR_PRINTER_ALREADY_EXISTS)
        return "the printer is refused: " + std::to_string(GetLastError());
    if (printer)
        ClosePrinter(printer);
    if (!SetDefaultPrinterA("KovaJourneyPS"))
        return "not the default printer: " + std::to_string(GetLastError());
    return "";
}

// Ghostscript renders the first page of the PostScript file at 20 dpi into a PNG; false when it
// is missing or writes nothing.
bool RenderPage(const std::string& ps, const std::string& png)
{
    if (GetFileAttributesA("Z:\\usr\\bin\\gs") == INVALID_FILE_ATTRIBUTES)
        return false;
    const std::string done = png + ".done";
    DeleteFileA(done.c_str());
    DeleteFileA(png.c_str());
    std::string cmd = "Z:\\bin\\sh -c \"/usr/bin/gs -q -dNOPAUSE -dBATCH -dSAFER -dFirstPage=1 -dLastPage=1 "
                      "-sDEVICE=png16m -r20 -sOutputFile='" + TEST_UnixPath(png) + "' '" + TEST_UnixPath(ps) +
                      "' > /dev/null 2>&1; touch '" + TEST_UnixPath(done) + "'\"";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    std::vector<char> line(cmd.begin(), cmd.end());
    line.push_back(0);
    if (!CreateProcessA(NULL, line.data(), NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi))
        return false;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    // Wine does not wait for a Unix process: the marker file tells that it ended.
    WaitFor([&] { return GetFileAttributesA(done.c_str()) != INVALID_FILE_ATTRIBUTES; }, 60000);
    DeleteFileA(done.c_str());
    return GetFileAttributesA(png.c_str()) != INVALID_FILE_ATTRIBUTES;
}
}  // namespace

// 印刷 of the plan view on Wine's PostScript driver, whose printer writes to a file: the person
// accepts the print dialog and Ghostscript renders the page.
class PrintJourney : public Journey {
protected:
    struct Page {
        UINT width = 0, height = 0;
        std::vector<COLORREF> pixels;  // rows from the top
        long long spoolBytes = 0;
        COLORREF At(UINT x, UINT y) const { return pixels[(size_t)y * width + x]; }
    };
    // Imports the LAS file, prints the plan view on the default printer and reads the page back.
    void PrintPlanPage(const std::string& las, Page* page)
    {
        const std::string ps = File("page.ps");
        const std::string refused = InstallFilePrinter(ps);
        ASSERT_EQ("", refused);
        RunImport(FillImport(las));
        HWND bar = ButtonBar(main);
        ASSERT_TRUE(bar != NULL) << "the plan view's button bar";
        HWND plan = PlanWindow(main);
        ASSERT_TRUE(plan != NULL);
        HWND chooser = NULL;
        for (int attempt = 0; attempt < 4 && !chooser; ++attempt) {
            const std::vector<COLORREF> line = WindowPixels(MessagePane(main));
            WaitFor([&] { return IsWindowEnabled(GetDlgItem(bar, 2012)) != FALSE; }, 10000);
            PostMessageA(GetDlgItem(bar, 2012), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
            PostMessageA(GetDlgItem(bar, 2012), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
            if (!WaitFor([&] { return WindowPixels(MessagePane(main)) != line; }, 5000))
                continue;
            RECT rc;
            GetClientRect(plan, &rc);
            for (int pick = 0; pick < 3 && !chooser; ++pick) {
                PostMessageA(plan, WM_MOUSEMOVE, 0, MAKELPARAM(rc.right / 2, rc.bottom / 2));
                PostMessageA(plan, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(rc.right / 2, rc.bottom / 2));
                PostMessageA(plan, WM_LBUTTONUP, 0, MAKELPARAM(rc.right / 2, rc.bottom / 2));
                WaitFor([&] { return (chooser = v.AnyBox()) != NULL; }, 4000);
            }
        }
        ASSERT_TRUE(chooser != NULL) << "印刷 shows the print dialog";
        // A person accepts the default printer.
        v.Answer(chooser, IDOK);
        ASSERT_TRUE(CommandEnded(300000)) << "the print ends";
        WIN32_FILE_ATTRIBUTE_DATA data = {};
        ASSERT_TRUE(WaitFor([&] { return GetFileAttributesExA(ps.c_str(), GetFileExInfoStandard, &data) != 0; }, 20000))
            << "the page reaches the printer's file";
        // The job is complete once its size holds still.
        long long size = -1;
        WaitFor([&] {
            GetFileAttributesExA(ps.c_str(), GetFileExInfoStandard, &data);
            const long long now = ((long long)data.nFileSizeHigh << 32) | data.nFileSizeLow;
            const bool still = now > 0 && now == size;
            size = now;
            return still;
        }, 60000);
        page->spoolBytes = size;
        const std::string png = File("page.png");
        ASSERT_TRUE(RenderPage(ps, png)) << "Ghostscript renders the page";
        GLIB_GdiplusStartup();
        std::wstring w(png.begin(), png.end());
        Gdiplus::GpBitmap* bmp = nullptr;
        ASSERT_EQ(Gdiplus::Ok, Gdiplus::DllExports::GdipCreateBitmapFromFile(w.c_str(), &bmp));
        Gdiplus::DllExports::GdipGetImageWidth(bmp, &page->width);
        Gdiplus::DllExports::GdipGetImageHeight(bmp, &page->height);
        page->pixels.resize((size_t)page->width * page->height);
        for (UINT y = 0; y < page->height; ++y)
            for (UINT x = 0; x < page->width; ++x) {
                Gdiplus::ARGB c = 0;
                Gdiplus::DllExports::GdipBitmapGetPixel(bmp, x, y, &c);
                page->pixels[(size_t)y * page->width + x] = RGB(c >> 16 & 255, c >> 8 & 255, c & 255);
            }
        Gdiplus::DllExports::GdipDisposeImage(bmp);
    }
    static bool IsMagenta(COLORREF c) { return GetRValue(c) > 150 && GetBValue(c) > 150 && GetGValue(c) < 120; }
    static bool IsDark(COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c) < 150; }
};

// The page is white like the screen, with the points.
TEST_F(PrintJourney, PrintsThePlanViewOnAWhitePage)
{
    WriteText(File("site.las"), LasFile(Grid(1000, 2000, 100, 21, kMagenta)));
    Page page;
    PrintPlanPage(File("site.las"), &page);
    if (HasFatalFailure())
        return;
    long dark = 0, magenta = 0;
    for (COLORREF c : page.pixels) {
        dark += IsDark(c);
        magenta += IsMagenta(c);
    }
    EXPECT_LT(dark * 20, (long)(page.width * page.height)) << "the page is white like the screen";
    EXPECT_GT(magenta, 0) << "the points are on the page";
    Exit();
}

// A cloud of a million points: two squares of 100 m side, 50 m apart. The points go to the
// printer as a picture, so the spooled page is bounded by the size of a 24-bit image of the page at
// 200 dpi (run-length and ASCII85 coded as PostScript writes it), not by the number of points; the
// page shows both squares where the plan's proportions put them, on white paper.
TEST_F(PrintJourney, PrintsAMillionPointsAsAPictureOfBoundedSize)
{
    std::vector<LasPoint> cloud = Grid(1000, 2000, 100, 708, kMagenta);
    const std::vector<LasPoint> right = Grid(1150, 2000, 100, 708, kMagenta);
    cloud.insert(cloud.end(), right.begin(), right.end());
    ASSERT_GT(cloud.size(), 1000000u);
    WriteText(File("million.las"), LasFile(cloud));
    Page page;
    PrintPlanPage(File("million.las"), &page);
    if (HasFatalFailure())
        return;
    // The bound from the printer's page: its pixels at 200 dpi, 3 bytes each, plus the run-length
    // code's worst case (1 in 128) and ASCII85 (5 for 4), and a megabyte for the prolog and vectors.
    HDC printer = CreateDCA("WINSPOOL", "KovaJourneyPS", NULL, NULL);
    ASSERT_TRUE(printer != NULL);
    const double dpi = GetDeviceCaps(printer, LOGPIXELSX), dpiY = GetDeviceCaps(printer, LOGPIXELSY);
    const double widthIn = GetDeviceCaps(printer, PHYSICALWIDTH) / dpi,
                 heightIn = GetDeviceCaps(printer, PHYSICALHEIGHT) / dpiY;
    DeleteDC(printer);
    const double imagePixels = (widthIn * 200 + 2) * (heightIn * 200 + 2);
    const double bound = imagePixels * 3 * 129 / 128 * 5 / 4 + 1e6;
    EXPECT_GT(page.spoolBytes, 0);
    EXPECT_LT((double)page.spoolBytes, bound) << "the spooled page of " << cloud.size() << " points";
    // A landscape page may come on the paper turned a quarter: the plan's x axis runs along the
    // side of the page where the squares lie apart. Magenta counts along each side of the page:
    std::vector<int> columns(page.width), rows(page.height);
    for (UINT y = 0; y < page.height; ++y)
        for (UINT x = 0; x < page.width; ++x)
            if (IsMagenta(page.At(x, y))) {
                ++columns[x];
                ++rows[y];
            }
    struct Extent {
        int first = -1, last = -1, gapFirst = -1, gapLast = -1;
    };
    auto extent = [](const std::vector<int>& counts) {
        Extent e;
        for (int k = 0; k < (int)counts.size(); ++k)
            if (counts[k]) {
                e.first = e.first < 0 ? k : e.first;
                e.last = k;
            }
        for (int k = e.first; e.first >= 0 && k <= e.last; ++k)
            if (!counts[k]) {
                e.gapFirst = e.gapFirst < 0 ? k : e.gapFirst;
                e.gapLast = k;
            }
        return e;
    };
    const Extent byColumn = extent(columns), byRow = extent(rows);
    ASSERT_GE(byColumn.first, 0) << "the points are on the page";
    ASSERT_TRUE((byColumn.gapFirst >= 0) != (byRow.gapFirst >= 0)) << "the two squares lie apart along one side";
    const bool turned = byRow.gapFirst >= 0;
    const Extent along = turned ? byRow : byColumn, across = turned ? byColumn : byRow;
    const double span = along.last - along.first + 1;
    ASSERT_GT(span, 40) << "the cloud fills a good part of the page";
    // The gap lies from 100 / 250 to 150 / 250 of the span; the squares are 100 / 250 of it across.
    const double tolerance = 2.5 / span + 0.01;
    EXPECT_NEAR(100.0 / 250, (along.gapFirst - along.first) / span, tolerance);
    EXPECT_NEAR(150.0 / 250, (along.gapLast + 1 - along.first) / span, tolerance);
    EXPECT_NEAR(100.0 / 250, (across.last - across.first + 1) / span, tolerance) << "the squares' side against the span";
    // Inside the squares the points cover the paper; outside them the paper is white.
    long inside = 0, covered = 0, outside = 0, white = 0;
    for (int y = 0; y < (int)page.height; ++y)
        for (int x = 0; x < (int)page.width; ++x) {
            const COLORREF c = page.At(x, y);
            const int a = turned ? y : x, b = turned ? x : y;
            const bool square = b > across.first + 1 && b < across.last - 1 &&
                                ((a > along.first + 1 && a < along.gapFirst - 1) ||
                                 (a > along.gapLast + 1 && a < along.last - 1));
            const bool byCloud = b >= across.first - 2 && b <= across.last + 2 && a >= along.first - 2 &&
                                 a <= along.last + 2;
            const bool inGap = byCloud && a > along.gapFirst + 1 && a < along.gapLast - 1;
            if (square) {
                ++inside;
                covered += IsMagenta(c);
            } else if (!byCloud || inGap) {
                ++outside;
                white += GetRValue(c) > 230 && GetGValue(c) > 230 && GetBValue(c) > 230;
            }
        }
    ASSERT_GT(inside, 0);
    EXPECT_GT(covered, inside * 95 / 100) << "the squares are filled with points";
    ASSERT_GT(outside, 0);
    EXPECT_GT(white, outside * 95 / 100) << "the paper around and between the squares is white";
    Exit();
}
