// The layer dialogs of point clouds, surfaces and management sections as a person uses them:
// edits reach the data object only through 更新, ｷｬﾝｾﾙ leaves every entry as it was, a table of
// many layers keeps the height of 25 rows and scrolls, and without layers nothing opens.
#include <vector>
#include "map2d/align_plan_draw.h"
#include "construct/eval_command.h"
#include "disp_fixture.h"
#include "support/landxml_files.h"
#include "support/scratch_files.h"

namespace {

// Holds copies in standard containers, so it does not follow later edits of the data object. The
// four vectors run in parallel: index i in each belongs to pointEntries[i].
struct PointSnapshot {
    BYTE mode, shown, kind;
    unsigned colour;
    std::vector<std::string> names;
    std::vector<int> entryShown, entryKind;
    std::vector<unsigned> entryColour;
};
PointSnapshot Snap(const REGISTERED_DATA_CLASS& d)
{
    // The initialiser goes by position, so it must follow the order of the members. The first
    // three are all BYTE, and swapping them in the struct alone would still compile.
    PointSnapshot s{d.pointDisplay.perLayerColour, d.pointDisplay.shown, d.pointDisplay.colourKind,
                    d.pointDisplay.colour, {}, {}, {}, {}};
    for (INT_PTR i = 0; i < d.pointEntries.GetSize(); ++i) {
        s.names.push_back((const char*)d.pointEntries[i].name);
        s.entryShown.push_back(d.pointEntries[i].shown);
        s.entryKind.push_back(d.pointEntries[i].colourKind);
        s.entryColour.push_back(d.pointEntries[i].colour);
    }
    return s;
}
// EXPECT_ rather than ASSERT_ lets one run report every field that differs.
void ExpectSame(const PointSnapshot& a, const PointSnapshot& b)
{
    EXPECT_EQ(a.mode, b.mode);
    EXPECT_EQ(a.shown, b.shown);
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.colour, b.colour);
    EXPECT_EQ(a.names, b.names);
    EXPECT_EQ(a.entryShown, b.entryShown);
    EXPECT_EQ(a.entryKind, b.entryKind);
    EXPECT_EQ(a.entryColour, b.entryColour);
}

// The cast is unchecked, so it holds only inside an answer to the command that opens the point
// dialog.
DISP_POINT_DIALOG* PointDialog(DLG_BASE_CLASS* d) { return static_cast<DISP_POINT_DIALOG*>(d); }

// The height of a window's client area in dialog units of its dialog.
int ClientUnits(HWND w, DLG_BASE_CLASS* d)
{
    RECT r;
    GetClientRect(w, &r);
    // A rectangle of 4 by 8 dialog units comes back from MapDialogRect in pixels of the dialog's
    // font, so unit.bottom is then the pixel height of 8 vertical units.
    RECT unit = {0, 0, 4, 8};
    MapDialogRect(d->window, &unit);
    // Half the divisor is added to round to the nearest unit. With 16 pixels for 8 units, a client
    // height of 650 pixels gives (5200 + 8) / 16 = 325, which is 25 rows of 13.
    return (int)((r.bottom * 8 + unit.bottom / 2) / unit.bottom);
}

// A surface of one triangle over the corner (x0, y0) of a square of the size, written as LandXML.
std::string WriteDesign(const ScratchFolder& dir, const char* name, double x0, double y0, double size)
{
    std::string path = dir.Path(name);
    WriteText(path, LandXmlSurface("plan", {{x0, y0, 10}, {x0, y0 + size, 10}, {x0 + size, y0 + size, 10}}, {{1, 2, 3}}));
    return path;
}

}  // namespace

