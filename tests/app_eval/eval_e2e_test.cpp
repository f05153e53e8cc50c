// The as-built evaluation as a user runs it in the real program: a point cloud imported, a
// LandXML design registered through 面データ > 登録, the evaluation run from 較差確認 with a
// standard value, its report read, the colours kept or discarded, the legend toggled, and the
// class colours looked for on the plan view's pixels.
#include <windows.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <set>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>
#include "support/las_builder.h"
#include "support/landxml_files.h"
#include "cell_text.h"
#include "journey_fixture.h"
#include "support/scratch_files.h"

namespace {
const char kParameters[] = "処理パラメータを設定して下さい";

// A LAS 1.2 file of point format 2 (white points), scale 0.001.
std::string LasFile(const std::vector<std::array<double, 3>>& points)
{
    std::vector<LAS_POINT> las;
    for (const auto& p : points)
        las.push_back({p[0], p[1], p[2], 0, 65535, 65535, 65535});
    return LAS_File(las);
}

// A flat design at height 10 over northing [1000, 1011], easting [2000, 2011] (LandXML gives
// northing first): two faces running clockwise in plan, so that a point above it has a positive
// deviation.
const std::string kDesign = LandXmlSurface("plan", {{1000, 2000, 10}, {1000, 2011, 10}, {1011, 2011, 10}, {1011, 2000, 10}},
                                           {{1, 3, 2}, {1, 4, 3}});

// Offsets (mm) of the cloud's columns, cycling: with a standard value of 150 they fall in the
// classes 0, 0, 1, 2, 4, 5, 6, 7, 8.
const int kOffsets[9] = {200, 150, 130, 100, 0, -40, -100, -140, -200};

std::vector<std::array<double, 3>> Cloud()
{
    std::vector<std::array<double, 3>> out;
    for (int i = 0; i < 21; ++i)
        for (int j = 0; j < 21; ++j)
            out.push_back({2000.5 + 0.5 * i, 1000.5 + 0.5 * j, 10.0 + kOffsets[i % 9] / 1000.0});
    return out;
}

class Evaluation : public MenuJourney {
protected:
    Evaluation() : MenuJourney(kImportRow, nullptr) {}

