// The general display parameters (defaults, 更新 with and without changes, 中止, refused values)
// and the table of point-cloud layers (counts, flags and the separated total).
#include <cmath>
#include <vector>
#include "disp_fixture.h"
#include "ui/dlg_items.h"

namespace {

// Valid only for the dialog opened by DISP_DisplayParameters, as the cast checks nothing.
DISP_PARAMS_DIALOG* Params(DLG_BASE_CLASS* d) { return static_cast<DISP_PARAMS_DIALOG*>(d); }

// Every static text of a window and its children, in creation order.
std::vector<std::string> StaticTexts(HWND w)
{
    std::vector<std::string> out;
    for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        char cls[32] = "";
        GetClassNameA(c, cls, sizeof cls);
        if (_stricmp(cls, "Static") == 0)
            out.push_back(TextOf(c));
        // The recursion is needed for texts that sit in a child window of the dialog, such as the
        // cells of a table, since GW_HWNDNEXT walks through siblings only.
        for (const std::string& s : StaticTexts(c))
            out.push_back(s);
    }
    return out;
}
// Whole texts are compared, so looking for "7" is not satisfied by "17" or by a sentence that
// contains a 7.
bool Has(const std::vector<std::string>& texts, const std::string& t)
{
    for (const std::string& s : texts)
        if (s == t)
            return true;
    return false;
}

}  // namespace

TEST(DisplayDefaults, ResetGivesTheDocumentedValues)
{
    REGISTERED_DATA_CLASS d;
    // One field in each of the two records is spoilt first, so the test shows that the reset
    // writes them and does not merely find what the constructor left.
    d.displayDefaults.pointSize = 9;
    d.tinPlan.outlineWidth = 9;
    DATA_ResetDisplayDefaults(&d);
    const DATA_DISPLAY_DEFAULTS& x = d.displayDefaults;
    struct {
        const char* name;
        // double holds the flags, the 32-bit colours and the float sizes without loss, so one
        // table serves all and exact comparison works. The f suffix matters: 0.2f widened to
        // double is not equal to 0.2.
        double got, want;
    } cases[] = {
        {"background black", x.darkBackground, 0},      {"point colour kind", x.pointColourKind, 0},
        {"point colour", x.pointColour, 0x40ff0000},      {"point symbol", x.pointSymbol, 0},
        {"point size", x.pointSize, 0.2f},                {"invalid display", x.invalidPointDisplay, 1},
        {"invalid colour", x.invalidPointColour, 0x40e1e1e1}, {"invalid symbol", x.invalidPointSymbol, 0},
        {"invalid size", x.invalidPointSize, 0.1f},       {"pair 1 width", x.lineWidths[0], 0},
        {"pair 4 colour", x.lineColours[3], 0},           {"pair 5 width", x.groundLineWidth, 0.01f},
        {"pair 5 colour", x.groundLineColour, 0x40bebebe}, {"pair 6 width", x.centreLineWidth, 0.05f},
        {"pair 6 colour", x.centreLineColour, 0x400a8cc8}, {"single 1", x.ipLineColour, 0x40c81efa},
        {"single 2", x.straightColour, 0x40dcdc14},       {"pair 9 width", x.curveWidths[0], 0},
        {"pair 10 colour", x.curveColours[1], 0},         {"TIN-line flag", d.tinPlan.tinLineFlag, 0},
        {"outline flag", d.tinPlan.outlineFlag, 0},       {"TIN-line width", d.tinPlan.tinLineWidth, 0.01f},
        {"TIN-line colour", d.tinPlan.tinLineColour, 0x40000000}, {"outline width", d.tinPlan.outlineWidth, 2.0},
        {"outline colour", d.tinPlan.outlineColour, 0x400000ff},
    };
    for (auto& c : cases)
        EXPECT_EQ(c.want, c.got) << c.name;
}

