// Control data through the menu of the real program: a TSFormControlData file chosen in the
// file chooser is drawn on the plan view (centre line with its straights, arcs and clothoids,
// and the section lines); the datum and zone dialog rewrites sokuchi.dat; the deletion dialog
// removes the group from the view.
#include <windows.h>
#include <gtest/gtest.h>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "construct_align/control_file.h"
#include "ui/dlg_base.h"
#include "journey_fixture.h"
#include "support/scratch_files.h"

namespace {
const char kDatumCaption[] = "＜\t測地系と座標系を選択し、変更 ＞";
const char kDeleteCaption[] = "＜ 削除する計画Dataレイヤを選択 ＞";
// Colours of the plan style: straights, arcs, clothoids; the section lines are red.
const COLORREF kStraight = RGB(0xc8, 0x8c, 0x0a), kArc = RGB(0xfa, 0x1e, 0xc8), kClothoid = RGB(0x14, 0xdc, 0xdc),
               kRed = RGB(0xff, 0, 0);

class AlignJourney : public MenuJourney {
protected:
    AlignJourney() : MenuJourney(kImportRow, "align_left_open") {}

    // The plan view once its drawing has come to rest.
    std::vector<COLORREF> Picture() { return SteadyPixels(DrawingPane(main)); }
    // The plan view once it shows what the predicate looks for and has come to rest (the last
    // picture after 30 s).
    template <class F>
    std::vector<COLORREF> PictureWhen(F shows)
    {
        WaitFor([&] { return shows(WindowPixels(DrawingPane(main))); }, 30000);
        return Picture();
    }
    // 管理断面 登録 with the file; the command's end.
    bool Register(const std::string& file)
    {
        HWND chooser = ClickRowForDialog(v, Menu(), kControlRegisterRow, kModelChooser);
        return chooser != NULL && ChooseFile(v, kModelChooser, file);
    }
};

}  // namespace