    // The menu is usable again (the legend may stay open beside it).
    bool UsableBesideLegend(unsigned timeoutMs = 20000)
    {
        // The rows are grey while a command runs; a list scrolled to a low row shows other rows
        // at the top, so that a settled state without a dialog counts as well.
        DWORD quiet = 0;
        return WaitFor([&] {
            if (!Menu() || OpenBox()) {
                quiet = 0;
                return false;
            }
            if (RowPixels(Menu(), kImportRow) == unlocked)
                return true;
            if (!quiet)
                quiet = GetTickCount();
            return GetTickCount() - quiet > 1500;
        }, timeoutMs);
    }
    // A visible dialog other than the legend.
    HWND OpenBox() { return v.AnyBox("法線較差"); }
    bool Settled() override { return UsableBesideLegend(); }
    void Import(const std::vector<std::array<double, 3>>& cloud = Cloud())
    {
        background = Picture();
        WriteText(File("asbuilt.las"), LasFile(cloud));
        ImportPoints(File("asbuilt.las"));
    }
    // The flat design registered as 計画; the 3D view that the registration opens is closed again
    // (it would cover the plan view).
    void RegisterFlatDesign()
    {
        WriteText(File("design.xml"), kDesign);
        ChooseSurface(File("design.xml"));
        ASSERT_TRUE(Toggle3DView(true)) << "registering a design opens the 3D view";
        ASSERT_TRUE(UsableBesideLegend());
        ASSERT_TRUE(Toggle3DView(false)) << "the 3D view closes again";
        ASSERT_TRUE(UsableBesideLegend());
    }
    // The 較差確認 submenu, opened when it is not open yet.
    HWND CompareMenu()
    {
        std::vector<HWND> m = MenuWindows(main);
        if (m.size() >= 2)
            return m[1];
        ClickRow(Menu(), kCompareRow);
        return WaitSubmenu();
    }
    // 較差確認 > 規格値設定と評価実行 with a maximum and a minimum; the report box or null.
    HWND RunEvaluation(const char* maximum, const char* minimum)
    {
        HWND sub = CompareMenu();
        if (!sub)
            return NULL;
        HWND dialog = ClickRowForDialog(v, sub, kEvaluateRow, kParameters);
        if (!dialog)
            return NULL;
        EXPECT_TRUE(CaptionFits(dialog)) << "the caption of the parameter dialog is drawn whole";
        std::vector<HWND> edits = ChildrenOfClass(dialog, "Edit");
        EXPECT_EQ(2u, edits.size());
        if (edits.size() != 2)
            return NULL;
        EXPECT_EQ("150", ControlText(dialog, GetDlgCtrlID(edits[0]))) << "the maximum starts at 150";
        EXPECT_EQ("-150", ControlText(dialog, GetDlgCtrlID(edits[1]))) << "the minimum starts at -150";
        TypeText(dialog, GetDlgCtrlID(edits[0]), maximum);
        TypeText(dialog, GetDlgCtrlID(edits[1]), minimum);
        PressButton(dialog, GetDlgCtrlID(ChildWithText(dialog, "評価実行")));
        return dialog;
    }
    // Whether the caption bar holds the whole title: the title's width in the caption font
    // beside the close box, within the window's width less its frame.
    static bool CaptionFits(HWND dialog)
    {
        const std::string title = WindowTitle(dialog);
        NONCLIENTMETRICSA m = {};
        m.cbSize = sizeof m;
        if (title.empty() || !SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0))
            return false;
        HFONT font = CreateFontIndirectA(&m.lfCaptionFont);
        HDC dc = GetDC(NULL);
        HGDIOBJ old = SelectObject(dc, font);
        SIZE text = {};
        GetTextExtentPoint32A(dc, title.c_str(), (int)title.size(), &text);
        SelectObject(dc, old);
        ReleaseDC(NULL, dc);
        DeleteObject(font);
        RECT window, client;
        GetWindowRect(dialog, &window);
        GetClientRect(dialog, &client);
        const int frame = (window.right - window.left) - client.right;
        const int room = (window.right - window.left) - frame - m.iCaptionWidth - 4;
        return text.cx > 0 && text.cx <= room;
    }
    std::vector<COLORREF> background;
    std::vector<COLORREF> Background() { return background; }
    // The plan view once its drawing has come to rest.
    std::vector<COLORREF> Picture() { return SteadyPixels(DrawingPane(main)); }
    // The pixels of the window as soon as every colour shows in it (the last read after 30 s).
    static std::vector<COLORREF> PixelsShowing(HWND window, std::initializer_list<COLORREF> colours, int tolerance)
    {
        std::vector<COLORREF> pixels;
        WaitFor([&] {
            pixels = WindowPixels(window);
            for (COLORREF c : colours)
                if (CountColour(pixels, c, tolerance) == 0)
                    return false;
            return true;
        }, 30000);
        return pixels;
    }
    // 較差確認 > 判例表示 until the legend is shown or gone as wanted.
    bool ToggleLegend(bool wantShown)
    {
        for (int attempt = 0; attempt < 4; ++attempt) {
            if (!UsableBesideLegend())
                return false;
            HWND sub = CompareMenu();
            if (!sub)
                continue;
            ClickRow(sub, kLegendRow);
            if (WaitFor([&] { return (v.WaitBox("法線較差", 100) != NULL) == wantShown; }, 4000))
                return true;
        }
        return false;
    }
};

// Class colours of the table.
const COLORREF kClass[9] = {RGB(255, 0, 0), RGB(255, 150, 0), RGB(255, 200, 50), RGB(200, 255, 0), RGB(0, 255, 0),
                            RGB(50, 200, 255), RGB(100, 100, 255), RGB(50, 10, 255), RGB(200, 0, 255)};

}  // namespace