TEST_F(DispTest, PointLayerEditsAreKeptOnlyOnUpdate)
{
    AddLayer("north", 10);
    AddLayer("south", 20);
    AddLayer("east", 30);
    // Both start values differ from what the dialog is told to pick (1 and 3), so an update that
    // stored nothing would be noticed.
    data.pointDisplay.perLayerColour = 0;
    data.pointDisplay.colourKind = 1;
    const PointSnapshot before = Snap(data);

    // The same edits twice: ｷｬﾝｾﾙ first (nothing changes), then 更新.
    auto edit = [](HWND w, DLG_BASE_CLASS* base, bool keep) {
        DISP_POINT_DIALOG* d = PointDialog(base);
        ASSERT_TRUE(d->table.window != NULL);
        HWND t = d->table.window;
        // This also runs in the second round, where it shows that the name typed before ｷｬﾝｾﾙ did
        // not find its way into the new dialog.
        EXPECT_EQ("north", TextOf(GetDlgItem(t, (int)d->table.ids[0][0]))) << "the rows show the layers' names";
        Pick(w, d->modeId, 1);
        Tick(w, d->shownId);
        Pick(w, d->kindId, 3);
        // The ids are indexed by row, then column: 0 is the name, 1 the 表示 check box, 2 the colour
        // kind. Each row gets a different edit, so a value stored in the wrong row or column shows
        // up.
        Type(t, d->table.ids[0][0], "北側");
        Tick(t, d->table.ids[1][1]);
        Pick(t, d->table.ids[2][2], 2);
        // The press is only posted, so the answer returns before the dialog acts on it, while the
        // edits above were sent and are already done.
        Press(d, keep ? d->okId : d->cancelId);
    };
    Run(DISP_PointCloudConditions, DISP_POINT_TITLE, [&](HWND w, DLG_BASE_CLASS* d) { edit(w, d, false); });
    EXPECT_EQ(1, g_shown);
    ExpectSame(before, Snap(data));

    Run(DISP_PointCloudConditions, DISP_POINT_TITLE, [&](HWND w, DLG_BASE_CLASS* d) { edit(w, d, true); });
    // Run clears the answered window but not the counter, so the count goes on from the cancelled
    // round.
    EXPECT_EQ(2, g_shown);
    EXPECT_EQ(1, data.pointDisplay.perLayerColour) << "各レイヤの設定条件により表示";
    // The click toggles the box, so 0 here relies on the common flag having started as 1.
    EXPECT_EQ(0, data.pointDisplay.shown);
    EXPECT_EQ(3, data.pointDisplay.colourKind) << "指定色";
    EXPECT_STREQ("北側", (const char*)data.pointEntries[0].name);
    EXPECT_EQ(1, data.pointEntries[0].shown);
    EXPECT_EQ(0, data.pointEntries[1].shown);
    EXPECT_EQ(2, data.pointEntries[2].colourKind) << "反射強度";
    EXPECT_EQ(before.entryKind[0], data.pointEntries[0].colourKind) << "an untouched cell keeps its value";
    EXPECT_EQ(before.entryColour, Snap(data).entryColour) << "colours nobody chose stay as they were";
    EXPECT_EQ(0u, boxes.Count());
}

TEST_F(DispTest, ManyLayersKeepTheHeightOfTwentyFiveRowsAndTheLastIsReachedByScrolling)
{
    // 25 and 26 lie on either side of the row limit: the first must still fit without a scroll
    // bar, the second must have one.
    struct Case {
        int layers;
        bool scrolls;
    } cases[] = {{3, false}, {25, false}, {26, true}, {40, true}};
    int tallest = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layers);
        // The data object lives through all the cases, so the layers of the case before have to go
        // first. Removing item 0 until none is left avoids any index shifting.
        while (data.pointLayers.GetSize() > 0)
            DATA_RemovePointLayer(&data, 0);
        for (int i = 0; i < c.layers; ++i)
            AddLayer(("layer" + std::to_string(i)).c_str(), 1);
        // The table can be measured only while the dialog is open, so the answer stores the
        // results here and they are checked after Run returns.
        int tableUnits = -1;
        bool scrollBar = false;
        Run(DISP_PointCloudConditions, DISP_POINT_TITLE, [&](HWND, DLG_BASE_CLASS* base) {
            DISP_POINT_DIALOG* d = PointDialog(base);
            HWND t = d->table.window;
            tableUnits = ClientUnits(t, base);
            scrollBar = (GetWindowLongA(t, GWL_STYLE) & WS_VSCROLL) != 0;
            if (c.scrolls) {
                // The name typed into the first row survives scrolling to the last and back;
                // the last row's 表示 is switched off there.
                Type(t, d->table.ids[0][0], "first typed");
                // The scroll message is sent, not posted, so the table has handled it before the
                // last row is clicked.
                SendMessageA(t, WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
                Tick(t, d->table.ids[c.layers - 1][1]);
                SendMessageA(t, WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), 0);
                EXPECT_EQ("first typed", TextOf(GetDlgItem(t, (int)d->table.ids[0][0])));
            }
            Press(d, d->okId);
        });
        EXPECT_EQ(c.scrolls, scrollBar);
        const int rows = std::min(c.layers, DISP_TABLE_ROWS);
        // For 3 layers 39 units are expected, for 40 layers 25 * 13 = 325. The tolerance takes up
        // the rounding between pixels and dialog units.
        EXPECT_NEAR(rows * DISP_ROW_UNITS, tableUnits, 3) << "13 units a row, at most 25 rows";
        if (c.layers >= DISP_TABLE_ROWS) {
            // The first case that fills the table (25 layers) sets the height that the cases of 26
            // and 40 must match exactly.
            if (tallest < 0)
                tallest = tableUnits;
            EXPECT_EQ(tallest, tableUnits) << "more layers do not make the table taller";
        }
        if (c.scrolls) {
            EXPECT_STREQ("first typed", (const char*)data.pointEntries[0].name);
            EXPECT_EQ(0, data.pointEntries[c.layers - 1].shown);
            // The rows between the two edited ones must be untouched; with 26 layers these are 1
            // to 24.
            for (int i = 1; i < c.layers - 1; ++i)
                EXPECT_EQ(1, data.pointEntries[i].shown) << i;
        }
    }
}

TEST_F(DispTest, WithoutLayersOfTheKindNothingOpens)
{
    // With a null answer the fixture's timer cancels any dialog that does open, so a failure
    // appears in g_shown instead of leaving the test waiting.
    Run(DISP_PointCloudConditions, DISP_POINT_TITLE, nullptr);
    Run(DISP_SurfaceConditions, DISP_SURFACE_TITLE, nullptr);
    Run(DISP_SectionConditions, DISP_SECTION_TITLE, nullptr);
    EXPECT_EQ(0, g_shown);
    EXPECT_EQ(0u, boxes.Count());
}