TEST_F(DispTest, ParametersUpdateKeepsChangesCancelAndUnchangedUpdateKeepNothing)
{
    // A copy of the whole record, compared below byte by byte, so a change in any field is caught
    // without listing the fields.
    const DATA_DISPLAY_DEFAULTS before = data.displayDefaults;
    // 更新 without any change: nothing to keep.
    Run(DISP_DisplayParameters, DISP_PARAMS_TITLE, [&](HWND, DLG_BASE_CLASS* base) {
        DISP_PARAMS_DIALOG* d = Params(base);
        Press(d, d->okId);
    });
    EXPECT_EQ(1, g_shown);
    EXPECT_EQ(0, memcmp(&before, &data.displayDefaults, sizeof before));

    // 中止 after edits: the records are as they were.
    Run(DISP_DisplayParameters, DISP_PARAMS_TITLE, [&](HWND w, DLG_BASE_CLASS* base) {
        DISP_PARAMS_DIALOG* d = Params(base);
        Tick(w, d->blackId);
        Type(w, d->pointSizeId, "0.75");
        Press(d, d->cancelId);
    });
    EXPECT_EQ(2, g_shown);
    EXPECT_EQ(0, memcmp(&before, &data.displayDefaults, sizeof before));

    // 更新 after edits: black background, a point size, the TIN-line flag and a width.
    Run(DISP_DisplayParameters, DISP_PARAMS_TITLE, [&](HWND w, DLG_BASE_CLASS* base) {
        DISP_PARAMS_DIALOG* d = Params(base);
        // The white button is still checked although black was ticked in the dialog before, so the
        // cancelled choice was not carried over.
        EXPECT_EQ(BST_CHECKED, SendMessageA(GetDlgItem(w, (int)d->whiteId), BM_GETCHECK, 0, 0));
        Tick(w, d->blackId);
        Type(w, d->pointSizeId, "0.75");
        Tick(w, d->tinLineFlagId);
        // The index of the edit field is that of the stored value: widthIds[2] ends up in
        // lineWidths[2].
        Type(w, d->widthIds[2], "1.5");
        Press(d, d->okId);
    });
    EXPECT_EQ(1, data.displayDefaults.darkBackground);
    EXPECT_FLOAT_EQ(0.75f, data.displayDefaults.pointSize);
    EXPECT_EQ(1, data.tinPlan.tinLineFlag);
    EXPECT_FLOAT_EQ(1.5f, data.displayDefaults.lineWidths[2]);
    // A field nobody edited has to come through a successful 更新 unchanged.
    EXPECT_EQ(before.pointColour, data.displayDefaults.pointColour);
    EXPECT_EQ(0u, boxes.Count());
}

TEST_F(DispTest, ParametersRefuseSizesOutOfRangeWithTheKitsMessage)
{
    const DATA_DISPLAY_DEFAULTS before = data.displayDefaults;
    // One value below the range, one that is no number and one too large. The exact upper limit is
    // not pinned down here.
    const char* bad[] = {"-1", "abc", "1000"};
    for (const char* value : bad) {
        SCOPED_TRACE(value);
        // The boxes add up over the three values, so each round compares with the count at its own
        // start.
        size_t shownBoxes = boxes.Count();
        bool stayed = false;
        Run(DISP_DisplayParameters, DISP_PARAMS_TITLE, [&](HWND w, DLG_BASE_CLASS* base) {
            DISP_PARAMS_DIALOG* d = Params(base);
            Type(w, d->invalidSizeId, value);
            // Sent directly instead of through Press, which only posts: the refusal must be over
            // before the next line looks at the dialog.
            SendMessageA(w, WM_COMMAND, MAKEWPARAM(d->okId, BN_CLICKED), (LPARAM)GetDlgItem(w, (int)d->okId));
            // IsWindow comes first so that the dialog object is read only while its window still
            // exists.
            stayed = IsWindow(w) && !d->destroyed;
            // The refused dialog is still open, and Run returns only once it has been closed.
            Press(d, d->cancelId);
        });
        EXPECT_TRUE(stayed) << "the dialog stays open";
        EXPECT_EQ(shownBoxes + 1, boxes.Count()) << "the refusal is told";
        EXPECT_EQ(0, memcmp(&before, &data.displayDefaults, sizeof before));
    }
}