TEST_F(Evaluation, ReportLegendAndHeatMapOfACloudAgainstADesign)
{
    Import();
    RegisterFlatDesign();
    if (HasFatalFailure())
        return;

    // A first evaluation whose colours are declined: the points keep their file colours and no
    // legend stays.
    HWND first = RunEvaluation("100", "-50");
    ASSERT_TRUE(first != NULL) << "the parameter dialog shows";
    HWND firstReport = v.WaitBox("法線較差の算出結果", 60000);
    ASSERT_TRUE(firstReport != NULL);
    v.Answer(firstReport, IDOK);
    HWND decline = v.WaitBox("確認");
    ASSERT_TRUE(decline != NULL);
    v.Answer(decline, IDNO);
    ASSERT_TRUE(UsableBesideLegend(30000));
    // Waits until the class colours are gone (the last read after the time-out).
    std::vector<COLORREF> restored;
    WaitFor([&] {
        restored = WindowPixels(DrawingPane(main));
        for (int c : {0, 4, 8})
            if (CountColour(restored, kClass[c], 4) != 0)
                return false;
        return true;
    }, 30000);
    SaveArtefact("eval_declined");
    for (int c : {0, 4, 8})
        EXPECT_EQ(0, CountColour(restored, kClass[c], 4)) << "class " << c << " colours are gone";
    EXPECT_TRUE(v.WaitBox("法線較差", 1000) == NULL) << "no legend after No";

    // A maximum not above the minimum is refused and the dialog stays.
    HWND dialog = RunEvaluation("100", "120");
    ASSERT_TRUE(dialog != NULL) << "the parameter dialog shows";
    HWND refusal = v.WaitBox("指定の誤り");
    ASSERT_TRUE(refusal != NULL) << "max <= min is refused";
    EXPECT_EQ("規格値が不適当です", v.BoxText(refusal));
    v.Answer(refusal, IDOK);
    ASSERT_TRUE(IsWindow(dialog) && IsWindowVisible(dialog)) << "the dialog stays open";
    std::vector<HWND> edits = ChildrenOfClass(dialog, "Edit");
    ASSERT_EQ(2u, edits.size());
    TypeText(dialog, GetDlgCtrlID(edits[0]), "150");
    TypeText(dialog, GetDlgCtrlID(edits[1]), "-150");
    PressButton(dialog, GetDlgCtrlID(ChildWithText(dialog, "評価実行")));

    HWND report = v.WaitBox("法線較差の算出結果", 60000);
    if (!report) {
        SaveArtefact("eval_no_report");
        HWND any = OpenBox();
        ADD_FAILURE() << "open: " << (any ? WindowTitle(any) + ": " + v.BoxText(any) : std::string("none"));
    }
    ASSERT_TRUE(report != NULL) << "the report shows";
    std::string text = v.BoxText(report);
    // 21 x 21 points; columns by offset: 3 each of the first three offsets, 2 each of the rest.
    const long N = 441, c0 = 6 * 21, c1 = 3 * 21, c2 = 2 * 21, c4 = 42, c5 = 42, c6 = 42, c7 = 42, c8 = 42;
    const long outside = c0 + c8, within = N - outside;
    const long sum = c1 * 130 + c2 * 100 + c5 * -40 + c6 * -100 + c7 * -140;
    auto pct = [&](long c) { return (float)c / (float)N * 100.0f; };
    char line[200];
    snprintf(line, sizeof line, "全データ数 = %ld  点", N);
    EXPECT_NE(std::string::npos, text.find(line)) << text;
    snprintf(line, sizeof line, "150 mm < 較差  : %ld 点( %.2f ％ )", c0, pct(c0));
    EXPECT_NE(std::string::npos, text.find(line)) << text;
    snprintf(line, sizeof line, "120 mm < 較差 < 150 mm : %ld 点( %.2f %% )", c1, pct(c1));
    EXPECT_NE(std::string::npos, text.find(line)) << text;
    snprintf(line, sizeof line, "30 mm < 較差 < 75 mm : 0 点( 0.00 %% )");
    EXPECT_NE(std::string::npos, text.find(line)) << text;
    snprintf(line, sizeof line, "-30 mm < 較差 < 30 mm : %ld 点( %.2f %% )", c4, pct(c4));
    EXPECT_NE(std::string::npos, text.find(line)) << text;
    snprintf(line, sizeof line, "較差 < -150 mm : %ld 点( %.2f ％ )", c8, pct(c8));
    EXPECT_NE(std::string::npos, text.find(line)) << text;
    snprintf(line, sizeof line, "平均較差 = %ld mm", sum / within);
    EXPECT_NE(std::string::npos, text.find(line)) << text;
    snprintf(line, sizeof line, "規格外の点数 = %ld  点( %.2f ％ )", outside, pct(outside));
    EXPECT_NE(std::string::npos, text.find(line)) << text;
    EXPECT_NE(std::string::npos, text.find("評価した面積 = 121.000  ㎡")) << text;
    snprintf(line, sizeof line, "合格点の密度 = %.1f  点/㎡", within / 121.0);
    EXPECT_NE(std::string::npos, text.find(line)) << text;
    v.Answer(report, IDOK);

    HWND keep = v.WaitBox("確認");
    ASSERT_TRUE(keep != NULL);
    EXPECT_EQ("点群の色を評価色で置き換えますか？", v.BoxText(keep));
    v.Answer(keep, IDYES);
    if (!UsableBesideLegend(30000)) {
        SaveArtefact("eval_after_yes");
        HWND b = OpenBox();
        FAIL() << "the command does not end; open: " << (b ? WindowTitle(b) + ": " + v.BoxText(b) : std::string("none"));
    }

    // The legend stays, with the standard values.
    HWND legend = v.WaitBox("法線較差");
    ASSERT_TRUE(legend != NULL) << "the legend window shows";
    EXPECT_TRUE(ChildWithText(legend, "最小値： -150 mm") != NULL);
    EXPECT_TRUE(ChildWithText(legend, "最大値：150 mm ") != NULL);
    EXPECT_TRUE(ChildWithText(legend, "差は規格値に対する割合") != NULL);
    RECT lr, mr;
    GetWindowRect(legend, &lr);
    GetWindowRect(main, &mr);
    EXPECT_LE(lr.right, mr.right) << "in the main window's lower right corner";
    EXPECT_GT(lr.left, (mr.left + mr.right) / 2);
    // It belongs to the plan view: in the lower right corner of the plan window, off the menu.
    HWND plan = PlanWindow(main);
    ASSERT_TRUE(plan != NULL) << "the plan window";
    RECT pr, column, overlap;
    GetClientRect(plan, &pr);
    MapWindowPoints(plan, NULL, (POINT*)&pr, 2);
    EXPECT_EQ(pr.right - 2, lr.right) << "2 pixels left of the plan window's right edge";
    EXPECT_EQ(pr.bottom - 2, lr.bottom) << "2 pixels above the plan window's bottom";
    GetWindowRect(Menu(), &column);
    EXPECT_FALSE(IntersectRect(&overlap, &lr, &column)) << "the legend leaves the menu column free";

    // The heat map on the plan view: the class colours are there, no white point is left.
    std::vector<COLORREF> shown = PixelsShowing(DrawingPane(main), {kClass[0], kClass[1], kClass[2], kClass[4], kClass[5],
                                                                    kClass[6], kClass[7], kClass[8]}, 4);
    SaveArtefact("eval_heat_map");
    for (int c : {0, 1, 2, 4, 5, 6, 7, 8})
        EXPECT_GT(CountColour(shown, kClass[c], 4), 0) << "class " << c << " is drawn in its colour";

    // The heat map in the 3D view: the class colours are there too.
    ASSERT_TRUE(Toggle3DView(true)) << "the 3D view opens";
    std::vector<COLORREF> view3d = PixelsShowing(GLWindow(), {kClass[0], kClass[1], kClass[2]}, 6);
    SaveArtefact("eval_heat_map_3d");
    // The surface is opaque: the points above it (positive deviations, classes 0 to 2) are
    // seen in their class colours, those below it are hidden by it.
    for (int c : {0, 1, 2})
        EXPECT_GT(CountColour(view3d, kClass[c], 6), 0) << "the 3D view shows class " << c << " above the surface";
    ASSERT_TRUE(UsableBesideLegend());
    ASSERT_TRUE(Toggle3DView(false));
    ASSERT_TRUE(UsableBesideLegend());

    // 判例表示 removes the legend, and shows it again.
    EXPECT_TRUE(ToggleLegend(false)) << "the legend goes";
    EXPECT_FALSE(IsWindow(legend) && IsWindowVisible(legend));
    EXPECT_TRUE(ToggleLegend(true)) << "and comes back";
    HWND again = v.WaitBox("法線較差");
    EXPECT_TRUE(again != NULL) << "and comes back";
    if (again)
        EXPECT_TRUE(ChildWithText(again, "最大値：150 mm ") != NULL);

    Exit();
}

