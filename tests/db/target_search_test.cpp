// The target-feature search: its conditions, and the dialog on a SQLite database with the
// feature and building figures in BKF stores of the layer table, centring the plan view.
#include <cstring>
#include "db/db_fixture.h"
#include "db/db_target_table.h"
#include "db/target_search.h"
#include "glib/glib.h"
#include "glib/glib_msgline.h"
#include "map2d/elem_kinds.h"
#include "map2d/layer_table.h"

namespace {

TEST(TargetSearch, Conditions)
{
    struct Case {
        int kind;
        const char* text;
        DB_DIALECT dialect;
        const char* condition;
        const char* param;
    };
    // Among these kinds only 3 narrows the search; 1 and -1 add nothing, with or without a text,
    // and 0 without a text gives no condition either. A text travels as a parameter and not in the
    // condition, so a'b needs no doubled quote. The ESCAPE clause appears for SQLite only.
    const Case cases[] = {
        {1, "", DB_DIALECT_SQLITE, "", nullptr},
        {-1, "", DB_DIALECT_SQLITE, "", nullptr},
        {0, "", DB_DIALECT_SQLITE, "", nullptr},
        {3, "", DB_DIALECT_SQLITE, "(kind=3)", nullptr},
        {3, "abc", DB_DIALECT_SQLITE, "(Name LIKE ? ESCAPE '!' AND (kind=3))", "%abc%"},
        {3, "abc", DB_DIALECT_ACCESS, "(Name LIKE ? AND (kind=3))", "%abc%"},
        {-1, "a'b", DB_DIALECT_SQLITE, "(Name LIKE ? ESCAPE '!')", "%a'b%"},
        {1, "10%_", DB_DIALECT_SQLITE, "(Name LIKE ? ESCAPE '!')", "%10!%!_%"},
    };
    for (const Case& c : cases) {
        CStringArray params;
        EXPECT_STREQ((const char*)TARGET_SearchCondition(c.kind, c.text, c.dialect, params), c.condition) << c.kind << c.text;
        if (c.param) {
            ASSERT_EQ(params.GetSize(), 1);
            EXPECT_STREQ((const char*)params[0], c.param);
        } else {
            EXPECT_EQ(params.GetSize(), 0);
        }
    }
    EXPECT_STREQ((const char*)TARGET_SearchSql("(kind=3)", DB_DIALECT_ACCESS),
                 "SELECT [ID],[Name] FROM [targ_Info1] WHERE (kind=3) ORDER BY Name");
    EXPECT_EQ(TARGET_HighlightColour(0x40000000), 0x409696FF);
    // Both values fit a top byte that is kept and lower bytes XORed with 9696FF: 0000FF gives
    // 969600.
    EXPECT_EQ(TARGET_HighlightColour(0x400000FF), 0x40969600);
}

// Puts a layer table of one group and three layers behind the global LAYER_Table, each layer with
// its own figure store in a folder of the test's directory, and sets up view 5 for the centring. A
// test stores its figures with Add and then works through the dialog.
class TargetDialogTest : public DbFileTest {
protected:
    void SetUp() override
    {
        // The base comes first, because the store folders are made inside dir.
        DbFileTest::SetUp();
        table = new LAYER_TABLE;
        LAYER_Table = table;
        table->groups.Add(new LAYER_GROUP);
        for (int l = 0; l < 3; l++) {
            auto* r = new LAYER_RECORD;
            r->name = "L";
            r->store = new BKF_STORE;
            std::string folder = dir + "\\L" + std::to_string(l);
            CreateDirectoryA(folder.c_str(), NULL);
            BKF_InitStore(r->store, folder.c_str(), 10, 10, 4, 4);
            table->groups[0]->layers.Add(r);
        }
        GLIB_Init();
        GLIB_SetViewport(5, 0, 0, 1, 1);
        GLIB_SetWindow(5, 0, 0, 1000, 1000);
    }
    void TearDown() override
    {
        // The arrays hold plain pointers, so each object is deleted by hand, from the stores up to
        // the table. LAYER_Table is cleared before the base class cleans up, so it does not keep
        // pointing at freed memory.
        for (INT_PTR l = 0; l < table->groups[0]->layers.GetSize(); ++l) {
            LAYER_RECORD* r = table->groups[0]->layers[l];
            BKF_DestroyStore(r->store);
            delete r->store;
            delete r;
        }
        delete table->groups[0];
        delete table;
        LAYER_Table = nullptr;
        DbFileTest::TearDown();
    }
    BKF_ELEMENT_REF Add(int layer, ELEM_RECORD_CLASS* o)
    {
        BKF_STORE* s = table->groups[0]->layers[layer]->store;
        double cx, cy, b[4];
        // The block is picked by the centre of the element's extent, with a block size of cells
        // times cell size. The caller keeps ownership of o: the test deletes its elements after
        // adding them.
        o->GetOwnExtent(&cx, &cy, &b[0], &b[1], &b[2], &b[3]);
        int c = BKF_BlockCoordinate(cx, s->cellsPerBlockX * s->cellWidth);
        int r = BKF_BlockCoordinate(cy, s->cellsPerBlockY * s->cellHeight);
        BKF_ELEMENT_REF ref;
        BKF_AddElement(s, &ref, 0, o, c, r, b[0], b[1], b[2], b[3]);
        return ref;
    }
    LAYER_TABLE* table = nullptr;
};

ELEM_TEXT_CLASS* Text(double x, double y, const char* text)
{
    auto* t = new ELEM_TEXT_CLASS;
    t->rec.x = x;
    t->rec.y = y;
    t->rec.height = 2;
    // The length follows the number of bytes and not of characters: 塔 is two bytes, so the length
    // is 4.
    t->rec.length = 2 * strlen(text);
    t->rec.alignment = 0x11;
    t->rec.text = static_cast<char*>(GlobalAlloc(GMEM_FIXED, strlen(text) + 1));
    strcpy(t->rec.text, text);
    return t;
}

int ListCount(HWND w, int id) { return (int)SendDlgItemMessageA(w, id, LB_GETCOUNT, 0, 0); }
std::string ListText(HWND w, int id, int i)
{
    char b[256] = {0};
    SendDlgItemMessageA(w, id, LB_GETTEXT, i, (LPARAM)b);
    return b;
}
void Press(HWND w, int id) { SendMessageA(w, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(w, id)); }

TEST_F(TargetDialogTest, FindsByKindAndNameAndCentresThePlanViewOnTheFigure)
{
    FakeMessageBoxes boxes;
    // Figures: the label of a landmark, and the label and outline of a building.
    ELEM_TEXT_CLASS* tower = Text(100, 200, "塔");
    BKF_ELEMENT_REF towerRef = Add(1, tower);
    ELEM_TEXT_CLASS* hall = Text(500, 500, "館");
    BKF_ELEMENT_REF hallRef = Add(1, hall);
    auto* outline = new ELEM_POLYGON_CLASS;
    double X[4] = {400, 700, 700, 400}, Y[4] = {450, 450, 560, 560};
    outline->ELEM_AddRing(X, Y, 4);
    BKF_ELEMENT_REF outlineRef = Add(2, outline);
    delete tower;
    delete hall;
    delete outline;
    // Written out and dropped from memory, so the dialog has to load the figures from the stores
    // again.
    for (int l = 1; l <= 2; l++) {
        LAYER_FlushAll(LAYER_MakeId(0, l));
        LAYER_UnloadAll(LAYER_MakeId(0, l));
    }

    CDatabase& db = DB_TargetDatabase;
    ASSERT_TRUE(RawExec(db, "CREATE TABLE targ_kind (ID SMALLINT, kind VARCHAR(50))"));
    ASSERT_TRUE(RawExec(db, "INSERT INTO targ_kind VALUES (0, '全て'), (1, '建物'), (3, '塔')"));
    ASSERT_TRUE(RawExec(db, "CREATE TABLE targ_Info1 (ID INTEGER PRIMARY KEY AUTOINCREMENT, B_ID INTEGER, kind SMALLINT, Name VARCHAR(50), fe_kind SMALLINT)"));
    ASSERT_TRUE(RawExec(db, "CREATE TABLE targ_Info2 (Key_ID INTEGER PRIMARY KEY AUTOINCREMENT, ID INTEGER, File_No SMALLINT, fe_No INTEGER)"));
    DB_TARGET_TABLE_CLASS buildings;
    buildings.Init(DB_TARGET_TABLE_NAME, &db);
    ASSERT_EQ(buildings.Create(), 0);
    char sql[512];
    // The building is reached in steps: B_ID 1 in targ_Info1 is the key this record receives, and
    // its file_no and fe_no name the block and element of the outline.
    sprintf(sql, "INSERT INTO \"建物詳細\" (post, jyuusyo, X, Y, b_link, file_no, fe_no) VALUES ('1', 'a', 0, 0, 1, %d, %d)",
            outlineRef.block, outlineRef.element);
    ASSERT_TRUE(RawExec(db, sql));
    ASSERT_TRUE(RawExec(db, "INSERT INTO targ_Info1 (B_ID, kind, Name, fe_kind) VALUES (0, 3, 'O''Brien 塔 100%', 0), (1, 1, '市民会館', 1), (0, 3, '100 塔', 0), (0, 3, '切れた塔', 0)"));
    // targ_Info2 ties a feature to its figure by block and element. Feature 3 gets an element
    // number 50 past the tower's, and feature 4, 切れた塔, gets no row at all.
    sprintf(sql, "INSERT INTO targ_Info2 (ID, File_No, fe_No) VALUES (1, %d, %d), (2, %d, %d), (3, %d, %d)", towerRef.block,
            towerRef.element, hallRef.block, hallRef.element, towerRef.block, towerRef.element + 50);
    ASSERT_TRUE(RawExec(db, sql));

    TARGET_SEARCH_DIALOG_CLASS* dlg = nullptr;
    HWND w = TARGET_OpenSearchDialog(NULL, &dlg);
    ASSERT_NE(w, nullptr);
    char caption[64];
    GetWindowTextA(w, caption, sizeof caption);
    EXPECT_STREQ(caption, "目標地物検索");
    ASSERT_EQ(ListCount(w, TARGET_ID_KINDS), 3);
    EXPECT_EQ(ListText(w, TARGET_ID_KINDS, 2), "塔");

    // Kind 0 and no text: nothing is searched.
    SendDlgItemMessageA(w, TARGET_ID_KINDS, LB_SETCURSEL, 0, 0);
    Press(w, TARGET_ID_SEARCH);
    EXPECT_EQ(ListCount(w, TARGET_ID_RESULTS), 0);
    // Kind 3 ("塔"): every tower, by name.
    SendDlgItemMessageA(w, TARGET_ID_KINDS, LB_SETCURSEL, 2, 0);
    Press(w, TARGET_ID_SEARCH);
    // List index 2 is kind 3, as the list has no entry for kind 2. Features 1, 3 and 4 have that
    // kind.
    ASSERT_EQ(ListCount(w, TARGET_ID_RESULTS), 3);
    // A text with a quote and a percent sign finds exactly the names that hold it.
    SetDlgItemTextA(w, TARGET_ID_TEXT, "'Brien 塔 100%");
    Press(w, TARGET_ID_SEARCH);
    ASSERT_EQ(ListCount(w, TARGET_ID_RESULTS), 1);
    EXPECT_EQ(ListText(w, TARGET_ID_RESULTS, 0), "O'Brien 塔 100%");
    SetDlgItemTextA(w, TARGET_ID_TEXT, "%");
    Press(w, TARGET_ID_SEARCH);
    // Kind 3 is still selected. As a wildcard the sign would find all three towers; taken
    // literally it finds the one name that holds it.
    EXPECT_EQ(ListCount(w, TARGET_ID_RESULTS), 1);

    // Centre on the tower: the text box is small, so the window is 100 units around it.
    SetDlgItemTextA(w, TARGET_ID_TEXT, "O'Brien");
    Press(w, TARGET_ID_SEARCH);
    SendDlgItemMessageA(w, TARGET_ID_RESULTS, LB_SETCURSEL, 0, 0);
    Press(w, TARGET_ID_CENTRE);
    double cx = (dlg->lastRect[0] + dlg->lastRect[2]) / 2, cy = (dlg->lastRect[1] + dlg->lastRect[3]) / 2;
    EXPECT_NEAR(dlg->lastRect[2] - dlg->lastRect[0], 100, 1e-9);
    EXPECT_NEAR(dlg->lastRect[3] - dlg->lastRect[1], 100, 1e-9);
    EXPECT_NEAR(cx, 100, 5);
    EXPECT_NEAR(cy, 200, 5);
    const GLIB_VIEW& v = GLIB_Views[5];
    EXPECT_NEAR((v.wx1 + v.wx2) / 2, cx, 1e-6);
    EXPECT_NEAR((v.wy1 + v.wy2) / 2, cy, 1e-6);
    // The view may show more than the rectangle asked for, so just the centre and a least width
    // are checked.
    EXPECT_GE(v.wx2 - v.wx1, 100 - 1e-6);

    // Centre on the building: its outline decides the window (1.2 times its reach).
    SetDlgItemTextA(w, TARGET_ID_TEXT, "会館");
    // -1 clears the selection in the list, so the name alone decides.
    SendDlgItemMessageA(w, TARGET_ID_KINDS, LB_SETCURSEL, (WPARAM)-1, 0);
    Press(w, TARGET_ID_SEARCH);
    ASSERT_EQ(ListCount(w, TARGET_ID_RESULTS), 1);
    SendDlgItemMessageA(w, TARGET_ID_RESULTS, LB_SETCURSEL, 0, 0);
    Press(w, TARGET_ID_CENTRE);
    cx = (dlg->lastRect[0] + dlg->lastRect[2]) / 2;
    // The centre comes from the label at 500 and not from the middle of the outline at 550. The
    // farthest edge, 700, is about 200 away, so half the width is about 200 * 1.2 = 240.
    EXPECT_NEAR(cx, 500, 5);
    EXPECT_NEAR((dlg->lastRect[2] - dlg->lastRect[0]) / 2, (700 - cx) * 1.2, 1e-6);

    // A feature whose figure is not in the store: the message line says so, the view stays.
    double before[4] = {v.wx1, v.wy1, v.wx2, v.wy2};
    SetDlgItemTextA(w, TARGET_ID_TEXT, "切れた");
    Press(w, TARGET_ID_SEARCH);
    ASSERT_EQ(ListCount(w, TARGET_ID_RESULTS), 1);
    SendDlgItemMessageA(w, TARGET_ID_RESULTS, LB_SETCURSEL, 0, 0);
    GLIB_BeepEnabled = true;
    long beeps = GLIB_MessageBeeps;
    Press(w, TARGET_ID_CENTRE);
    EXPECT_EQ(GLIB_MessageBeeps, beeps + 1); // the message "正常に図形と接続されていません。" with its beep
    EXPECT_EQ(v.wx1, before[0]);
    EXPECT_EQ(v.wy2, before[3]);
    EXPECT_EQ(boxes.Count(), 0u);

    // Cancel closes the dialog and its record sets.
    Press(w, IDCANCEL);
    // Cancel destroys the window but not the object behind dlg, which is why kinds can still be
    // asked and the test has to delete the object.
    EXPECT_FALSE(IsWindow(w));
    EXPECT_FALSE(dlg->kinds->IsOpen());
    delete dlg;
}

TEST_F(TargetDialogTest, WithoutAConnectionTheDialogSaysSoAndDoesNotOpen)
{
    FakeMessageBoxes boxes;
    // SetUp has opened this connection, so the test closes it first; the Close in TearDown then
    // meets a closed connection.
    DB_TargetDatabase.Close();
    EXPECT_EQ(TARGET_OpenSearchDialog(NULL), nullptr);
    EXPECT_EQ(boxes.Count(), 1u);
}

} // namespace