TEST(LayerInfo, RowsCarryCountsAndFlagsAndTheTotalIsSeparated)
{
    REGISTERED_DATA_CLASS d;
    struct Layer {
        const char* name;
        int points;
        unsigned char colourFlag, intensityKind;
        int rgbIndex, intensityIndex;
    } layers[] = {{"a", 5, 1, 1, 0, 0}, {"b", 0, 2, 0, 1, 1}, {"c", 12, 0, 1, 1, 0}};
    long long total = 0;
    for (const Layer& l : layers) {
        INT_PTR k = DATA_AddPointLayer(&d, l.name);
        for (int i = 0; i < l.points; ++i)
            d.pointLayers[k].P_array.Add(DXYZ{1.0 * i, 2.0, 3.0});
        d.pointLayers[k].request.colourFlag = l.colourFlag;
        d.pointLayers[k].request.intensityKind = l.intensityKind;
        total += l.points;
    }
    std::vector<POINT_LAYER_INFO_ROW> rows = DISP_BuildLayerInfoRows(&d);
    ASSERT_EQ(3u, rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_STREQ(layers[i].name, (const char*)rows[i].name);
        EXPECT_EQ(layers[i].points, rows[i].count);
        EXPECT_EQ(layers[i].rgbIndex, rows[i].rgbIndex) << i;
        EXPECT_EQ(layers[i].intensityIndex, rows[i].intensityIndex) << i;
    }
    // The total is 5 + 0 + 12 = 17, below a thousand, so std::to_string, which puts in no
    // separators, gives the same digits.
    EXPECT_EQ("全登録点数 ： " + std::to_string(total) + " 点", std::string((const char*)DISP_TotalPointsText(rows)));

    // An empty list must give 0 and not an empty text. 999 and 1 reach the separator only through
    // their sum. The last pair adds up to more than a 32-bit long can hold, so the sum has to be
    // kept in a wider type.
    struct {
        std::vector<long> counts;
        const char* text;
    } totals[] = {{{}, "全登録点数 ： 0 点"},
                  {{1234567}, "全登録点数 ： 1,234,567 点"},
                  {{999, 1}, "全登録点数 ： 1,000 点"},
                  {{2147483647L, 2147483647L}, "全登録点数 ： 4,294,967,294 点"}};
    for (auto& t : totals) {
        std::vector<POINT_LAYER_INFO_ROW> r;
        for (long c : t.counts)
            r.push_back(POINT_LAYER_INFO_ROW{"x", c, 1, 1});
        // Only the counts matter for this text; the name and the two indexes of the rows are
        // fillers.
        EXPECT_EQ(t.text, std::string((const char*)DISP_TotalPointsText(r)));
    }
}

TEST_F(DispTest, LayerInfoDialogShowsTheRowsAndEndsWithItsButton)
{
    // The two layers differ in both flags, so 付き and 無し must both appear in the table.
    AddLayer("scan1", 7, 1, 1);
    AddLayer("scan2", 3, 2, 0);
    std::vector<std::string> texts;
    Run(DISP_PointCloudLayerInfo, DISP_LAYER_INFO_TITLE, [&](HWND w, DLG_BASE_CLASS* base) {
        // The texts are copied while the dialog is open, because its controls are gone once Run
        // returns.
        texts = StaticTexts(w);
        // The button is found by its caption, which must match to the full-width space, and its id
        // is then read from the control.
        HWND ok = FindWindowExA(w, NULL, "Button", "確　認");
        ASSERT_TRUE(ok != NULL);
        PostMessageA(w, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(ok), BN_CLICKED), (LPARAM)ok);
        (void)base;
    });
    EXPECT_EQ(1, g_shown);
    EXPECT_TRUE(Has(texts, "全レイヤ数 ： 2"));
    // 7 + 3 points; the single counts are looked for below as cells of their own.
    EXPECT_TRUE(Has(texts, "全登録点数 ： 10 点"));
    EXPECT_TRUE(Has(texts, "7"));
    EXPECT_TRUE(Has(texts, "3"));
    EXPECT_TRUE(Has(texts, "付き"));
    EXPECT_TRUE(Has(texts, "無し"));

    // No layer: a layer count of 0, a total of 0, and an empty table.
    while (data.pointLayers.GetSize() > 0)
        DATA_RemovePointLayer(&data, 0);
    Run(DISP_PointCloudLayerInfo, DISP_LAYER_INFO_TITLE, [&](HWND w, DLG_BASE_CLASS*) {
        texts = StaticTexts(w);
        HWND ok = FindWindowExA(w, NULL, "Button", "確　認");
        ASSERT_TRUE(ok != NULL);
        PostMessageA(w, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(ok), BN_CLICKED), (LPARAM)ok);
    });
    EXPECT_EQ(2, g_shown);
    EXPECT_TRUE(Has(texts, "全レイヤ数 ： 0"));
    EXPECT_TRUE(Has(texts, "全登録点数 ： 0 点"));
    // The list was replaced in the second answer, so a 付き found here could only come from a row
    // still in the table.
    EXPECT_FALSE(Has(texts, "付き"));
}