namespace {
// Offsets (mm) of the classes 0 to 8 for a standard value of 10 mm (class bounds at 100, 80, 50
// and 20 % of it): every point lies within 12 mm of the design.
const int kNearOffsets[9] = {12, 9, 6, 3, 0, -3, -6, -9, -12};

// The class of the point (i, j) of a 30 x 30 grid over the design, mixed over the ground: half
// the points on the design, 15 % below the standard, 5 % in each other class.
int NearClass(int i, int j)
{
    const int k = (i * 7 + j * 13) % 20;
    return k < 4 ? k : k < 14 ? 4 : k < 17 ? k - 9 : 8;
}

std::vector<std::array<double, 3>> NearCloud()
{
    std::vector<std::array<double, 3>> out;
    for (int i = 0; i < 30; ++i)
        for (int j = 0; j < 30; ++j)
            out.push_back({2000.25 + 0.36 * i, 1000.25 + 0.36 * j, 10.0 + kNearOffsets[NearClass(i, j)] / 1000.0});
    return out;
}

// The point counts of the report's class lines ("... 較差 ... : n 点( p ％ )"), in their order.
std::vector<long> ReportClassCounts(const std::string& text)
{
    std::vector<long> out;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        const size_t mark = line.find(" 点(");
        if (line.find("較差") == std::string::npos || mark == std::string::npos)
            continue;
        size_t digits = mark;
        while (digits > 0 && isdigit((unsigned char)line[digits - 1]))
            --digits;
        out.push_back(atol(line.substr(digits, mark - digits).c_str()));
    }
    return out;
}

