// The common part of the journeys through the real program: it is started in a scratch folder,
// its menu column is found, and a command counts as ended when no dialog is left and the menu
// rows look usable again. The steps many journeys take the same way (a point file through the
// import dialog, a surface through its role choice and chooser, the 3D view opened or closed,
// Esc) are here too.
#pragma once
#include <windows.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "data/imp_command.h"
#include "menu_rows.h"
#include "support/scratch_files.h"
#include "trace_window.h"
#include "viewer_process.h"

const char kImportCaption[] = "ランダムデータ入力条件設定";
const char kImportChooser[] = "入力点群ﾌｧｲﾙを選択して下さい";
const char kSurfaceRoleCaption[] = "処理対象モデル選択";
const char kModelChooser[] = "計画モデルの入力";

class MenuJourney : public ::testing::Test {
protected:
    // probeRow: a menu row whose pixels show whether the menu is locked; artefact: the name of
    // the screenshot kept when a dialog is left open (null: a dialog left open is not checked);
    // arguments: the program's command line.
    MenuJourney(int probeRow, const char* artefact, const char* arguments = "")
        : probeRow_(probeRow), artefact_(artefact), arguments_(arguments)
    {
    }

    ViewerProcess v;
    HWND main = NULL;
    std::string unlocked;  // the pixels of the probe row while the menu is usable

    void SetUp() override
    {
        ASSERT_TRUE(v.Start(arguments_));
        main = v.WaitMainWindow();
        ASSERT_TRUE(main != NULL) << "no main window";
        unlocked = RowPixels(Menu(), probeRow_);
    }
    void TearDown() override
    {
        if (!artefact_)
            return;
        if (HWND box = v.AnyBox()) {
            ADD_FAILURE() << "a dialog is left open: " << WindowTitle(box);
            SaveArtefact(artefact_);
        }
    }
    HWND Menu()
    {
        std::vector<HWND> menus = MenuWindows(main);
        return menus.empty() ? NULL : menus[0];
    }
    // No dialog is open and the probe row looks as it did while the menu was usable.
    bool MenuUsable() { return v.AnyBox() == NULL && Menu() && RowPixels(Menu(), probeRow_) == unlocked; }
    bool CommandEnded(unsigned timeoutMs = 30000)
    {
        return WaitFor([&] { return MenuUsable(); }, timeoutMs);
    }
    // The menu rows look greyed: a command runs.
    bool Locked() { return Menu() && RowPixels(Menu(), probeRow_) != unlocked; }
    // Presses a row of the menu that `menu()` gives until the command has greyed the menu (a tool
    // that waits for a pick shows nothing else); a press that reaches the program while it is
    // still busy is lost, as a person's would be. The menu is looked up again for every press: a
    // sub-menu is made anew when its row is pressed again or a command of it ends. False when
    // the menu never greys.
    template <class F>
    bool StartTool(F menu, int row, int attempts = 4)
    {
        for (int attempt = 0; attempt < attempts; ++attempt) {
            if (!Locked())
                if (HWND m = menu())
                    ClickRow(m, row);
            if (WaitFor([&] { return Locked(); }, 5000))
                return true;
        }
        return false;
    }
    // The same on a menu window that stays (the main menu, or a sub-menu no command has ended in).
    bool StartTool(HWND menu, int row, int attempts = 4)
    {
        return StartTool([menu] { return menu; }, row, attempts);
    }
    // What the kit's steps wait for once a command is over; a journey whose program keeps a
    // window open beside the menu (a legend, the 3D view) says what counts instead.
    virtual bool Settled() { return CommandEnded(); }
    // A file in the program's scratch folder.
    std::string File(const char* name) { return v.folder + "\\" + name; }
    // 終了 (the last row), answered with Yes: the program ends with 0.
    void Exit()
    {
        HWND box = ClickRowForBox(v, Menu(), kExitRow, "終了確認");
        ASSERT_TRUE(box != NULL) << "the exit row asks first";
        v.Answer(box, IDYES);
        EXPECT_EQ(0, v.WaitExit());
    }
    // Waits until the program waits for input with nothing queued (input posted before its wait
    // begins is thrown away by the wait) and the drawing has come to rest.
    virtual void WaitIdle() { v.WaitQuiet(DrawingPane(main)); }
    // Esc on the main window once the program waits for input.
    void Esc()
    {
        WaitIdle();
        PostMessageA(main, WM_KEYDOWN, VK_ESCAPE, 0);
        PostMessageA(main, WM_CHAR, 27, 0);
        PostMessageA(main, WM_KEYUP, VK_ESCAPE, 0);
    }

