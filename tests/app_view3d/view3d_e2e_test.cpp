// The 3D view in the real program: a saved state with a point cloud and a LandXML surface is
// restored through the menu, " 三次元描画" opens the window over both, its pixels show the lit
// surface, the cloud's colour and the background, and the same row closes it again.
#include <windows.h>
#include <gtest/gtest.h>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "data/landxml_register.h"
#include "data/registered_data.h"
#include "data/save_file.h"
#include "survey3d/kep_lib.h"
#include "journey_fixture.h"
#include "support/landxml_files.h"
#include "support/scratch_files.h"

namespace {
const char kRestoreChooser[] = "登録する保存ファイルの選択";

// A flat surface of 40 x 40 m at height 50, corner (northing 1000, easting 2000), 8 x 8 cells.
std::string LandXml()
{
    std::vector<std::array<double, 3>> points;
    for (int r = 0; r <= 8; ++r)
        for (int c = 0; c <= 8; ++c)
            points.push_back({1000.0 + 5 * r, 2000.0 + 5 * c, 50.0});
    std::vector<std::array<int, 3>> faces;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            const int a = 1 + c + r * 9;
            faces.push_back({a, a + 1, a + 10});
            faces.push_back({a, a + 10, a + 9});
        }
    return LandXmlSurface("ground", points, faces);
}

// The state a user saved before: the surface read from its file and a magenta cloud 3 m above it.
bool WriteSavedState(const std::string& xml, const std::string& rvd, unsigned* surfaceColour)
{
    WriteText(xml, LandXml());
    REGISTERED_DATA_CLASS d;
    if (LANDXML_ReadIntoData(&d, 0, xml.c_str()) <= 0) return false;
    DATA_AddPointLayer(&d, "cloud");
    POINT_LAYER_RECORD& L = d.pointLayers[0];
    for (int i = 0; i < 400; ++i) {
        // The surface's points are read as x = easting, y = northing.
        const double x = 2002.0 + (i % 20) * 1.8, y = 1002.0 + (i / 20) * 1.8;
        L.P_array.Add(DXYZ{x, y, 53.0});
        L.fileColours.Add(S_PATCH_NORMAL{255, 0, 255});
        L.elevationColours.Add(S_PATCH_NORMAL{255, 0, 255});
        L.intensityColours.Add(S_PATCH_NORMAL{255, 0, 255});
    }
    L.min_x = 2002;
    L.max_x = 2002 + 19 * 1.8;
    L.min_y = 1002;
    L.max_y = 1002 + 19 * 1.8;
    L.min_z = L.max_z = 53;
    d.extent[0] = L.min_x;
    d.extent[1] = L.max_x;
    d.extent[2] = L.min_y;
    d.extent[3] = L.max_y;
    d.extent[4] = d.extent[5] = 53;
    if (SAVE_WriteFile(&d, rvd.c_str()) != 0) return false;
    REGISTERED_DATA_CLASS back;
    if (SAVE_ReadFile(&back, rvd.c_str()) != 0) return false;
    *surfaceColour = back.tinEntries[0].style.surfaceColour;
    return back.TotalPointCount() == 400 && back.surfaceObjects[0].object &&
           back.surfaceObjects[0].object->KEP_GetTinCount() == 128;
}

class Viewer3d : public MenuJourney {
protected:
    Viewer3d() : MenuJourney(kRestoreRow, nullptr) {}
};
}  // namespace