// Pixels of the colour that stand alone or in a small group (a drawn point), not in a line; the
// box is widened over them.
int PointPixels(const std::vector<COLORREF>& pixels, int width, COLORREF colour, RECT* box)
{
    const int height = width > 0 ? (int)pixels.size() / width : 0;
    std::vector<char> on(pixels.size()), seen(pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i)
        on[i] = CountColour({pixels[i]}, colour, 6) == 1;
    int total = 0;
    for (size_t s = 0; s < pixels.size(); ++s) {
        if (!on[s] || seen[s])
            continue;
        std::vector<size_t> blob = {s}, stack = {s};
        seen[s] = 1;
        while (!stack.empty()) {
            const size_t p = stack.back();
            stack.pop_back();
            const int x = (int)(p % width), y = (int)(p / width);
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= width || ny >= height)
                        continue;
                    const size_t q = (size_t)ny * width + nx;
                    if (on[q] && !seen[q]) {
                        seen[q] = 1;
                        blob.push_back(q);
                        stack.push_back(q);
                    }
                }
        }
        if (blob.size() > 9)
            continue;
        total += (int)blob.size();
        for (size_t q : blob) {
            const LONG x = (LONG)(q % width), y = (LONG)(q / width);
            box->left = std::min(box->left, x);
            box->right = std::max(box->right, x + 1);
            box->top = std::min(box->top, y);
            box->bottom = std::max(box->bottom, y + 1);
        }
    }
    return total;
}
}  // namespace