    // A point file through 点群 登録: the import dialog, its file chooser, the lines to skip
    // when given, 入力実行; the command then ends.
    void ImportPoints(const std::string& path, const char* skip = nullptr)
    {
        HWND dialog = ClickRowForDialog(v, Menu(), kImportRow, kImportCaption);
        ASSERT_TRUE(dialog != NULL) << "the import dialog shows";
        PressButton(dialog, IMP_ID_SELECT);
        ASSERT_TRUE(ChooseFile(v, kImportChooser, path)) << "the file chooser";
        ASSERT_TRUE(WaitFor([&] { return ControlText(dialog, IMP_ID_FILE) == path; }));
        if (skip)
            TypeText(dialog, IMP_ID_SKIP, skip);
        PressButton(dialog, IMP_ID_RUN);
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }, 30000)) << "入力実行 ends the dialog";
        ASSERT_TRUE(Settled()) << "the import ends";
    }
    // 面データ 登録: the role choice answered with 計画 (or 現況), then the file chooser; the
    // program then reads the surface.
    void ChooseSurface(const std::string& path, bool design = true)
    {
        HWND role = ClickRowForDialog(v, Menu(), kSurfaceRegisterRow, kSurfaceRoleCaption);
        ASSERT_TRUE(role != NULL) << "the role choice shows";
        HWND button = ChildWithText(role, design ? " 計画 " : " 現況 ");
        ASSERT_TRUE(button != NULL);
        PressButton(role, GetDlgCtrlID(button));
        ASSERT_TRUE(ChooseFile(v, kModelChooser, path)) << "the design file chooser";
    }
    // The submenu a row of the main menu has opened (the column left of it), once it has been
    // drawn; null when none opens.
    HWND WaitSubmenu(unsigned timeoutMs = 15000)
    {
        HWND sub = NULL;
        WaitFor([&] {
            std::vector<HWND> m = MenuWindows(main);
            return m.size() >= 2 && (sub = m[1]) != NULL;
        }, timeoutMs);
        // Pressed once it has been drawn.
        if (sub)
            SteadyPixels(sub, 5000, 200);
        return sub;
    }
    // The plan view of a program started with /DEBUG: its trace window put into the corner, its
    // button bar and its plan window.
    void FindPlanView(HWND* trace, HWND* bar)
    {
        *trace = PlaceTraceWindow(v);
        ASSERT_TRUE(*trace != NULL) << "the trace window of /DEBUG";
        *bar = ButtonBar(main);
        ASSERT_TRUE(*bar != NULL) << "the button bar";
        ASSERT_TRUE(WaitFor([&] { return PlanWindow(main) != NULL; })) << "the plan view";
    }
    // Presses the row until some dialog of the program shows (the folder chooser's caption is
    // the shell's own); that dialog or null.
    HWND ClickRowForAnyDialog(int row)
    {
        for (int attempt = 0; attempt < 6; ++attempt) {
            ClickRow(Menu(), row);
            if (WaitFor([&] { return v.AnyBox() != NULL; }, 3000))
                return v.AnyBox();
        }
        return NULL;
    }
    // A witness information folder in the program's scratch folder: its two sub-folders 点群 and
    // 資料, and the point file 点群\witness.txt with the text.
    std::string MakeWitnessFolder(const std::string& name, const std::string& points)
    {
        const std::string folder = v.folder + "\\" + name;
        CreateDirectoryA(folder.c_str(), NULL);
        CreateDirectoryA((folder + "\\点群").c_str(), NULL);
        CreateDirectoryA((folder + "\\資料").c_str(), NULL);
        WriteText(folder + "\\点群\\witness.txt", points);
        return folder;
    }
    // The program's 3D view window while it is visible, else null.
    HWND GLWindow()
    {
        HWND w = NULL;
        while ((w = FindWindowExA(NULL, w, "TB_OPENGL", NULL)) != NULL) {
            DWORD pid = 0;
            GetWindowThreadProcessId(w, &pid);
            if (pid == v.Pid() && IsWindowVisible(w))
                return w;
        }
        return NULL;
    }
    // Presses 三次元描画 until the 3D view is open or closed as wanted.
    bool Toggle3DView(bool wantOpen)
    {
        for (int attempt = 0; attempt < 4; ++attempt) {
            if (WaitFor([&] { return (GLWindow() != NULL) == wantOpen; }, attempt ? 5000 : 10000))
                return true;
            if (!Settled())
                return false;
            ClickRow(Menu(), kView3DRow);
        }
        return WaitFor([&] { return (GLWindow() != NULL) == wantOpen; }, 10000);
    }

private:
    int probeRow_;
    const char* artefact_;
    const char* arguments_;
};