TEST_F(Viewer3d, RestoredCloudAndSurfaceAreShownInTheThreeDimensionalViewAndTheRowClosesIt)
{
    const std::string rvd = v.folder + "\\DATA\\site.rvd";
    unsigned colour = 0;
    ASSERT_TRUE(WriteSavedState(v.folder + "\\ground.xml", rvd, &colour));
    // The surface's own colour (per-surface colours are on), lit from the light's elevation of
    // 60 degrees: ambient 0.2 + 0.2 and diffuse 0.6 x sin 60.
    const double k = 0.4 + 0.6 * 0.8660254037844386;
    const COLORREF surface = RGB(lround((colour & 255) * k), lround((colour >> 8 & 255) * k), lround((colour >> 16 & 255) * k));

    // ﾃﾞｰﾀの復元 with the saved file: the cloud and the surface are registered again.
    HWND chooser = ClickRowForDialog(v, Menu(), kRestoreRow, kRestoreChooser);
    ASSERT_TRUE(chooser != NULL) << "the restore asks for the file";
    ASSERT_TRUE(ChooseFile(v, kRestoreChooser, rvd));
    // The chooser goes and no message is left.
    const bool ended = WaitFor([&] { return !IsWindow(chooser) && v.AnyBox() == NULL; }, 30000) && CommandEnded(30000);
    if (!ended) {
        SaveArtefact("view3d_e2e_restore");
    }
    ASSERT_TRUE(ended)
        << "the restore ends: " << (v.AnyBox() ? WindowTitle(v.AnyBox()) + " " + v.BoxText(v.AnyBox()) : "");
    EXPECT_TRUE(GLWindow() == NULL) << "a closed view stays closed after a restore";

    // " 三次元描画": the window opens over the data.
    HWND view = NULL;
    for (int attempt = 0; attempt < 6 && !view; ++attempt) {
        ClickRow(Menu(), kView3DRow);
        WaitFor([&] { return (view = GLWindow()) != NULL || v.WaitBox("警告", 10) != NULL; }, 5000);
        HWND warning = v.WaitBox("警告", 10);
        ASSERT_TRUE(warning == NULL) << "nothing displayable after the restore: " << v.BoxText(warning);
    }
    ASSERT_TRUE(view != NULL) << "the 3D window opens";
    EXPECT_EQ("３次元描画", WindowTitle(view));
    SetWindowPos(view, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    std::vector<COLORREF> px;
    const COLORREF white = RGB(255, 255, 255), magenta = RGB(255, 0, 255);
    EXPECT_TRUE(WaitFor([&] {
        px = WindowPixels(view);
        return CountColour(px, surface, 6) > (int)px.size() / 10 && CountColour(px, magenta, 8) > 100;
    }, 15000)) << "the lit surface and the magenta points above it are drawn: " << CountColour(px, surface, 6) << " "
               << CountColour(px, magenta, 8);
    EXPECT_GT(CountColour(px, white, 0), (int)px.size() / 5) << "the white background round the data";
    // The button bar's buttons are there to be pressed: the screen point of each is the button.
    HWND bar = NULL;
    for (HWND w = FindWindowExA(NULL, NULL, NULL, NULL); w && !bar; w = FindWindowExA(NULL, w, NULL, NULL))
        if (GetWindow(w, GW_OWNER) == view && GetDlgItem(w, 2000)) bar = w;
    ASSERT_TRUE(bar != NULL) << "the button bar";
    // Kept in front of other test programs' windows, as the view itself is here.
    SetWindowPos(bar, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Until the bar is in front: each button (or, disabled, the bar) is found at its place.
    auto centre = [&](int i) {
        RECT r;
        GetWindowRect(GetDlgItem(bar, 2000 + i), &r);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    };
    WaitFor([&] {
        for (int i = 0; i < 4; ++i) {
            HWND b = GetDlgItem(bar, 2000 + i), top = WindowFromPoint(centre(i));
            if (!b || !(top == b || (!IsWindowEnabled(b) && top == bar)))
                return false;
        }
        return true;
    }, 10000);
    const char* captions[] = {"設定", "全体", "詳細", "印刷"};
    for (int i = 0; i < 4; ++i) {
        HWND b = GetDlgItem(bar, 2000 + i);
        ASSERT_TRUE(b != NULL);
        EXPECT_EQ(captions[i], WindowTitle(b));
        RECT r;
        GetWindowRect(b, &r);
        POINT c = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        // A disabled button ("詳細" once everything is drawn in full) is found as its bar.
        const HWND top = WindowFromPoint(c);
        EXPECT_TRUE(top == b || (!IsWindowEnabled(b) && top == bar)) << captions[i] << " is covered";
        RECT client;
        GetClientRect(view, &client);
        MapWindowPoints(view, NULL, (POINT*)&client, 2);
        EXPECT_TRUE(PtInRect(&client, c)) << captions[i] << " lies over the view";
    }
    SaveArtefact("view3d_e2e");

    // The same row closes it.
    ClickRow(Menu(), kView3DRow);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(view); }, 10000)) << "the second press closes the view";
    Exit();
}

