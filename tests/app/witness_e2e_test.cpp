// Witness points in the real program, as a user registers, hides and deletes them: the menu rows
// of " [ 立会点 ]", the folder and file choosers answered with a path, the display-condition and
// deletion dialogs, and the marks on the plan view's pixels.
#include <windows.h>
#include <shlobj.h>
#include <commctrl.h>
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "data/imp_command.h"
#include "journey_fixture.h"

namespace {

// Rows of the main menu, counted from 0.
const int kImportRow = 1, kRegisterRow = 19, kDeleteRow = 20, kConditionsRow = 22, kExitRow = 38;
// A witness mark is a disc in the layer's colour (a new layer's is red) laid at half opacity
// over the white plan view.
const COLORREF kMarkColour = RGB(255, 128, 128);

void Write(const std::string& path, const std::string& bytes)
{
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_TRUE(f != nullptr) << path;
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

// A LAS 1.2 file of point format 0 (no colour), scale 0.01: a grid of n x n points every `step`
// metres from the origin, at height 10.
std::string GridLas(int n, double step)
{
    const int header = 227, record = 20;
    const int count = n * n;
    std::string s(header + record * count, '\0');
    auto put = [&](size_t at, const void* v, size_t size) { memcpy(&s[at], v, size); };
    memcpy(&s[0], "LASF", 4);
    s[24] = 1;
    s[25] = 2;
    unsigned short headerSize = header, recordLength = record;
    unsigned int offset = header, points = (unsigned)count;
    put(94, &headerSize, 2);
    put(96, &offset, 4);
    s[104] = 0;
    put(105, &recordLength, 2);
    put(107, &points, 4);
    const double scale = 0.01, zero = 0, top = step * (n - 1), z = 10;
    for (int k = 0; k < 3; ++k) {
        put(131 + 8 * k, &scale, 8);
        put(155 + 8 * k, &zero, 8);
    }
    put(179, &top, 8);   // max x
    put(187, &zero, 8);  // min x
    put(195, &top, 8);
    put(203, &zero, 8);
    put(211, &z, 8);
    put(219, &z, 8);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            size_t at = header + record * (size_t)(i * n + j);
            int xyz[3] = {(int)lround(step * i / scale), (int)lround(step * j / scale), (int)lround(z / scale)};
            put(at, xyz, 12);
        }
    return s;
}

// Answers the shell's folder chooser: the path is written into the program's memory and the
// chooser is told to select it, as a click in its tree would, then OK is pressed.
bool ChooseFolder(ViewerProcess& v, HWND chooser, const std::string& path)
{
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, v.Pid());
    if (!process)
        return false;
    void* remote = VirtualAllocEx(process, NULL, path.size() + 1, MEM_COMMIT, PAGE_READWRITE);
    bool ok = remote && WriteProcessMemory(process, remote, path.c_str(), path.size() + 1, NULL);
    if (ok) {
        HWND tree = FindWindowExA(chooser, NULL, "SysTreeView32", NULL);
        WaitFor([&] { return tree && SendMessageA(tree, TVM_GETCOUNT, 0, 0) > 0; }, 10000);
        SendMessageA(chooser, BFFM_SETSELECTIONA, TRUE, (LPARAM)remote);
        PostMessageA(chooser, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)GetDlgItem(chooser, IDOK));
        ok = WaitFor([&] { return !IsWindow(chooser) || !IsWindowVisible(chooser); });
    }
    CloseHandle(process);
    return ok;
}

class WitnessJourney : public MenuJourney {
protected:
    WitnessJourney() : MenuJourney(kRegisterRow, "witness_left_open") {}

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
    // Waits until two readings a moment apart agree (the redraw has reached the screen).
    int MarkPixels()
    {
        int last = -1, now = -2;
        for (int i = 0; i < 20 && now != last; ++i) {
            Sleep(250);
            last = now;
            now = CountColour(WindowPixels(DrawingPane(main)), kMarkColour, 40);
        }
        return now;
    }
};

}  // namespace

