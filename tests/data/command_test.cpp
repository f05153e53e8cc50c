/*
 * Drives the point-layer commands through their real dialogs and checks the registered data
 * afterwards. A test sets the file the chooser will return and an answer function; the fixture's
 * timer calls that function inside the dialog's wait, so its checks run before the command returns
 * and the checks on layers, extent and current layer run after. Messages are read from the
 * recorded boxes, mostly the last one. Two plain tests need no dialog and check the extension
 * lookup and the chooser filter directly.
 */
#include <float.h>

#include <set>
#include <string>
#include <vector>

#include "data/readers/imp_registry.h"

#include "command_fixture.h"
#include "view3d_double.h"
#include "data/data_hooks.h"

// A name without an extension falls back to the text reader, as "x" shows, and laz shares the LAS
// control.
TEST(ImportDialogKinds, KindFollowsTheExtensionWithoutRegardToCase)
{
    struct {
        const char* name;
        int id;
    } cases[] = {{"a.CSV", IMP_ID_TEXT}, {"a.txt", IMP_ID_TEXT}, {"b.PTX", IMP_ID_PTX}, {"c.Las", IMP_ID_LAS},
                 {"d.rds", IMP_ID_LMS},  {"e.xml", IMP_ID_XML},  {"f.cl3", IMP_ID_CL3},  {"g.pts", IMP_ID_PTS},
                 {"h.LAZ", IMP_ID_LAS}, {"x", IMP_ID_TEXT}};
    for (auto& c : cases)
        EXPECT_EQ(IMP_KindControlFromExtension(c.name), c.id) << c.name;
}

// The chooser offers every point-file extension under one name (laz is taken but not offered),
// then all files, as a filter list of NUL-ended strings closed by an empty one.
TEST(ImportDialogKinds, ChooserOffersEveryReadersExtension)
{
    // The filter holds NUL characters inside it, so it must stay a std::string with its full size;
    // handled as a C string it would end after the first part.
    const std::string filter = IMP_ReaderChooserFilter();
    std::vector<std::string> parts;
    size_t at = 0;
    while (at < filter.size()) {
        size_t end = filter.find('\0', at);
        ASSERT_NE(end, std::string::npos);
        parts.push_back(filter.substr(at, end - at));
        at = end + 1;
    }
    // The NUL of the last part is counted in size(), so the character after it is the second NUL
    // in a row, which ends the list for the chooser.
    EXPECT_EQ(filter.c_str()[filter.size()], '\0') << "closed by an empty string";
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[0], "点群ﾌｧｲﾙ");
    std::set<std::string> offered;
    // For the last pattern q becomes the size of the text, so the step to q + 1 ends the loop.
    for (size_t p = 0, q; p < parts[1].size(); p = q + 1) {
        q = parts[1].find(';', p);
        if (q == std::string::npos)
            q = parts[1].size();
        offered.insert(parts[1].substr(p, q - p));
    }
    const std::set<std::string> expected = {"*.ird", "*.itb", "*.txt", "*.csv", "*.ptx",
                                            "*.pts", "*.las", "*.cl3", "*.rds", "*.xml"};
    EXPECT_EQ(offered, expected);
    EXPECT_EQ(parts[2], "すべてのﾌｧｲﾙ(*.*)");
    EXPECT_EQ(parts[3], "*.*");
}

// The columns and the separator come from the file's text, and the format follows from the column
// count: 3 gives X,Y,Z, 6 adds the colours, and both 4 and 7 give the form with I. In the last
// case the first line has six words parted by spaces, but the result, 7 columns and a comma, is
// that of the numeric second line.
TEST_F(CommandTest, PreviewGivesColumnsAndSeparator)
{
    struct {
        const char* text;
        short columns;
        unsigned char separator;
        const char* format;
    } cases[] = {{"1 2 3\n", 3, 1, "X,Y,Z"},
                 {"1,2,3,4,5,6\n", 6, 0, "X,Y,Z,R,G,B"},
                 {"1\t2\t3\t4\n", 4, 2, "X,Y,Z,I,R,G,B"},
                 {"a b c d e f\n1,2,3,4,5,6,7\n", 7, 0, "X,Y,Z,I,R,G,B"}};
    for (auto& c : cases) {
        std::string p = dir.Path("p.txt");
        WriteAll(p, c.text);
        RunImport(p, [&](IMP_IMPORT_DIALOG* d) {
            EXPECT_EQ(d->record->columnCount, c.columns) << c.text;
            EXPECT_EQ(d->record->separator, c.separator) << c.text;
            EXPECT_STREQ(d->record->format, c.format) << c.text;
            EXPECT_EQ(d->record->kind, IMP_KIND_TEXT);
            DLG_End(d, 0);  // cancel: nothing is imported
        });
    }
    EXPECT_EQ(data.pointLayers.GetSize(), 0);
}

