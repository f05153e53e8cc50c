// A save onto a full disk, done as a user does it: a point cloud is imported and saved, then
// saved again over that save on a disk that has no room left. The program asks once to free
// space; after ｷｬﾝｾﾙ it says the save could not be written, and the previous save file and
// everything loaded stay as they were. The full disk comes from the program's own seam (a person
// cannot fill a disk on purpose): the program is started with the full folder in
// KOVA_FULL_DISK_FOLDER.
#include <windows.h>
#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include <vector>
#include "journey_fixture.h"
#include "support/scratch_files.h"
#include "viewer_process.h"

namespace {
const char kSaveChooser[] = "出力ファイル選択";

// A visible dialog of the process other than the given one that has a Yes button (the chooser's
// question whether to replace an existing file); null when none.
HWND ReplaceQuestion(ViewerProcess& v, HWND chooser)
{
    struct Find {
        DWORD pid;
        HWND chooser, found;
    } f = {v.Pid(), chooser, NULL};
    EnumWindows(
        [](HWND w, LPARAM lp) -> BOOL {
            Find* f = (Find*)lp;
            DWORD pid = 0;
            GetWindowThreadProcessId(w, &pid);
            char cls[64] = "";
            GetClassNameA(w, cls, sizeof cls);
            if (pid == f->pid && w != f->chooser && IsWindowVisible(w) && strcmp(cls, "#32770") == 0 &&
                GetDlgItem(w, IDYES)) {
                f->found = w;
                return FALSE;
            }
            return TRUE;
        },
        (LPARAM)&f);
    return f.found;
}

class FullDiskJourney : public MenuJourney {
protected:
    FullDiskJourney() : MenuJourney(kImportRow, "full_disk_left_open") {}

    void SetUp() override
    {
        full = v.folder + "\\full";
        CreateDirectoryA(full.c_str(), NULL);
        SetEnvironmentVariableA("KOVA_FULL_DISK_FOLDER", full.c_str());
        MenuJourney::SetUp();
        // The program has taken the variable with it; no later program of the tests sees it.
        SetEnvironmentVariableA("KOVA_FULL_DISK_FOLDER", NULL);
    }

    // ﾃﾞｰﾀの保存 up to the chosen file: the chooser is answered with the path, and the question
    // whether to replace an existing file with Yes.
    void StartSave(const std::string& path, bool replacing)
    {
        HWND chooser = ClickRowForDialog(v, Menu(), kSaveRow, kSaveChooser);
        ASSERT_TRUE(chooser != NULL) << "the save command asks for the file";
        if (!replacing) {
            ASSERT_TRUE(ChooseFile(v, kSaveChooser, path));
            return;
        }
        HWND name = NULL;
        for (int id : {0x480 /* edt1 */, 0x47C /* cmb13 */})
            if ((name = GetDlgItem(chooser, id)) != NULL && IsWindowVisible(name))
                break;
        ASSERT_TRUE(name != NULL) << "the file name box of the chooser";
        SendMessageA(name, WM_SETTEXT, 0, (LPARAM)path.c_str());
        PostMessageA(chooser, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)GetDlgItem(chooser, IDOK));
        HWND question = NULL;
        ASSERT_TRUE(WaitFor([&] { return (question = ReplaceQuestion(v, chooser)) != NULL; }))
            << "the chooser asks before it replaces the file";
        v.Answer(question, IDYES);
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(chooser) || !IsWindowVisible(chooser); }));
    }

    std::string full;
};

std::string Bytes(const std::string& path)
{
    std::vector<unsigned char> b = ReadAll(path);
    return std::string(b.begin(), b.end());
}

TEST_F(FullDiskJourney, SaveAsksOnceThenStopsAndKeepsThePreviousFileAndTheData)
{
    std::string text;
    for (int i = 0; i < 21; ++i)
        for (int j = 0; j < 21; ++j) {
            char line[80];
            snprintf(line, sizeof line, "%.3f,%.3f,%.3f\r\n", 1000 + 5.0 * i, 2000 + 5.0 * j, 10.0 + (i + j) % 5);
            text += line;
        }
    WriteText(File("site.txt"), text);
    ImportPoints(File("site.txt"));

    // The save on a disk with room; a copy of it is the previous save on the full disk.
    const std::string good = File("state.rvd"), previous = full + "\\state.rvd";
    StartSave(good, false);
    ASSERT_TRUE(CommandEnded());
    const std::string saved = Bytes(good);
    ASSERT_GT(saved.size(), 21u * 21 * 24) << "the save holds the points";
    ASSERT_TRUE(CopyFileA(good.c_str(), previous.c_str(), FALSE));

    StartSave(previous, true);
    HWND box = v.WaitBox("ディスク空きエラー");
    ASSERT_TRUE(box != NULL) << "the full disk is reported";
    EXPECT_NE(std::string::npos, v.BoxText(box).find("state.rvd.tmp")) << v.BoxText(box);
    v.Answer(box, IDCANCEL);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(box); }));
    // The next box is the end of the save, not the same question again.
    HWND next = NULL;
    ASSERT_TRUE(WaitFor([&] { return (next = v.AnyBox()) != NULL; }, 30000)) << "the save says how it ended";
    EXPECT_EQ("保存できません", WindowTitle(next));
    const std::string said = v.BoxText(next);
    EXPECT_NE(std::string::npos, said.find("書き込めませんでした")) << said;
    EXPECT_NE(std::string::npos, said.find("前回の保存ファイルはそのまま残っています")) << said;
    v.Answer(next, IDOK);
    ASSERT_TRUE(CommandEnded()) << "no further box: the command has ended";

    EXPECT_EQ(saved, Bytes(previous)) << "the previous save file is kept byte for byte";
    EXPECT_FALSE(PathExists(previous + ".tmp")) << "the unfinished file is gone";
    // Everything loaded is still there: it saves to the same bytes again.
    const std::string again = File("again.rvd");
    StartSave(again, false);
    ASSERT_TRUE(CommandEnded());
    EXPECT_EQ(saved, Bytes(again));
    Exit();
}
}  // namespace