TEST_F(AlignJourney, ControlDataIsDrawnTheDatumIsChosenAndTheGroupDeleted)
{
    const std::string file = v.folder + "\\site.xml";
    {
        std::ofstream f(file, std::ios::binary);
        f << ctrl::ControlDocument("JGD2011", "9");
    }
    std::vector<COLORREF> before = Picture();
    EXPECT_EQ(0, CountColour(before, kArc, 8));
    EXPECT_EQ(0, CountColour(before, kClothoid, 8));

    // A file whose zone is impossible is refused with a message, and nothing is drawn.
    const std::string bad = v.folder + "\\bad.xml";
    {
        std::ofstream f(bad, std::ios::binary);
        f << ctrl::ControlDocument("JGD2011", "25");
    }
    ASSERT_TRUE(Register(bad));
    HWND refused = v.WaitBox("処理不能");
    ASSERT_TRUE(refused != NULL) << "the refusal is said";
    EXPECT_NE(std::string::npos, v.BoxText(refused).find("25"));
    v.Answer(refused, IDOK);
    ASSERT_TRUE(CommandEnded());
    EXPECT_EQ(0, CountColour(Picture(), kArc, 8));

    // 管理断面 登録: the file chooser, then the drawing.
    ASSERT_TRUE(Register(file)) << "the file chooser opens and takes the file";
    ASSERT_TRUE(CommandEnded()) << "the input ends and the menu is usable again";
    std::vector<COLORREF> shown = PictureWhen([](const std::vector<COLORREF>& p) {
        return CountColour(p, kStraight, 8) >= 100 && CountColour(p, kArc, 8) >= 30 &&
               CountColour(p, kClothoid, 8) >= 3 && CountColour(p, kRed, 8) >= 5;
    });
    SaveArtefact("align_registered");
    EXPECT_GE(CountColour(shown, kStraight, 8), 100) << "the straights of the centre line";
    EXPECT_GE(CountColour(shown, kArc, 8), 30) << "the circular arcs";
    EXPECT_GE(CountColour(shown, kClothoid, 8), 3) << "the clothoids";
    EXPECT_GE(CountColour(shown, kRed, 8), 5) << "the section lines";
    const std::string datumFile = v.folder + "\\DATA\\sokuchi.dat";
    EXPECT_EQ(0u, ReadText(datumFile).rfind("2\t", 0)) << "the file's datum (JGD2011) is written";
    EXPECT_NE(std::string::npos, ReadText(datumFile).find("\n9\t")) << "and its zone";
    // The main window's title names the datum and zone in force.
    const auto titleShows = [&](const char* label) {
        return WaitFor([&] { return WindowTitle(main).find(label) != std::string::npos; }, 5000);
    };
    EXPECT_TRUE(titleShows("  [ JGD2011 9 系 ]")) << WindowTitle(main);

    // A second file whose clothoid has a lone minus for its parameter is refused with the value
    // and its line; the group that was drawn stays drawn, and no second group is added.
    const std::string damaged = v.folder + "\\damaged.xml";
    {
        std::string text = ctrl::ControlDocument("JGD2011", "9");
        const std::string a = "A=\"80\"";
        ASSERT_NE(std::string::npos, text.find(a));
        text.replace(text.find(a), a.size(), "A=\"-\"");
        std::ofstream f(damaged, std::ios::binary);
        f << text;
    }
    ASSERT_TRUE(Register(damaged));
    HWND number = v.WaitBox("処理不能");
    ASSERT_TRUE(number != NULL) << "the refusal is said";
    EXPECT_EQ(0u, v.BoxText(number).rfind("XMLの数値が正しくありません。\n[ A=\"-\" ]\n\n行：", 0)) << v.BoxText(number);
    v.Answer(number, IDOK);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(number); }));
    // The input then says that the file gave no control data.
    HWND notControl = v.WaitBox("処理不能");
    ASSERT_TRUE(notControl != NULL);
    EXPECT_EQ("管理データではありません\nTSFormControlData を選択して下さい", v.BoxText(notControl));
    v.Answer(notControl, IDOK);
    ASSERT_TRUE(CommandEnded());
    std::vector<COLORREF> still = Picture();
    EXPECT_GE(CountColour(still, kArc, 8), CountColour(shown, kArc, 8) * 9 / 10) << "the arcs stay drawn";
    EXPECT_GE(CountColour(still, kClothoid, 8), 3) << "and the clothoids";
    EXPECT_EQ(0u, ReadText(datumFile).rfind("2\t", 0)) << "the datum file as it was";

    // 測地系変更: WGS84, zone 12, 実行.
    HWND dialog = ClickRowForDialog(v, Menu(), kDatumRow, kDatumCaption);
    ASSERT_TRUE(dialog != NULL) << "the datum dialog opens";
    EXPECT_TRUE(WaitFor([&] { return v.HasFocus(dialog); }, 5000)) << "in front with the focus";
    const int datumCombo = DLG_PackId(0, 0), zoneCombo = DLG_PackId(0, 1);
    EXPECT_EQ(2, (int)SendMessageA(GetDlgItem(dialog, datumCombo), CB_GETCURSEL, 0, 0)) << "preset to the current datum";
    EXPECT_EQ(8, (int)SendMessageA(GetDlgItem(dialog, zoneCombo), CB_GETCURSEL, 0, 0)) << "preset to the current zone";
    EXPECT_EQ(19, (int)SendMessageA(GetDlgItem(dialog, zoneCombo), CB_GETCOUNT, 0, 0));
    PickEntry(dialog, datumCombo, 3);
    PickEntry(dialog, zoneCombo, 11);
    PressButton(dialog, DLG_PackId(1, 0));
    ASSERT_TRUE(CommandEnded());
    EXPECT_EQ(0u, ReadText(datumFile).rfind("3\t", 0)) << ReadText(datumFile);
    EXPECT_NE(std::string::npos, ReadText(datumFile).find("\n12\t"));
    EXPECT_TRUE(titleShows("  [ WGS84 12 系 ]")) << WindowTitle(main);
    // 中止 leaves the pair.
    dialog = ClickRowForDialog(v, Menu(), kDatumRow, kDatumCaption);
    ASSERT_TRUE(dialog != NULL);
    PickEntry(dialog, datumCombo, 0);
    PressButton(dialog, DLG_PackId(1, 1));
    ASSERT_TRUE(CommandEnded());
    EXPECT_EQ(0u, ReadText(datumFile).rfind("3\t", 0));
    EXPECT_TRUE(titleShows("  [ WGS84 12 系 ]")) << WindowTitle(main);

    // 管理断面 削除: the chosen group, after the confirmation.
    dialog = ClickRowForDialog(v, Menu(), kControlDeleteRow, kDeleteCaption);
    ASSERT_TRUE(dialog != NULL) << "the deletion dialog opens";
    EXPECT_EQ(1, (int)SendMessageA(GetDlgItem(dialog, DLG_PackId(0, 0)), CB_GETCOUNT, 0, 0));
    PressButton(dialog, DLG_PackId(1, 0));
    HWND confirm = v.WaitBox("確認");
    ASSERT_TRUE(confirm != NULL) << "the deletion asks first";
    EXPECT_EQ("選択された計画レイヤを削除します", v.BoxText(confirm));
    v.Answer(confirm, IDYES);
    ASSERT_TRUE(CommandEnded());
    std::vector<COLORREF> after = PictureWhen([](const std::vector<COLORREF>& p) {
        return CountColour(p, kArc, 8) == 0 && CountColour(p, kClothoid, 8) == 0;
    });
    EXPECT_EQ(0, CountColour(after, kArc, 8)) << "the centre line is gone";
    EXPECT_EQ(0, CountColour(after, kClothoid, 8));
    // With no group left the command says so.
    HWND none = ClickRowForBox(v, Menu(), kControlDeleteRow, "処理不能");
    ASSERT_TRUE(none != NULL);
    EXPECT_EQ("管理データは登録されていません", v.BoxText(none));
    v.Answer(none, IDOK);
    ASSERT_TRUE(CommandEnded());
    Exit();
}