TEST_F(CommandTest, ImportIntoANewLayerNamesItAfterTheFileAndRecomputesTheExtent)
{
    std::string p = dir.Path("site_a.csv");
    WriteAll(p, "10,20,1\n30,40,5\n");
    RunImport(p, [](IMP_IMPORT_DIALOG* d) { EXPECT_STREQ(d->record->format, "X,Y,Z"); });
    ASSERT_EQ(data.pointLayers.GetSize(), 1) << LastText();
    EXPECT_STREQ(data.pointEntries[0].name, "site_a");
    EXPECT_EQ(data.currentLayer, &data.pointLayers[0]);
    EXPECT_EQ(data.pointLayers[0].Count(), 2);
    // The extent holds minimum and maximum in turn for x, y and z: index 0 is the lowest x, 1 the
    // highest x, 3 the highest y and 5 the highest z.
    EXPECT_EQ(data.extent[0], 10);
    EXPECT_EQ(data.extent[1], 30);
    EXPECT_EQ(data.extent[3], 40);
    EXPECT_EQ(data.extent[5], 5);
    EXPECT_EQ(data.displayDefaults.pointBatch, 1) << "a format without R";
    EXPECT_EQ(boxes.Count(), 0u);

    // A second layer from a LAS-less text file: every layer is recoloured by the z range of all data.
    std::string q = dir.Path("site_b.txt");
    WriteAll(q, "0,0,100\n1,1,100\n");
    RunImport(q);
    ASSERT_EQ(data.pointLayers.GetSize(), 2);
    // The first layer's z of 5 was the top of the range 1..5 after the first import. In 1..100 it
    // lies at (5 - 1) / 99, about 4 percent, so its colour below can only be right if the older
    // layer was coloured again.
    EXPECT_EQ(data.extent[5], 100);
    EXPECT_EQ(data.pointLayers[0].elevationColours[1].b, 255) << "z 5 of 1..100 is near the bottom";
}

// A new layer that yields no points must leave neither a layer nor an entry behind, since the two
// arrays are used with the same index. The current layer is a pointer into the layer array, so it
// has to point at the surviving element again.
TEST_F(CommandTest, FailedNewLayerIsRemovedAndThePreviousLayerStaysCurrent)
{
    std::string good = dir.Path("g.txt"), bad = dir.Path("b.txt");
    WriteAll(good, "1,1,1\n");
    WriteAll(bad, "1,x,1\n");
    RunImport(good);
    ASSERT_EQ(data.pointLayers.GetSize(), 1);
    RunImport(bad);
    EXPECT_EQ(data.pointLayers.GetSize(), 1);
    EXPECT_EQ(data.pointEntries.GetSize(), 1);
    EXPECT_EQ(data.currentLayer, &data.pointLayers[0]);
    // Searching backwards from position 0 can only match at the start, so this tests the beginning
    // of the message and leaves the rest of it free.
    EXPECT_EQ(LastText().rfind("ファイルから入力したデータに誤りがあります。", 0), 0u);
}

TEST_F(CommandTest, ReplaceThatFailsKeepsTheLayersPoints)
{
    std::string good = dir.Path("g.txt"), bad = dir.Path("b.txt");
    WriteAll(good, "1,1,1\n2,2,2\n");
    WriteAll(bad, "1,2\n");
    RunImport(good);
    ASSERT_EQ(data.pointLayers.GetSize(), 1);
    RunImport(bad, [](IMP_IMPORT_DIALOG* d) {
        Pick(d, IMP_ID_MODE, 2);  // replace
        EXPECT_EQ(d->record->mode, 2);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d->window, IMP_ID_LAYER_NAME)));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d->window, IMP_ID_LAYER_LIST)));
    });
    EXPECT_EQ(data.pointLayers[0].Count(), 2);
    // The block lists must still hold both points, not just the point arrays, because a failed
    // replacement may not leave the two out of step.
    EXPECT_EQ(data.pointLayers[0].division.blocks[0][0][0].GetSize(), 2);
}

// The fallback happens at the moment the mode is picked, not when the import runs. The dialog
// stays usable, and the run that follows goes through with mode 0.
TEST_F(CommandTest, AddModeWithoutLayersFallsBackToNewLayerMode)
{
    std::string p = dir.Path("p.txt");
    WriteAll(p, "1,1,1\n");
    RunImport(p, [&](IMP_IMPORT_DIALOG* d) {
        Pick(d, IMP_ID_MODE, 1);  // add
        EXPECT_EQ(d->record->mode, 0);
        EXPECT_EQ(LastText(), "点群レイヤは登録されていません\n新規登録モードを指定して下さい");
    });
    EXPECT_EQ(data.pointLayers.GetSize(), 1) << "imported into a new layer";
}

TEST_F(CommandTest, SkipCountWithLasIsRefused)
{
    std::string p = dir.Path("p.las");
    // The kind is taken from the extension, so this content does not matter for the choice of LAS.
    // The last message concerns the skip count and not the content.
    WriteAll(p, "not really a LAS file\n");
    RunImport(p, [](IMP_IMPORT_DIALOG* d) {
        EXPECT_EQ(d->record->kind, IMP_KIND_LAS);
        SetDlgItemTextA(d->window, IMP_ID_SKIP, "2");
    });
    EXPECT_EQ(LastText(), "指定書式のファイルでは「先頭行を無視する機能」は使用できません");
    EXPECT_EQ(data.pointLayers.GetSize(), 0);
}