TEST_F(WitnessJourney, RegisterHideAndDeleteAGroupFromTheMenu)
{
    // An information folder with its two sub-folders; the points lie inside the plan view's
    // extent without data (0..100 both ways): "name, X (north), Y (east), Z".
    const std::string folder = v.folder + "\\立会点情報表";
    CreateDirectoryA(folder.c_str(), NULL);
    CreateDirectoryA((folder + "\\点群").c_str(), NULL);
    CreateDirectoryA((folder + "\\資料").c_str(), NULL);
    std::string points;
    for (int i = 0; i < 9; ++i)
        points += "W" + std::to_string(i) + "," + std::to_string(20 + 7 * i) + "," + std::to_string(30 + 5 * i) + ",10\n";
    Write(folder + "\\点群\\witness.txt", points);
    // Witness points are drawn with the point clouds: a cloud over the same ground first.
    Write(v.folder + "\\ground.las", GridLas(11, 10.0));
    HWND import = ClickRowForDialog(v, Menu(), kImportRow, "ランダムデータ入力条件設定");
    ASSERT_TRUE(import != NULL);
    PressButton(import, IMP_ID_SELECT);
    ASSERT_TRUE(ChooseFile(v, "入力点群ﾌｧｲﾙを選択して下さい", v.folder + "\\ground.las"));
    ASSERT_TRUE(WaitFor([&] { return ControlText(import, IMP_ID_FILE) == v.folder + "\\ground.las"; }));
    PressButton(import, IMP_ID_RUN);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(import); }, 30000));
    ASSERT_TRUE(CommandEnded()) << "the import ends";
    ASSERT_EQ(0, MarkPixels()) << "nothing red before the registration";

    // 登録: the folder chooser, then the file chooser in 点群. Wine's chooser now and then
    // answers with its root instead of the folder selected in it (the program then says the
    // sub-folder is missing, and nothing is registered): that try is answered and repeated.
    bool registered = false;
    for (int attempt = 0; attempt < 4 && !registered; ++attempt) {
        HWND chooser = ClickRowForAnyDialog(kRegisterRow);
        ASSERT_TRUE(chooser != NULL) << "the folder chooser shows";
        ASSERT_TRUE(ChildWithText(chooser, "立会点情報フォルダー選択") != NULL) << WindowTitle(chooser);
        ASSERT_TRUE(ChooseFolder(v, chooser, folder));
        if (HWND missing = v.WaitBox("エラー", 2000)) {
            EXPECT_NE(std::string::npos, v.BoxText(missing).find("規定フォルダー[ 点群 ]"));
            v.Answer(missing, IDOK);
            ASSERT_TRUE(CommandEnded()) << "a refused folder ends the command";
            continue;
        }
        ASSERT_TRUE(ChooseFile(v, "入力点群ﾌｧｲﾙを選択して下さい", folder + "\\点群\\witness.txt"));
        registered = true;
    }
    ASSERT_TRUE(registered);
    ASSERT_TRUE(CommandEnded()) << "the registration ends";
    const int marks = MarkPixels();
    EXPECT_GT(marks, 9 * 4) << "the nine marks are drawn in the layer's red";

    // 表示条件: the common 表示 switched off hides every mark.
    HWND conditions = ClickRowForDialog(v, Menu(), kConditionsRow, "立会点の表示条件設定");
    ASSERT_TRUE(conditions != NULL);
    ASSERT_TRUE(ChildWithText(conditions, "立会点情報表") != NULL) << "the layer's row shows its name";
    HWND shown = ChildWithText(conditions, " 表示");
    ASSERT_TRUE(shown != NULL);
    ASSERT_EQ(BST_CHECKED, SendMessageA(shown, BM_GETCHECK, 0, 0));
    SendMessageA(shown, BM_CLICK, 0, 0);
    HWND update = ChildWithText(conditions, " 更 新 ");
    ASSERT_TRUE(update != NULL);
    PressButton(conditions, GetDlgCtrlID(update));
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(conditions); }));
    ASSERT_TRUE(CommandEnded());
    EXPECT_EQ(0, MarkPixels()) << "hidden marks are not drawn";

    // And on again: the marks come back.
    conditions = ClickRowForDialog(v, Menu(), kConditionsRow, "立会点の表示条件設定");
    ASSERT_TRUE(conditions != NULL);
    SendMessageA(ChildWithText(conditions, " 表示"), BM_CLICK, 0, 0);
    PressButton(conditions, GetDlgCtrlID(ChildWithText(conditions, " 更 新 ")));
    ASSERT_TRUE(CommandEnded());
    EXPECT_GT(MarkPixels(), 9 * 4) << "the marks are drawn again";

    // 削除: all layers, confirmed.
    HWND deletion = ClickRowForDialog(v, Menu(), kDeleteRow, "＜ 削除する計画Dataレイヤを選択 ＞");
    ASSERT_TRUE(deletion != NULL);
    HWND all = ChildWithText(deletion, "全レイヤを削除");
    ASSERT_TRUE(all != NULL);
    PressButton(deletion, GetDlgCtrlID(all));
    HWND confirm = v.WaitBox("確認");
    ASSERT_TRUE(confirm != NULL);
    EXPECT_EQ("全ての計画レイヤを削除します", v.BoxText(confirm));
    v.Answer(confirm, IDYES);
    ASSERT_TRUE(CommandEnded());
    EXPECT_EQ(0, MarkPixels()) << "the deleted group is gone from the plan view";

    // With no group left, 削除 says so and the program stays usable.
    HWND none = ClickRowForBox(v, Menu(), kDeleteRow, "処理不能");
    ASSERT_TRUE(none != NULL);
    EXPECT_EQ("立会点グループは登録されていません", v.BoxText(none));
    v.Answer(none, IDOK);
    ASSERT_TRUE(CommandEnded());

    HWND exitBox = ClickRowForBox(v, Menu(), kExitRow, "終了確認");
    ASSERT_TRUE(exitBox != NULL);
    v.Answer(exitBox, IDYES);
    EXPECT_EQ(0, v.WaitExit());
}