TEST_F(Evaluation, TheThreeDimensionalHeatMapShowsThePointsOnTheDesignInTheReportsSharesAndReopensCentred)
{
    Import(NearCloud());
    RegisterFlatDesign();
    if (HasFatalFailure())
        return;

    HWND dialog = RunEvaluation("10", "-10");
    ASSERT_TRUE(dialog != NULL);
    HWND report = v.WaitBox("法線較差の算出結果", 60000);
    ASSERT_TRUE(report != NULL) << "the report shows";
    const std::string text = v.BoxText(report);
    // The classes counted here from the offsets.
    long want[9] = {};
    for (int i = 0; i < 30; ++i)
        for (int j = 0; j < 30; ++j)
            ++want[NearClass(i, j)];
    const std::vector<long> counts = ReportClassCounts(text);
    ASSERT_EQ(9u, counts.size()) << text;
    long total = 0;
    for (int c = 0; c < 9; ++c) {
        EXPECT_EQ(want[c], counts[c]) << "class " << c << " of the report\n" << text;
        total += counts[c];
    }
    ASSERT_EQ(900, total);
    v.Answer(report, IDOK);
    HWND keep = v.WaitBox("確認");
    ASSERT_TRUE(keep != NULL);
    v.Answer(keep, IDYES);
    ASSERT_TRUE(UsableBesideLegend(30000));

    // The 3D view opened again: centred on the data, each class seen in about the report's share.
    ASSERT_TRUE(Toggle3DView(true)) << "the 3D view opens";
    HWND gl = GLWindow();
    ASSERT_TRUE(gl != NULL);
    SetWindowPos(gl, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    RECT rc;
    GetClientRect(gl, &rc);
    const int width = rc.right, height = rc.bottom;
    std::vector<COLORREF> px;
    int seen[9] = {};
    int sum = 0;
    RECT box = {};
    // Drawn once the picture holds every class and stops changing.
    std::vector<COLORREF> previous;
    const bool drawn = WaitFor([&] {
        px = WindowPixels(gl);
        sum = 0;
        box = RECT{width, height, 0, 0};
        for (int c = 0; c < 9; ++c)
            sum += seen[c] = PointPixels(px, width, kClass[c], &box);
        const bool same = px == previous;
        previous = px;
        return same && std::all_of(seen, seen + 9, [](int n) { return n > 0; });
    }, 30000);
    SaveArtefact("eval_near_3d");
    EXPECT_TRUE(drawn) << "every class is seen in the 3D view";
    for (int c = 0; c < 9 && sum > 0; ++c)
        EXPECT_NEAR((double)counts[c] / total, (double)seen[c] / sum, 0.03)
            << "class " << c << ": " << seen[c] << " of " << sum << " point pixels, " << counts[c] << " of " << total
            << " points";
    // The points cover the design: their box lies whole in the middle of the window.
    EXPECT_GT(box.left, 2) << "the scene is not cut at the left";
    EXPECT_GT(box.top, 2) << "at the top";
    EXPECT_LT(box.right, width - 2) << "at the right";
    EXPECT_LT(box.bottom, height - 2) << "at the bottom";
    EXPECT_NEAR(width / 2.0, (box.left + box.right) / 2.0, width * 0.05) << "centred across";
    EXPECT_NEAR(height / 2.0, (box.top + box.bottom) / 2.0, height * 0.1) << "centred up and down";
    ASSERT_TRUE(UsableBesideLegend());
    ASSERT_TRUE(Toggle3DView(false));
    ASSERT_TRUE(UsableBesideLegend());
    Exit();
}

// The two steps of the evaluation each show their wait message while they run, read off the
// screen in the program's cell font: the extraction's, then the deviations'. A first run shows
// where the wait window lies (a window that comes on the main window and goes before the report);
// during a second run that place is watched picture by picture. The cloud is dense enough for
// each step to last a while.
// The program of this journey computes on one thread, as on a small machine: on many cores the
// steps of a million points end faster than a picture of the screen can be taken.
class EvaluationOnOneThread : public Evaluation {
protected:
    EvaluationOnOneThread() { SetEnvironmentVariableA("OMP_NUM_THREADS", "1"); }
    ~EvaluationOnOneThread() override { SetEnvironmentVariableA("OMP_NUM_THREADS", NULL); }
};

TEST_F(EvaluationOnOneThread, BothStepsShowTheirWaitMessageWhileTheyRun)
{
    const int side = 1000;
    std::vector<std::array<double, 3>> cloud;
    cloud.reserve((size_t)side * side);
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j)
            cloud.push_back({2000.25 + 10.5 * i / (side - 1), 1000.25 + 10.5 * j / (side - 1), 10.05});
    // In the order of a scan, not row by row: the points of a place lie far apart in the file.
    std::shuffle(cloud.begin(), cloud.end(), std::mt19937(7));
    Import(cloud);
    RegisterFlatDesign();
    if (HasFatalFailure())
        return;
    const char kReport[] = "法線較差の算出結果";

    // The first run: the client rectangles (on the screen) of the windows that come on the main
    // window while it runs.
    ASSERT_TRUE(CompareMenu() != NULL);
    std::set<HWND> before;
    EnumChildWindows(main, [](HWND c, LPARAM lp) -> BOOL {
        ((std::set<HWND>*)lp)->insert(c);
        return TRUE;
    }, (LPARAM)&before);
    ASSERT_TRUE(RunEvaluation("150", "-150") != NULL) << "the parameter dialog shows";
    struct Seen {
        std::set<HWND>* before;
        std::vector<std::pair<HWND, RECT>> fresh;
    };
    std::vector<std::pair<HWND, RECT>> came;
    HWND report = NULL;
    for (DWORD end = GetTickCount() + 120000; !report && (int)(GetTickCount() - end) < 0;) {
        Seen seen = {&before, {}};
        EnumChildWindows(main, [](HWND c, LPARAM lp) -> BOOL {
            Seen* s = (Seen*)lp;
            RECT r;
            if (!s->before->count(c) && IsWindowVisible(c) && GetClientRect(c, &r)) {
                MapWindowPoints(c, NULL, (POINT*)&r, 2);
                s->fresh.push_back({c, r});
            }
            return TRUE;
        }, (LPARAM)&seen);
        // A window is placed after it is made: the last place counts.
        for (const auto& f : seen.fresh) {
            auto known = std::find_if(came.begin(), came.end(), [&](const std::pair<HWND, RECT>& c) { return c.first == f.first; });
            if (known == came.end())
                came.push_back(f);
            else
                known->second = f.second;
        }
        report = v.WaitBox(kReport, 1);
    }
    ASSERT_TRUE(report != NULL) << "the report of the first run shows";
    std::vector<RECT> places;
    for (const auto& c : came)
        if (!IsWindow(c.first) && c.second.right > c.second.left && c.second.bottom > c.second.top &&
            std::none_of(places.begin(), places.end(), [&](const RECT& p) { return EqualRect(&p, &c.second); }))
            places.push_back(c.second);
    v.Answer(report, IDOK);
    HWND keep = v.WaitBox("確認");
    ASSERT_TRUE(keep != NULL);
    v.Answer(keep, IDNO);
    ASSERT_TRUE(UsableBesideLegend(60000));
    ASSERT_FALSE(places.empty()) << "a window came and went while the evaluation ran";

    // The second run, the places watched: every picture that differs from the one before.
    struct Picture {
        size_t place;
        std::vector<COLORREF> pixels;
    };
    std::vector<Picture> pictures;
    ASSERT_TRUE(CompareMenu() != NULL);
    ASSERT_TRUE(RunEvaluation("150", "-150") != NULL) << "the parameter dialog shows again";
    std::vector<std::vector<COLORREF>> last(places.size());
    report = NULL;
    for (DWORD end = GetTickCount() + 120000; !report && (int)(GetTickCount() - end) < 0;) {
        for (int k = 0; k < 50; ++k)
            for (size_t p = 0; p < places.size(); ++p) {
                std::vector<COLORREF> now = ScreenPixels(places[p]);
                if (now != last[p]) {
                    pictures.push_back({p, now});
                    last[p].swap(now);
                }
            }
        report = v.WaitBox(kReport, 1);
    }
    ASSERT_TRUE(report != NULL) << "the report of the second run shows";

    const std::string steps[2] = {"[ 処理対象点を抽出 ]", "[ 表示された面との法線較差計算 ]"};
    const std::string waiting = "ﾃﾞｰﾀ処理中です.... しばらくお待ちください。";
    int first[2] = {-1, -1};
    double best[2] = {0, 0}, waitingBest = 0;
    for (size_t k = 0; k < pictures.size(); ++k) {
        const RECT& r = places[pictures[k].place];
        const int w = r.right - r.left, h = r.bottom - r.top;
        for (int s = 0; s < 2; ++s) {
            const double a = TextAgreement(pictures[k].pixels, w, h, steps[s]);
            best[s] = std::max(best[s], a);
            if (a >= 0.8 && first[s] < 0)
                first[s] = (int)k;
        }
        waitingBest = std::max(waitingBest, TextAgreement(pictures[k].pixels, w, h, waiting));
    }
    if (first[0] < 0 || first[1] < 0)
        SaveScreen("..\\artefacts\\eval_wait_messages.bmp");
    EXPECT_GE(best[0], 0.8) << "the extraction's message is seen (" << pictures.size() << " pictures)";
    EXPECT_GE(best[1], 0.8) << "the deviations' message is seen (" << pictures.size() << " pictures)";
    EXPECT_GE(waitingBest, 0.8) << "under the step, the request to wait";
    if (first[0] >= 0 && first[1] >= 0)
        EXPECT_LT(first[0], first[1]) << "the extraction comes first";
    v.Answer(report, IDOK);
    keep = v.WaitBox("確認");
    ASSERT_TRUE(keep != NULL);
    v.Answer(keep, IDNO);
    ASSERT_TRUE(UsableBesideLegend(60000));
    Exit();
}

