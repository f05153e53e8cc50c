// What a user does with the real program, done the same way: menu rows pressed on the screen,
// dialogs found by their caption once they are visible, controls filled and buttons pressed
// through their messages, file choosers answered with a path; the results are read from the
// screen and from the files written.
#include <windows.h>
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "data/imp_command.h"
#include "viewer_process.h"

namespace {
const char kImportCaption[] = "ランダムデータ入力条件設定";
const char kImportChooser[] = "入力点群ﾌｧｲﾙを選択して下さい";
// Rows of the main menu, counted from 0.
const int kImportRow = 1, kExitRow = 38;

void WriteFileBytes(const std::string& path, const std::string& bytes)
{
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_TRUE(f != nullptr) << path;
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

template <class T>
void Put(std::string& s, size_t at, T value)
{
    memcpy(&s[at], &value, sizeof value);
}

struct LasPoint {
    double x, y, z;
    unsigned short r, g, b;
};

// A LAS 1.2 file of point format 2 (with colour), scale 0.001.
std::string LasFile(const std::vector<LasPoint>& points)
{
    const int header = 227, record = 26;
    std::string s(header + record * points.size(), '\0');
    memcpy(&s[0], "LASF", 4);
    s[24] = 1;
    s[25] = 2;
    Put<unsigned short>(s, 94, header);
    Put<unsigned int>(s, 96, header);
    Put<unsigned int>(s, 100, 0);
    s[104] = 2;
    Put<unsigned short>(s, 105, record);
    Put<unsigned int>(s, 107, (unsigned int)points.size());
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    for (const LasPoint& p : points) {
        const double v[3] = {p.x, p.y, p.z};
        for (int k = 0; k < 3; ++k) {
            lo[k] = v[k] < lo[k] ? v[k] : lo[k];
            hi[k] = v[k] > hi[k] ? v[k] : hi[k];
        }
    }
    for (int k = 0; k < 3; ++k) {
        Put<double>(s, 131 + 8 * k, 0.001);
        Put<double>(s, 155 + 8 * k, 0.0);
        Put<double>(s, 179 + 16 * k, hi[k]);
        Put<double>(s, 187 + 16 * k, lo[k]);
    }
    for (size_t i = 0; i < points.size(); ++i) {
        size_t at = header + record * i;
        const LasPoint& p = points[i];
        Put<int>(s, at, (int)lround(p.x * 1000));
        Put<int>(s, at + 4, (int)lround(p.y * 1000));
        Put<int>(s, at + 8, (int)lround(p.z * 1000));
        Put<unsigned short>(s, at + 12, 1000);
        Put<unsigned short>(s, at + 20, p.r);
        Put<unsigned short>(s, at + 22, p.g);
        Put<unsigned short>(s, at + 24, p.b);
    }
    return s;
}

// A square grid of n x n points over [x0, x0 + size] x [y0, y0 + size], all of one colour.
std::vector<LasPoint> Grid(double x0, double y0, double size, int n, unsigned short r, unsigned short g,
                           unsigned short b)
{
    std::vector<LasPoint> out;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            out.push_back({x0 + size * i / (n - 1), y0 + size * j / (n - 1), 10.0 + (i + j) % 5, r, g, b});
    return out;
}

class Journey : public ::testing::Test {
protected:
    ViewerProcess v;
    HWND main = NULL;
    std::string unlocked;  // the pixels of a menu row while the menu is usable

    void SetUp() override
    {
        ASSERT_TRUE(v.Start());
        main = v.WaitMainWindow();
        ASSERT_TRUE(main != NULL) << "no main window";
        unlocked = RowPixels(Menu(), kImportRow);
    }
    void TearDown() override
    {
        if (HWND box = v.AnyBox()) {
            ADD_FAILURE() << "a dialog is left open: " << WindowTitle(box);
            SaveScreen("..\\artefacts\\journey_left_open.bmp");
        }
    }
    HWND Menu()
    {
        std::vector<HWND> menus = MenuWindows(main);
        return menus.empty() ? NULL : menus[0];
    }
    std::string File(const char* name) { return v.folder + "\\" + name; }

    // The command has ended: the menu rows are usable again and no dialog is left.
    bool CommandEnded()
    {
        return WaitFor([&] { return v.AnyBox() == NULL && Menu() && RowPixels(Menu(), kImportRow) == unlocked; });
    }

    // Presses a menu row and waits for the dialog of the caption: visible, in front, with the focus.
    HWND OpenDialog(int row, const char* caption)
    {
        HWND dialog = ClickRowForDialog(v, Menu(), row, caption);
        if (!dialog) {
            CreateDirectoryA("..\\artefacts", NULL);
            SaveScreen("..\\artefacts\\journey_no_dialog.bmp");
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

    std::vector<COLORREF> Picture()
    {
        Sleep(300);  // the last redraw reaches the screen
        return WindowPixels(DrawingPane(main));
    }

    void Exit()
    {
        HWND box = ClickRowForBox(v, Menu(), kExitRow, "終了確認");
        ASSERT_TRUE(box != NULL) << "the exit row asks first";
        v.Answer(box, IDYES);
        EXPECT_EQ(0, v.WaitExit());
    }
};

}  // namespace

TEST_F(Journey, ImportsAColouredLasFileIntoANewLayer)
{
    const COLORREF magenta = RGB(255, 0, 255);
    EXPECT_EQ(0, CountColour(Picture(), magenta)) << "nothing magenta before the import";
    WriteFileBytes(File("colour.las"), LasFile(Grid(1000, 2000, 100, 21, 65535, 0, 65535)));
    HWND dialog = FillImport(File("colour.las"));
    ASSERT_TRUE(dialog != NULL) << "the import dialog shows";
    EXPECT_TRUE(IsChecked(dialog, IMP_ID_LAS)) << "a .las file selects LAS";
    EXPECT_EQ("colour", ControlText(dialog, IMP_ID_LAYER_NAME)) << "the new layer takes the file's title";
    RunImport(dialog);
    std::vector<COLORREF> shown = Picture();
    CreateDirectoryA("..\\artefacts", NULL);
    SaveScreen("..\\artefacts\\journey_las.bmp");
    EXPECT_GE(CountColour(shown, magenta), 21 * 21 / 2) << "the points are drawn in their file colour";
    Exit();
}

TEST_F(Journey, ImportsALasFileOfEightBitColoursInThoseColours)
{
    // Many writers put 8-bit values into the 16-bit colour fields: 255 is then full magenta.
    const COLORREF magenta = RGB(255, 0, 255);
    WriteFileBytes(File("eight.las"), LasFile(Grid(1000, 2000, 100, 21, 255, 0, 255)));
    HWND dialog = FillImport(File("eight.las"));
    ASSERT_TRUE(dialog != NULL) << "the import dialog shows";
    RunImport(dialog);
    CreateDirectoryA("..\\artefacts", NULL);
    SaveScreen("..\\artefacts\\journey_las_8bit.bmp");
    EXPECT_GE(CountColour(Picture(), magenta), 21 * 21 / 2) << "the points are drawn in their 8-bit colour";
    Exit();
}

TEST_F(Journey, RefusesACompressedLasFileSayingSo)
{
    std::string laz = LasFile(Grid(1000, 2000, 100, 5, 65535, 0, 65535));
    laz[104] = (char)(2 | 0x80);  // LASzip marks its point block so
    WriteFileBytes(File("scan.laz"), laz);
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