TEST_F(CommandTest, OkCheckKeepsTheDialogOpenUntilAFileAndFormatAreGiven)
{
    std::string p = dir.Path("p.txt");
    WriteAll(p, "1,1,1\n");
    // The answer is set directly instead of through RunImport, because the run button is pressed
    // several times in one dialog. The presses are sent, not posted, so each message can be
    // checked on the next line.
    g_answer = [&](DLG_BASE_CLASS* dlg) {
        IMP_IMPORT_DIALOG* d = Import(dlg);
        Click(d, IMP_ID_RUN);
        EXPECT_EQ(LastText(), "ﾌｧｲﾙが選択されていません");
        EXPECT_FALSE(d->destroyed);
        g_chosenFile = p;
        Click(d, IMP_ID_SELECT);
        SetDlgItemTextA(d->window, IMP_ID_FORMAT, "");
        Click(d, IMP_ID_RUN);
        EXPECT_EQ(LastText(), "書式が指定されていません");
        Click(d, IMP_ID_LAS);
        EXPECT_EQ(d->record->kind, IMP_KIND_LAS);
        EXPECT_EQ(IsDlgButtonChecked(d->window, IMP_ID_LAS), BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(d->window, IMP_ID_TEXT), BST_UNCHECKED);
        // Neither refused run closes the dialog, so it has to be stopped here for the command to
        // return.
        Click(d, IMP_ID_STOP);
    };
    IMP_ImportPointFiles();
    EXPECT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(data.pointLayers.GetSize(), 0);
}

TEST_F(CommandTest, DeletingLayersKeepsTheCurrentLayerValidAndReopensThe3DView)
{
    IMP_DeletePointLayers();
    EXPECT_EQ(LastText(), "点群レイヤは登録されていません");
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
        std::string p = dir.Path(name);
        // Only the second layer reaches z = 5, so deleting it must bring the highest z of the
        // extent from 5 down to 1.
        WriteAll(p, std::string(name) == "b.txt" ? "5,5,5\n" : "1,1,1\n");
        RunImport(p);
    }
    ASSERT_EQ(data.pointLayers.GetSize(), 3);
    // The layer about to be deleted is made current, which would leave the pointer on a wrong
    // element if the command did not set it again.
    data.currentLayer = &data.pointLayers[1];
    auto clickButton = [](DLG_BASE_CLASS* d, const char* caption) {
        HWND b = FindWindowExA(d->window, NULL, "Button", caption);
        // A failed assertion leaves this lambda only; the test itself goes on.
        ASSERT_NE(b, (HWND)NULL) << caption;
        SendMessageA(b, BM_CLICK, 0, 0);
    };
    // Select the second layer; No keeps the dialog, Yes deletes it.
    g_answer = [&](DLG_BASE_CLASS* d) {
        HWND list = FindWindowExA(d->window, NULL, "ListBox", NULL);
        ASSERT_NE(list, (HWND)NULL);
        EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 3);
        // Setting the selection by message sends no selection-change notice to the dialog, so the
        // button's handler has to work from the list's own state.
        SendMessageA(list, LB_SETCURSEL, 1, 0);
        // The answer must be queued before the press, because the confirmation box is raised while
        // the click is still being processed.
        boxes.QueueAnswer(IDNO);
        clickButton(d, "選択レイヤのみ削除");
        EXPECT_FALSE(d->destroyed);
        EXPECT_EQ(LastText(), "選択された点群レイヤを削除します");
        boxes.QueueAnswer(IDYES);
        clickButton(d, "選択レイヤのみ削除");
    };
    IMP_DeletePointLayers();
    ASSERT_EQ(data.pointLayers.GetSize(), 2);
    EXPECT_STREQ(data.pointEntries[1].name, "c");
    EXPECT_EQ(data.currentLayer, &data.pointLayers[0]) << "the first remaining layer";
    EXPECT_EQ(data.extent[5], 1.0) << "the deleted layer no longer counts";

    // A plain popup stands in for an open 3D view. The command should destroy it and open the view
    // once more, which the replaced hooks count. The hooks are global, so they are saved here and
    // put back at the end.
    HWND w = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
    data.view3d.window = w;
    const DATA_VIEW3D_HOOKS savedView3D = DATA_View3DHooks;
    GL3D_CountOpenings();
    int opened = GL3D_OpenCount;
    g_answer = [&](DLG_BASE_CLASS* d) {
        boxes.QueueAnswer(IDYES);
        clickButton(d, "全レイヤを削除");
    };
    IMP_DeletePointLayers();
    EXPECT_EQ(LastText(), "全ての点群レイヤを削除します");
    EXPECT_EQ(data.pointLayers.GetSize(), 0);
    EXPECT_EQ(data.pointEntries.GetSize(), 0);
    EXPECT_EQ(data.currentLayer, nullptr);
    for (double e : data.extent)
        EXPECT_EQ(e, 0.0);
    EXPECT_EQ(GL3D_OpenCount, opened + 1);
    EXPECT_FALSE(IsWindow(w)) << "the old 3D window is gone";
    data.view3d.window = NULL;
    DATA_View3DHooks = savedView3D;
}