TEST_F(AlignJourney, SavedGroupsComeBackAfterClearingAndSaveToTheSameBytes)
{
    const std::string site = v.folder + "\\site";
    CreateDirectoryA(site.c_str(), NULL);
    CreateDirectoryA((site + "\\ctrl").c_str(), NULL);
    CreateDirectoryA((site + "\\data").c_str(), NULL);
    const std::string file = site + "\\ctrl\\road.xml";
    {
        std::ofstream f(file, std::ios::binary);
        f << ctrl::ControlDocument();
    }
    ASSERT_TRUE(Register(file));
    ASSERT_TRUE(CommandEnded());
    const int drawn = CountColour(PictureWhen([](const std::vector<COLORREF>& p) { return CountColour(p, kArc, 8) >= 30; }),
                                  kArc, 8);
    ASSERT_GE(drawn, 30);

    const std::string first = site + "\\data\\save_data.rvd", second = site + "\\data\\again.rvd";
    HWND chooser = ClickRowForDialog(v, Menu(), kSaveRow, "出力ファイル選択");
    ASSERT_TRUE(chooser != NULL);
    ASSERT_TRUE(ChooseFile(v, "出力ファイル選択", first));
    ASSERT_TRUE(CommandEnded());
    ASSERT_FALSE(ReadText(first).empty()) << "the save file is written";

    // 完全初期化 empties the view.
    HWND ask = ClickRowForBox(v, Menu(), kClearRow, "確認");
    ASSERT_TRUE(ask != NULL);
    v.Answer(ask, IDYES);
    ASSERT_TRUE(CommandEnded());
    EXPECT_EQ(0, CountColour(PictureWhen([](const std::vector<COLORREF>& p) { return CountColour(p, kArc, 8) == 0; }),
                             kArc, 8))
        << "nothing is left";

    // ﾃﾞｰﾀの復元 brings the group back from its control-data file.
    chooser = ClickRowForDialog(v, Menu(), kRestoreRow, "登録する保存ファイルの選択");
    ASSERT_TRUE(chooser != NULL);
    ASSERT_TRUE(ChooseFile(v, "登録する保存ファイルの選択", first));
    ASSERT_TRUE(CommandEnded());
    EXPECT_GE(CountColour(PictureWhen([&](const std::vector<COLORREF>& p) { return CountColour(p, kArc, 8) >= drawn / 2; }),
                          kArc, 8),
              drawn / 2)
        << "the centre line is drawn again";

    chooser = ClickRowForDialog(v, Menu(), kSaveRow, "出力ファイル選択");
    ASSERT_TRUE(chooser != NULL);
    ASSERT_TRUE(ChooseFile(v, "出力ファイル選択", second));
    ASSERT_TRUE(CommandEnded());
    EXPECT_EQ(ReadText(first), ReadText(second)) << "the restored state saves to the same bytes";
    Exit();
}
