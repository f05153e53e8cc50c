// The waiting window of the long data steps: a real list window naming the step exists while a
// colouring runs and is gone when it ends.
#include "ui_tedit/tedit_fixture.h"
#include <string>
#include "data/point_layer.h"
#include "data/view_calls.h"
#include "seams/seams.h"
#include "support/seam_override.h"

namespace {

std::string Trimmed(const std::string& s) { return s.substr(0, s.find_last_not_of(' ') + 1); }

// The body rows of the live list window at the latest allocation while armed: the colourings
// size their colour arrays while their waiting window is up.
std::vector<std::string> g_seenRows;
bool g_armed = false;
HGLOBAL WINAPI Watch(UINT flags, SIZE_T bytes)
{
    if (g_armed && TEDIT_LiveCount > 0) {
        g_seenRows.clear();
        for (int i = 0; i < TEDIT_LiveCount; ++i) {
            TEDIT_WINDOW* w = TEDIT_LiveWindows[i];
            for (int r = 0; r < w->body.count; ++r)
                g_seenRows.push_back(Trimmed(std::string(TEDIT_RowText(w, &w->body, r), w->rowWidth)));
        }
    }
    return GlobalAlloc(flags, bytes);
}

}  // namespace

// The other data tests run without an interface: the main window recorded here is forgotten.
class WaitWindow : public TeditTest {
protected:
    DWORD savedThread = APP_GuiThreadId;
    HWND savedMain = APP_MainWindow;
    void TearDown() override
    {
        TeditTest::TearDown();
        APP_GuiThreadId = savedThread;
        APP_MainWindow = savedMain;
    }
};

TEST_F(WaitWindow, ShowsTheStepAndIsDestroyedOnClose)
{
    const int before = TEDIT_LiveCount;
    void* shown = DATA_ShowWaitWindow("登録準備");
    ASSERT_TRUE(shown != nullptr);
    TEDIT_WINDOW* w = static_cast<TEDIT_WINDOW*>(shown);
    EXPECT_EQ(TEDIT_LiveCount, before + 1);
    EXPECT_TRUE(IsWindow(w->pane));
    ASSERT_EQ(w->body.count, 2);
    char text[256];
    w->current = &w->body;
    TEDIT_GetCell(w, 0, 0, text, nullptr);
    EXPECT_EQ(Trimmed(text), "[ 登録準備 ]");
    TEDIT_GetCell(w, 1, 0, text, nullptr);
    EXPECT_EQ(Trimmed(text), "ﾃﾞｰﾀ処理中です.... しばらくお待ちください。");
    HWND pane = w->pane;
    DATA_CloseWaitWindow(shown);
    EXPECT_EQ(TEDIT_LiveCount, before);
    EXPECT_FALSE(IsWindow(pane));
    DATA_CloseWaitWindow(nullptr);  // nothing to close
}

TEST_F(WaitWindow, ColouringRunsUnderItsWaitingWindow)
{
    struct Case {
        const char* step;
        void (*colour)(POINT_LAYER_RECORD*);
    } cases[] = {
        {"反射強度による着色", [](POINT_LAYER_RECORD* L) { IMP_ColourByIntensity(L); }},
        {"標高による着色",
         [](POINT_LAYER_RECORD* L) {
             const double range[2] = {0.0, 10.0};
             IMP_ColourByElevation(L, range);
         }},
    };
    SeamOverride<decltype(SEAM_GlobalAlloc)> alloc(SEAM_GlobalAlloc, Watch);
    for (const Case& c : cases) {
        POINT_LAYER_RECORD L;
        L.P_array.SetSize(100);  // no colours yet: the colouring allocates them
        g_seenRows.clear();
        const int before = TEDIT_LiveCount;
        g_armed = true;
        c.colour(&L);
        g_armed = false;
        EXPECT_EQ(TEDIT_LiveCount, before) << c.step << ": the window is gone afterwards";
        ASSERT_EQ(g_seenRows.size(), 2u) << c.step;
        EXPECT_EQ(g_seenRows[0], std::string("[ ") + c.step + " ]");
        EXPECT_EQ(g_seenRows[1], "ﾃﾞｰﾀ処理中です.... しばらくお待ちください。");
    }
}

TEST(WaitWindowWithoutInterface, ShowsNothing)
{
    EXPECT_EQ(DATA_ShowWaitWindow("登録準備"), nullptr);
    const int before = TEDIT_LiveCount;
    POINT_LAYER_RECORD L;
    IMP_ResizePointArrays(&L, 10);
    IMP_ColourByIntensity(&L);
    EXPECT_EQ(TEDIT_LiveCount, before);
}