TEST_F(DispTest, SurfaceTableListsTheRegisteredSurfacesAndUpdatesTheirStyles)
{
    ScratchFolder dir("disp");
    ASSERT_EQ(0, EVAL_ReadSurfaceModel(&data, 0, WriteDesign(dir, "current.xml", 0, 0, 10).c_str()));
    ASSERT_EQ(0, EVAL_ReadSurfaceModel(&data, 1, WriteDesign(dir, "plan.xml", 0, 0, 20).c_str()));
    ASSERT_EQ(2, data.tinEntries.GetSize());
    // The starting values are read rather than assumed, so the checks below hold whatever style a
    // newly read surface gets.
    const unsigned colour0 = data.tinEntries[0].style.surfaceColour;
    const BYTE outline1 = data.tinEntries[1].style.outlineShown;

    std::vector<std::string> names;
    auto answer = [&](bool keep) {
        // keep is captured by value because it is a parameter of the outer lambda, which has
        // returned by the time the dialog is answered. The references are to locals of the test,
        // which outlive both runs.
        return [&, keep](HWND w, DLG_BASE_CLASS* base) {
            DISP_SURFACE_DIALOG* d = static_cast<DISP_SURFACE_DIALOG*>(base);
            HWND t = d->table.window;
            // The answer runs once per dialog, and without this the second run would append to the
            // names of the first.
            names.clear();
            for (auto& row : d->table.ids)
                names.push_back(TextOf(GetDlgItem(t, (int)row[0])));
            Tick(w, d->tinLinesId);
            Tick(t, d->table.ids[0][1]);  // the current-state surface hidden
            Tick(t, d->table.ids[1][5]);  // the plan's outline toggled
            Press(d, keep ? d->okId : d->cancelId);
        };
    };
    const BYTE tinLines = data.tinDisplay.style.tinLineShown;
    Run(DISP_SurfaceConditions, DISP_SURFACE_TITLE, answer(false));
    ASSERT_EQ(2u, names.size());
    EXPECT_EQ("現況", names[0]);
    EXPECT_EQ(tinLines, data.tinDisplay.style.tinLineShown);
    EXPECT_EQ(1, data.tinEntries[0].style.surfaceFlag);
    EXPECT_EQ(outline1, data.tinEntries[1].style.outlineShown);

    Run(DISP_SurfaceConditions, DISP_SURFACE_TITLE, answer(true));
    // The expectation is the opposite of the starting value, since a click only toggles: 1 becomes
    // 0 and 0 becomes 1.
    EXPECT_EQ(tinLines ? 0 : 1, data.tinDisplay.style.tinLineShown);
    EXPECT_EQ(0, data.tinEntries[0].style.surfaceFlag);
    EXPECT_EQ(outline1 ? 0 : 1, data.tinEntries[1].style.outlineShown);
    EXPECT_EQ(colour0, data.tinEntries[0].style.surfaceColour);
    EXPECT_EQ(2, g_shown);
}

TEST_F(DispTest, SectionTableSwitchesLayersAndTheCommonFlags)
{
    // The entries are filled in by hand, without reading any section. Both start as shown, and
    // only row 1 is clicked, so row 0 proves that the switch stays within its row.
    data.sectionEntries.SetSize(2);
    for (int i = 0; i < 2; ++i) {
        data.sectionEntries[i].name = i ? "工事B 路線2 CL" : "工事A 路線1 CL";
        data.sectionEntries[i].shown = 1;
        data.sectionEntries[i].group = -1;
    }
    // This style is a global outside the data object, so it is remembered separately to show that
    // 更新 leaves it alone too.
    const int straight = ALIGN_PlanStyle.straightColour;
    auto answer = [&](bool keep) {
        return [keep](HWND w, DLG_BASE_CLASS* base) {
            DISP_SECTION_DIALOG* d = static_cast<DISP_SECTION_DIALOG*>(base);
            Tick(w, d->sectionLinesId);
            Tick(d->table.window, d->table.ids[1][1]);
            Press(d, keep ? d->okId : d->cancelId);
        };
    };
    const BYTE lines = data.sectionDisplay.sectionLinesShown;
    Run(DISP_SectionConditions, DISP_SECTION_TITLE, answer(false));
    EXPECT_EQ(lines, data.sectionDisplay.sectionLinesShown);
    EXPECT_EQ(1, data.sectionEntries[1].shown);
    Run(DISP_SectionConditions, DISP_SECTION_TITLE, answer(true));
    EXPECT_EQ(lines ? 0 : 1, data.sectionDisplay.sectionLinesShown);
    EXPECT_EQ(1, data.sectionEntries[0].shown);
    EXPECT_EQ(0, data.sectionEntries[1].shown);
    EXPECT_EQ(straight, ALIGN_PlanStyle.straightColour) << "a colour nobody chose stays";
    data.sectionEntries.RemoveAll();
}
