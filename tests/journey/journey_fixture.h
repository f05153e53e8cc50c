// The common part of the journeys through the real program: it is started in a scratch folder,
// its menu column is found, and a command counts as ended when no dialog is left and the menu
// rows look usable again.
#pragma once
#include <windows.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "viewer_process.h"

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
            CreateDirectoryA("..\\artefacts", NULL);
            SaveScreen(std::string("..\\artefacts\\") + artefact_ + ".bmp");
        }
    }
    HWND Menu()
    {
        std::vector<HWND> menus = MenuWindows(main);
        return menus.empty() ? NULL : menus[0];
    }
    bool CommandEnded(unsigned timeoutMs = 30000)
    {
        return WaitFor([&] { return v.AnyBox() == NULL && Menu() && RowPixels(Menu(), probeRow_) == unlocked; },
                       timeoutMs);
    }
    // The menu rows look greyed: a command runs.
    bool Locked() { return Menu() && RowPixels(Menu(), probeRow_) != unlocked; }
    // Presses a row until the command has greyed the menu (a tool that waits for a pick shows
    // nothing else); a press that reaches the program while it is still busy is lost, as a
    // person's would be. False when the menu never greys.
    bool StartTool(HWND menu, int row, int attempts = 4)
    {
        for (int attempt = 0; attempt < attempts; ++attempt) {
            if (!Locked())
                ClickRow(menu, row);
            if (WaitFor([&] { return Locked(); }, 4000))
                return true;
        }
        return false;
    }
    // A file in the program's scratch folder.
    std::string File(const char* name) { return v.folder + "\\" + name; }
    // 終了 (the last row), answered with Yes: the program ends with 0.
    void Exit()
    {
        HWND box = ClickRowForBox(v, Menu(), kExitMenuRow, "終了確認");
        ASSERT_TRUE(box != NULL) << "the exit row asks first";
        v.Answer(box, IDYES);
        EXPECT_EQ(0, v.WaitExit());
    }
    static const int kExitMenuRow = 38;

private:
    int probeRow_;
    const char* artefact_;
    const char* arguments_;
};