TEST_F(Evaluation, ADesignFileThatIsNotLandXmlRegistersNothing)
{
    Import();
    WriteText(File("model.stl"), "solid x\nendsolid x\n");
    ChooseSurface(File("model.stl"));
    // The reader's own message (if any), then the command's.
    HWND box = NULL;
    ASSERT_TRUE(WaitFor([&] {
        box = OpenBox();
        return box != NULL;
    }, 20000));
    for (int k = 0; k < 3 && box && WindowTitle(box) != "処理中止"; ++k) {
        v.Answer(box, IDOK);
        WaitFor([&] { return (box = OpenBox()) != NULL && WindowTitle(box) == "処理中止"; }, 5000);
    }
    ASSERT_TRUE(box != NULL);
    EXPECT_EQ("処理中止", WindowTitle(box));
    EXPECT_EQ("TIN情報がありませんでした", v.BoxText(box));
    v.Answer(box, IDOK);
    ASSERT_TRUE(UsableBesideLegend());
    // Still no design: the evaluation says so.
    HWND sub = CompareMenu();
    ASSERT_TRUE(sub != NULL);
    HWND refusal = ClickRowForBox(v, sub, kEvaluateRow, "処理中止");
    ASSERT_TRUE(refusal != NULL);
    EXPECT_EQ("計画モデルが登録されていません。", v.BoxText(refusal));
    v.Answer(refusal, IDOK);
    ASSERT_TRUE(UsableBesideLegend());
    Exit();
}
