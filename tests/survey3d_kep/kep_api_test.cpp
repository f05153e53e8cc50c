// The library object: calling order, deletion cascade, origin and range, images, the
// floating-point guard and the cancel answer.
#include <gtest/gtest.h>
#include <float.h>
#include <cmath>
#include <string>
#include <vector>
#include "ui/progress.h"
#include "seams/seams.h"
#include "seams/seams_kep.h"
#include "support/fake_msgbox.h"
#include "support/fatal_capture.h"
#include "support/seam_override.h"
#include "survey3d/kep_lib.h"
#include "kep_fixture.h"

namespace {

// Filled by CaptureDebug and shared by the tests of this file, so a test that counts lines clears
// it first.
std::vector<std::string> g_debugLines;
void WINAPI CaptureDebug(LPCSTR text) { g_debugLines.push_back(text); }

// A 10 x 10 square with heights 10 to 12, cut along the diagonal from point 0 to point 2. The
// colour bytes run from 1 to 12, so a byte found in the colour array tells which point and channel
// it came from.
TestSurface TwoTriangles()
{
    TestSurface s;
    s.points = {{100, 200, 10, {1, 2, 3}}, {110, 200, 10, {4, 5, 6}}, {110, 210, 12, {7, 8, 9}},
                {100, 210, 12, {10, 11, 12}}};
    s.triangles = {{{0, 1, 2}}, {{0, 2, 3}}};
    return s;
}

// Runs a call that must be refused with the library error.
template <class F>
void ExpectRefused(F&& f)
{
    // Both captures must be in place before the call, because a refusal raises a message box as
    // well as a fatal code. They are locals, so each use starts with an empty record.
    FakeMessageBoxes boxes;
    FatalCapture fatal;
    EXPECT_TRUE(fatal.Run(f));
    EXPECT_EQ(0xE0000001u, fatal.code);
    // The fatal form matters because the next line indexes the first box. It leaves this helper,
    // not the test that called it, so the checks after ExpectRefused still run.
    ASSERT_EQ(1u, boxes.Count());
    EXPECT_NE(std::string::npos, boxes.Boxes()[0].text.find("L1000"));
}

}  // namespace

// The element sizes are part of what callers of the views rely on: 24 bytes is three doubles per
// point and 12 bytes is three 32-bit indexes per triangle. Normals are counted per point, hence 4
// and not 2.
TEST(KepCallingOrder, RegistersPointsThenTin)
{
    auto lib = RegisterSurface(TwoTriangles());
    EXPECT_EQ(2, lib->KEP_GetTinCount());
    EXPECT_EQ(4, lib->coordinateImage->count);
    EXPECT_EQ(24, lib->coordinateImage->size);
    EXPECT_EQ(2, lib->tinImage->count);
    EXPECT_EQ(12, lib->tinImage->size);
    EXPECT_EQ(4, lib->normalImage->count);
}

struct OutOfOrderCase {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing; they
    // get the library object as their argument.
    void (*call)(KEP_LIB_SUB_CLASS*);
    // Compared with the manager's pointCount once the refused call has ended. It is 4 where the
    // surface survives and 0 in the case that deletes the data before its refused call.
    long pointsAfter;
};

class KepRefusedCalls : public ::testing::TestWithParam<OutOfOrderCase> {};

TEST_P(KepRefusedCalls, EndInTheLibraryErrorWithoutWriting)
{
    auto lib = RegisterSurface(TwoTriangles());
    KEP_LIB_SUB_CLASS* p = lib.get();
    ExpectRefused([&] { GetParam().call(p); });
    // What was registered is untouched.
    EXPECT_EQ(GetParam().pointsAfter, p->KEP_GetManager()->pointCount);
}

// The surface has four points, so 4 is the first index past the end. In the last case the deletion
// also closes the open point registration, which is why the KEP_AddPoint after it is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, KepRefusedCalls,
    ::testing::Values(
        OutOfOrderCase{"PointWithoutStart", [](KEP_LIB_SUB_CLASS* l) { l->KEP_AddPoint(1, 2, 3, nullptr); }, 4},
        OutOfOrderCase{"PointEndWithoutStart", [](KEP_LIB_SUB_CLASS* l) { l->KEP_AddPointEnd(); }, 4},
        OutOfOrderCase{"TinWithoutStart", [](KEP_LIB_SUB_CLASS* l) { l->KEP_AddTin(0, 1, 2); }, 4},
        OutOfOrderCase{"TinEndWithoutStart", [](KEP_LIB_SUB_CLASS* l) { l->KEP_AddTinEnd(); }, 4},
        OutOfOrderCase{"TinIndexPastLastPoint", [](KEP_LIB_SUB_CLASS* l) { l->KEP_AddTinStart(); l->KEP_AddTin(0, 1, 4); }, 4},
        OutOfOrderCase{"TinNegativeIndex", [](KEP_LIB_SUB_CLASS* l) { l->KEP_AddTinStart(); l->KEP_AddTin(-1, 1, 2); }, 4},
        OutOfOrderCase{"PointDuringTin", [](KEP_LIB_SUB_CLASS* l) { l->KEP_AddTinStart(); l->KEP_AddPoint(0, 0, 0, nullptr); }, 4},
        OutOfOrderCase{"TinStartDuringPoints", [](KEP_LIB_SUB_CLASS* l) { l->KEP_AddPointStart(); l->KEP_AddTinStart(); }, 4},
        OutOfOrderCase{"PointAfterDeleteDuringRegistration",
                       [](KEP_LIB_SUB_CLASS* l) { l->KEP_AddPointStart(); l->KEP_DeleteData(1); l->KEP_AddPoint(0, 0, 0, nullptr); }, 0}),
    [](const ::testing::TestParamInfo<OutOfOrderCase>& i) { return std::string(i.param.name); });

// The four extra points get indexes 4 to 7, so (5, 5, 7) names existing points and is dropped for
// its repeated index, not refused for its range. The next triangle, (0, 1, 2), then becomes number
// 0.
TEST(KepCallingOrder, DegenerateTriangleIsDroppedWithoutTakingANumber)
{
    TestSurface s = TwoTriangles();
    for (int i = 0; i < 4; ++i) s.points.push_back({120.0 + i, 200, 10, {0, 0, 0}});
    auto lib = RegisterSurface(s);
    // Starting a TIN again discards the two triangles already registered; that is why the count
    // below is 1 and not 3.
    lib->KEP_AddTinStart();
    EXPECT_EQ(0, lib->KEP_AddTin(5, 5, 7));
    EXPECT_EQ(0, lib->KEP_AddTin(0, 1, 2));
    EXPECT_EQ(0, lib->KEP_AddTinEnd());
    ASSERT_EQ(1, lib->KEP_GetTinCount());
    KEP_TIN_POINT t;
    ASSERT_EQ(0, lib->KEP_GetManager()->GetTriangle(0, &t));
    EXPECT_EQ(0, t.p[0]);
    EXPECT_EQ(2, t.p[2]);
}

// An end without data is a success, not an error. With no points there is no extent to take an
// origin from, so originSet has to stay 0.
TEST(KepCallingOrder, EndsWithNothingAddedSucceedAndBuildNothing)
{
    KEP_LIB_SUB_CLASS lib;
    lib.KEP_Open(NULL);
    lib.KEP_AddPointStart();
    EXPECT_EQ(0, lib.KEP_AddPointEnd());
    EXPECT_EQ(0, lib.coordinateImage->count);
    EXPECT_EQ(0, lib.KEP_GetManager()->originSet);
    lib.KEP_AddTinStart();
    EXPECT_EQ(0, lib.KEP_AddTinEnd());
    EXPECT_EQ(0, lib.KEP_GetTinCount());
    EXPECT_EQ(0, lib.KEP_GetManager()->triangleCount);
}

// The count must be answerable before KEP_Open, while Contour() is still null, as well as on an
// opened object that holds no data.
TEST(KepTinCount, ZeroBeforeFirstOpenAndOnEmptyObject)
{
    KEP_LIB_SUB_CLASS lib;
    EXPECT_EQ(0, lib.KEP_GetTinCount());
    EXPECT_EQ(nullptr, lib.KEP_GetManager()->Contour());
    lib.KEP_Open(NULL);
    EXPECT_NE(nullptr, lib.KEP_GetManager()->Contour());
    EXPECT_EQ(0, lib.KEP_GetTinCount());
}

// The two flags say what is still there after deleting this kind, not what is deleted.
struct DeleteCase {
    long kind;
    bool points, tin;
};

class KepDeleteData : public ::testing::TestWithParam<DeleteCase> {};

TEST_P(KepDeleteData, CascadesFromItsKind)
{
    auto lib = RegisterSurface(TwoTriangles());
    KEP_LIB_MANAGER_CLASS* m = lib->KEP_GetManager();
    // Gives the object one outside frame, so that the deletion has something to remove or keep.
    m->outsideFrames.SetSize(1);
    lib->KEP_DeleteData(GetParam().kind);
    EXPECT_EQ(GetParam().points ? 4 : 0, m->pointCount);
    EXPECT_EQ(GetParam().points ? 4 : 0, lib->coordinateImage->count);
    EXPECT_EQ(GetParam().tin ? 2 : 0, lib->KEP_GetTinCount());
    EXPECT_EQ(GetParam().tin ? 2 : 0, lib->tinImage->count);
    EXPECT_EQ(GetParam().tin, m->triangleGrid != nullptr);
    // Frames go with kinds 1 and 2. Kind 3 removes the TIN and leaves them, and the values outside
    // 1 to 3 tried here, 0, 4 and 5, leave points, TIN and frames alone.
    const bool framesKept = GetParam().kind == 3 || GetParam().kind >= 4 || GetParam().kind == 0;
    EXPECT_EQ(framesKept ? 1 : 0, lib->KEP_GetOutsideFrameNumber());
    // The views never point at freed blocks.
    if (!GetParam().tin) {
            EXPECT_EQ(nullptr, lib->tinImage->data);
        }
    if (!GetParam().points) {
            EXPECT_EQ(nullptr, lib->coordinateImage->data);
        }
}

INSTANTIATE_TEST_SUITE_P(Kinds, KepDeleteData,
                         ::testing::Values(DeleteCase{1, false, false}, DeleteCase{2, true, false},
                                           DeleteCase{3, true, false}, DeleteCase{4, true, true},
                                           DeleteCase{0, true, true}, DeleteCase{5, true, true}));

// The z origin is the lowest height less 1, rounded: 3.5 - 1 = 2.5 gives 3. In plan the origin is
// the rounded midpoint, here the point itself, so 1000.4 gives 1000 and 2000.6 gives 2001.
TEST(KepOrigin, SinglePointWidensXYAndRoundsTheOrigin)
{
    TestSurface s;
    s.points = {{1000.4, 2000.6, 3.5, {9, 8, 7}}};
    auto lib = RegisterSurface(s);
    double ox, oy, oz, x0, y0, z0, x1, y1, z1;
    lib->KEP_GetOrigin(&ox, &oy, &oz);
    EXPECT_EQ(1000.0, ox);
    EXPECT_EQ(2001.0, oy);
    EXPECT_EQ(3.0, oz);  // 2.5 rounded away from zero
    lib->KEP_GetDataRange(&x0, &y0, &z0, &x1, &y1, &z1);
    // Ranges are relative to the origin: 1000.4 - 1000 = 0.4 and 2000.6 - 2001 = -0.4. A single
    // point has no width, so x and y are opened by 0.001 on each side, while z keeps its zero
    // height at 3.5 - 3 = 0.5.
    EXPECT_NEAR(0.4 - 0.001, x0, 1e-9);
    EXPECT_NEAR(0.4 + 0.001, x1, 1e-9);
    EXPECT_NEAR(-0.4 - 0.001, y0, 1e-9);
    EXPECT_NEAR(-0.4 + 0.001, y1, 1e-9);
    EXPECT_NEAR(0.5, z0, 1e-9);
    EXPECT_NEAR(0.5, z1, 1e-9);
}

// The x midpoint is (10.4 + 11.4) / 2 = 10.9, so 11. The y midpoint of exactly 0.5 must give 1,
// where rounding half to even would give 0. For z, 5 - 1 = 4.
TEST(KepOrigin, MidpointRoundsHalfAwayFromZero)
{
    TestSurface s;
    s.points = {{10.4, 0, 5, {0, 0, 0}}, {11.4, 1, 6, {0, 0, 0}}};
    auto lib = RegisterSurface(s);
    double ox, oy, oz;
    lib->KEP_GetOrigin(&ox, &oy, &oz);
    EXPECT_EQ(11.0, ox);
    EXPECT_EQ(1.0, oy);  // 0.5 away from zero
    EXPECT_EQ(4.0, oz);
}

TEST(KepOrigin, SecondRegistrationKeepsTheFirstOrigin)
{
    auto lib = RegisterSurface(TwoTriangles());
    double ox, oy, oz;
    lib->KEP_GetOrigin(&ox, &oy, &oz);
    // Opening again drops the four earlier points but not the origin, so the count below is 2.
    // Without this call the new points would be appended to the old ones.
    lib->KEP_Open(NULL);
    lib->KEP_AddPointStart();
    lib->KEP_AddPoint(ox, oy, oz, nullptr);
    lib->KEP_AddPoint(ox + 5, oy, oz, nullptr);
    EXPECT_EQ(0, lib->KEP_AddPointEnd());
    double nx, ny, nz;
    lib->KEP_GetOrigin(&nx, &ny, &nz);
    EXPECT_EQ(ox, nx);
    EXPECT_EQ(oy, ny);
    const DXYZ* p = static_cast<const DXYZ*>(lib->coordinateImage->data);
    ASSERT_EQ(2, lib->coordinateImage->count);
    EXPECT_EQ(0.0, p[0].x);
    EXPECT_EQ(0.0, p[0].y);
    EXPECT_EQ(0.0, p[0].z);
}

TEST(KepPoints, AppendingAgainKeepsEarlierPointsAndColours)
{
    auto lib = RegisterSurface(TwoTriangles());
    lib->KEP_AddPointStart();
    lib->KEP_AddPoint(105, 205, 11, nullptr);
    EXPECT_EQ(0, lib->KEP_AddPointEnd());
    ASSERT_EQ(5, lib->coordinateImage->count);
    // Three bytes per point: bytes 3 to 5 belong to point 1, which was given 4, 5, 6. Bytes 12 to
    // 14 belong to the appended point, whose null colour is stored as zeros.
    const unsigned char* c = static_cast<const unsigned char*>(lib->colourImage->data);
    EXPECT_EQ(4, c[3]);
    EXPECT_EQ(6, c[5]);
    EXPECT_EQ(0, c[12]);
    EXPECT_EQ(0, c[14]);
    // The new start dropped the TIN.
    EXPECT_EQ(0, lib->KEP_GetTinCount());
}

TEST(KepPoints, CapacityGrowsInStepsOfTenMillion)
{
    KEP_LIB_SUB_CLASS lib;
    lib.KEP_Open(NULL);
    lib.KEP_AddPointStart();
    KEP_LIB_MANAGER_CLASS* m = lib.KEP_GetManager();
    EXPECT_EQ(10000000, m->PointCapacity());
    // Appends straight to the manager, 1024 points to a row: i = 1024 becomes (0, 1). The last of
    // the 10,000,001 points is the first that does not fit, and it causes the growth to
    // 20,000,000.
    for (long i = 0; i < 10000001; ++i) m->AppendPoint(i & 1023, i >> 10, 0, nullptr);
    EXPECT_EQ(20000000, m->PointCapacity());
    EXPECT_EQ(10000001, m->PointsBeingRegistered());
    // No KEP_AddPointEnd has run, so this also shows that deleting releases the storage of a
    // registration still in progress.
    lib.KEP_DeleteData(1);
    EXPECT_EQ(0, m->PointCapacity());
}

TEST(KepMeshArrays, EmptyForFortyThousandPointsOrFewer)
{
    auto lib = RegisterSurface(GridSurface(10, 0, 0, 1, [](double, double) { return 1.0; }));
    // These start uninitialised on purpose: the zeros and the null checked below must have been
    // written by the call. The surface has 11 x 11 = 121 points, far below the limit.
    long n, size;
    void* data;
    lib->KEP_GetPointArrayF(&n, &size, &data);
    EXPECT_EQ(0, n);
    EXPECT_EQ(0, size);
    EXPECT_EQ(nullptr, data);
    lib->KEP_GetMeshColourArray(&n, &size, &data);
    EXPECT_EQ(nullptr, data);
    lib->KEP_GetMeshNormalArray(&n, &size, &data);
    EXPECT_EQ(nullptr, data);
}

// The registration must stay silent first, so that the one line counted at the end can come from
// the division made here and from nothing else.
TEST(KepFloatingGuard, ReportsAFaultOnceNamingTheFunction)
{
    SeamOverride<void(WINAPI*)(LPCSTR)> capture(SEAM_KepDebugOutput, CaptureDebug);
    g_debugLines.clear();
    auto lib = RegisterSurface(TwoTriangles());
    EXPECT_TRUE(g_debugLines.empty());
    // A fault left pending by the caller is reported by the next guard, before its work.
    unsigned saved = _controlfp(0, 0);
    // Masks the floating-point exceptions so that the division sets a status flag instead of
    // trapping. The volatile operands keep the compiler from working out the quotient in advance.
    _controlfp(0x8001F, 0x8031F);
    volatile double zero = 0.0;
    volatile double r = 1.0 / zero;
    (void)r;
    // Puts the control word back but leaves the status flag set; that flag is what a later guard
    // finds.
    _controlfp(saved, 0x8031F);
    // The expected text names the second of these calls, so KEP_GetTinCount leaves the flag
    // pending. KEP_GetOutsideFrameNumber reports and clears it, and the third call has nothing
    // left to report.
    lib->KEP_GetTinCount();
    lib->KEP_GetOutsideFrameNumber();
    lib->KEP_GetExclusionFrameNumber();
    ASSERT_EQ(1u, g_debugLines.size());
    EXPECT_NE(std::string::npos, g_debugLines[0].find("ゼロによる割り算"));
    // The wording says the error arose before the function was called, which puts the blame on the
    // caller and not on the function named.
    EXPECT_NE(std::string::npos, g_debugLines[0].find("関数[KEP_GetOutsideFrameNumber]が呼ばれる前に"));
}

TEST(KepFloatingGuard, StatusTextsInTableOrder)
{
    SeamOverride<void(WINAPI*)(LPCSTR)> capture(SEAM_KepDebugOutput, CaptureDebug);
    g_debugLines.clear();
    // Flags are sticky, so one left by earlier work would make the first check return 1.
    _clearfp();
    EXPECT_EQ(0, KEP_CheckFloatingStatus(1, "X"));
    unsigned saved = _controlfp(0, 0);
    _controlfp(0x8001F, 0x8031F);
    volatile double big = 1e308, zero = 0.0;
    // 1e308 * 10 is beyond the largest double, about 1.8e308, so it raises overflow. The next
    // division raises invalid, leaving two faults pending at once.
    volatile double a = big * 10.0;      // overflow
    volatile double b = zero / zero;     // invalid
    (void)a;
    (void)b;
    _controlfp(saved, 0x8031F);
    // Returns 1 when it reported something and clears the status as it does so, which is why the
    // same call repeated returns 0.
    EXPECT_EQ(1, KEP_CheckFloatingStatus(1, "KEP_AddTinEnd"));
    EXPECT_EQ(0, KEP_CheckFloatingStatus(1, "KEP_AddTinEnd"));
    ASSERT_EQ(1u, g_debugLines.size());
    // Although invalid is pending too, the single line speaks of overflow alone: the first match
    // in the table decides the text. The first argument 1 selects the wording for an error inside
    // the named function.
    EXPECT_EQ(std::string("FLOATING ERROR  実数演算でオーバーフローが発生した。\n関数[KEP_AddTinEnd]内でエラーが発生しました。\n"),
              g_debugLines[0]);
}

TEST(KepFloatingGuard, ApiRunsMaskedAndRestoresTheCallersControlWord)
{
    unsigned saved = _controlfp(0, 0);
    // Clears old flags before the exceptions are unmasked, so that a leftover cannot fire here.
    _clearfp();
    _controlfp(0x1, 0x8031F);  // the GUI thread's word: only inexact masked
    // Read back instead of assuming the value just set, and cut to the same bits as the comparison
    // after the calls.
    const unsigned gui = _controlfp(0, 0) & 0x8031F;
    // A registration and queries on it run through without trapping.
    auto lib = RegisterSurface(GridSurface(30, 0, 0, 0.1, [](double x, double y) { return x * 1e-300 * y; }));
    CArray<long, long> area;
    lib->KEP_GetTinInArea(-1, -1, 1, 1, &area);
    // Checked before the test restores its own word, since afterwards a word left changed by the
    // library would be hidden.
    EXPECT_EQ(gui, _controlfp(0, 0) & 0x8031F);
    _clearfp();
    _controlfp(saved, 0x8031F);
}

// Index 12 is the last with a text. Outside the table the answer is an empty string and not null,
// so it can be displayed without a check.
TEST(KepStages, TextsAndEmptyOutsideTheTable)
{
    EXPECT_STREQ("座標準備計算...", KEP_StageText(2));
    EXPECT_STREQ("TIN準備計算...", KEP_StageText(9));
    EXPECT_STREQ("等高線作成...", KEP_StageText(12));
    EXPECT_STREQ("", KEP_StageText(13));
    EXPECT_STREQ("", KEP_StageText(-1));
}

namespace {
DWORD g_tick = 0;
// Each reading is 1000 ms after the one before, so code that waits for time to pass before a
// progress step does not have to wait for real.
DWORD WINAPI FakeTick() { return g_tick += 1000; }
}  // namespace

TEST(KepCancel, WithoutAProgressWindowARegistrationIsNeverThrownAway)
{
    SeamOverride<DWORD(WINAPI*)(void)> tick(SEAM_GetTickCount, FakeTick);
    // Makes sure no window is left open by another test. A missing window must not be read as a
    // cancel: RegisterSurface expects 0 from both ends, and all 14,641 points and 28,800 triangles
    // must remain.
    APP_CloseProgress(APP_ProgressWindow);
    auto lib = RegisterSurface(GridSurface(120, 0, 0, 1, [](double x, double) { return x; }));
    EXPECT_EQ(121 * 121, lib->coordinateImage->count);
    EXPECT_EQ(2 * 120 * 120, lib->KEP_GetTinCount());
}

namespace {
// Closes the progress window at the first step, as the user's abort would.
DWORD WINAPI AbortingTick()
{
    // The clock is read from inside the end operation, so closing the window here makes the abort
    // arrive in the middle of the work.
    APP_CloseProgress(APP_ProgressWindow);
    return g_tick += 1000;
}
}  // namespace

TEST(KepCancel, AbortOfAnOpenProgressWindowDeletesThePoints)
{
    APP_OpenProgress(APP_ProgressWindow, NULL, "t", 0, 0, 1, 1, 0);
    KEP_LIB_SUB_CLASS lib;
    lib.KEP_Open(NULL);
    lib.KEP_AddPointStart();
    for (int i = 0; i < 30000; ++i) lib.KEP_AddPoint(i % 173, i / 173, i % 7, nullptr);
    {
        // Installed just for the end call and removed at the closing brace, so the adding of
        // points above runs on the normal clock.
        SeamOverride<DWORD(WINAPI*)(void)> tick(SEAM_GetTickCount, AbortingTick);
        EXPECT_EQ(1, lib.KEP_AddPointEnd());
    }
    EXPECT_EQ(0, lib.coordinateImage->count);
    EXPECT_EQ(0, lib.KEP_GetManager()->pointCount);
    // The window object is still readable after closing. Its first line names the stage that was
    // running, which shows that the abort hit the coordinate preparation.
    EXPECT_STREQ("座標準備計算...", APP_ProgressWindow->lines[0]);
}

TEST(KepCancel, AbortDuringTinPreparationDeletesOnlyTheTin)
{
    // Registered before the progress window opens, so this first pass completes. The same surface
    // is built again below just for its triangle list.
    auto lib = RegisterSurface(GridSurface(120, 0, 0, 1, [](double x, double) { return x; }));
    TestSurface s = GridSurface(120, 0, 0, 1, [](double x, double) { return x; });
    APP_OpenProgress(APP_ProgressWindow, NULL, "t", 0, 0, 1, 1, 0);
    lib->KEP_AddTinStart();
    for (const KEP_TIN_POINT& t : s.triangles) lib->KEP_AddTin(t.p[0], t.p[1], t.p[2]);
    {
        SeamOverride<DWORD(WINAPI*)(void)> tick(SEAM_GetTickCount, AbortingTick);
        // A cancelled TIN end returns 1 like a cancelled point end, but it rolls back one step
        // only: the points come from an end that had already succeeded, so they stay.
        EXPECT_EQ(1, lib->KEP_AddTinEnd());
    }
    EXPECT_EQ(0, lib->KEP_GetTinCount());
    EXPECT_EQ(0, lib->tinImage->count);
    EXPECT_EQ(121 * 121, lib->coordinateImage->count);
    EXPECT_STREQ("TIN準備計算...", APP_ProgressWindow->lines[0]);
}

// The second argument tells whether the entry's current object belongs to someone else. With 0 the
// call disposes of the old object; with 1 it leaves it to its owner.
TEST(KepRecreate, DeletesOwnedObjectOnly)
{
    KEP_LIB_SUB_CLASS* entry = nullptr;
    KEP_LIB_SUB_CLASS* first = KEP_RecreateLibrary(&entry, 0);
    EXPECT_EQ(first, entry);
    KEP_LIB_SUB_CLASS* shared = first;
    // Not owned: the other entry's object survives.
    KEP_LIB_SUB_CLASS* second = KEP_RecreateLibrary(&entry, 1);
    EXPECT_NE(shared, second);
    // Opening the first object shows it is still usable after the entry was given a new one. From
    // here the test owns it and has to delete it.
    shared->KEP_Open(NULL);
    delete shared;
    // The flag is 0 again, so second is disposed of by this call and must not be used afterwards.
    // The test deletes just the object that entry holds at the end.
    KEP_RecreateLibrary(&entry, 0);
    delete entry;

    // The entry form: the flag is left as it was.
    struct Entry {
        KEP_LIB_SUB_CLASS* object;
        long long value;
        unsigned char notOwned;
    } e{nullptr, 0, 0};
    KEP_LIB_SUB_CLASS* a = KEP_RecreateLibrary(&e);
    EXPECT_EQ(a, e.object);
    // Replaces the object that a points to, because notOwned is 0; a is not to be used after this.
    // The flag is read by the call but not changed.
    KEP_RecreateLibrary(&e);
    EXPECT_EQ(0, e.notOwned);
    delete e.object;
}

TEST(KepWorkFiles, PathsAndDeletionOnlyInsideAWorkFolder)
{
    KEP_LIB_SUB_CLASS lib;
    lib.KEP_Open(NULL);
    KEP_LIB_MANAGER_CLASS* m = lib.KEP_GetManager();
    CString path;
    m->MakeWorkFilePath(&path, KEP_WORK_FILE_08, 1);
    // With no folder set the path is just a separator and the name.
    EXPECT_STREQ("\\KEP_DATA08.tmp", (const char*)path);
    char dir[MAX_PATH];
    GetTempPathA(MAX_PATH, dir);
    // GetTempPathA returns a path that ends in a backslash, so the name can be appended directly.
    std::string folder = std::string(dir) + "kep_work_test";
    CreateDirectoryA(folder.c_str(), NULL);
    m->SetWorkFolders("", (folder + "\\").c_str());
    m->MakeWorkFilePath(&path, KEP_WORK_FILE_09, 1);
    EXPECT_EQ(folder + "\\KEP_DATA09.tmp", std::string((const char*)path));
    // The handle is closed at once because the file is opened without sharing, and an open handle
    // would prevent its deletion.
    HANDLE h = CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    CloseHandle(h);
    // A folder of the other name is never touched.
    std::string other = folder + "\\KEP_DATA08.tmp";
    // A directory takes the name of the other work file. Deleting kind 4 removes the file 09 but
    // must leave this directory standing.
    CreateDirectoryA(other.c_str(), NULL);
    lib.KEP_DeleteData(4);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(path));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(other.c_str()));
    // The inner directory goes first, since RemoveDirectoryA works on empty directories only.
    RemoveDirectoryA(other.c_str());
    RemoveDirectoryA(folder.c_str());
}

TEST(KepBadInput, NonFinitePointsNeverReachAnArray)
{
    // A NaN point is kept but lies in no cell; the rest of the surface works.
    TestSurface s = GridSurface(10, 0, 0, 1, [](double x, double) { return x; });
    s.points.push_back({NAN, 5, 5, {0, 0, 0}});
    // The NaN point has index 121, after the 11 x 11 grid points, and is joined to points 0 and 1,
    // so the TIN contains a triangle with an unusable corner.
    s.triangles.push_back({{(int32_t)s.points.size() - 1, 0, 1}});
    auto lib = RegisterSurface(s);
    EXPECT_EQ(122, lib->coordinateImage->count);
    const KEP_LIB_MANAGER_CLASS* m = lib->KEP_GetManager();
    double ox, oy, oz;
    lib->KEP_GetOrigin(&ox, &oy, &oz);
    // GetTopHeight works in coordinates relative to the origin, in and out: the origin is taken
    // from x and y and added back to the height. The heights equal x, hence 5.5.
    EXPECT_NEAR(5.5, m->GetTopHeight(5.5 - ox, 5.25 - oy, nullptr, nullptr) + oz, 1e-9);

    // An infinite coordinate leaves no usable grid: the end reports failure and keeps nothing.
    KEP_LIB_SUB_CLASS bad;
    bad.KEP_Open(NULL);
    bad.KEP_AddPointStart();
    bad.KEP_AddPoint(0, 0, 0, nullptr);
    bad.KEP_AddPoint(INFINITY, 0, 0, nullptr);
    EXPECT_EQ(1, bad.KEP_AddPointEnd());
    EXPECT_EQ(0, bad.coordinateImage->count);
    EXPECT_EQ(nullptr, bad.coordinateImage->data);
}

namespace {
LONG CatchCode(EXCEPTION_POINTERS* ep, void* ctx)
{
    *static_cast<DWORD*>(ctx) = ep->ExceptionRecord->ExceptionCode;
    // Unwinds to the guard instead of searching further, so the test goes on to restore the
    // control word and can then check the code.
    return EXCEPTION_EXECUTE_HANDLER;
}
}  // namespace

TEST(KepBadInput, LookUpsOnTheGuiThreadsControlWordNeverTrapOnANaNCorner)
{
    TestSurface s = GridSurface(10, 0, 0, 1, [](double x, double) { return x; });
    s.points.push_back({NAN, NAN, NAN, {0, 0, 0}});
    s.triangles.push_back({{(int32_t)s.points.size() - 1, 0, 1}});
    auto lib = RegisterSurface(s);
    const KEP_LIB_MANAGER_CLASS* m = lib->KEP_GetManager();
    double ox, oy, oz;
    lib->KEP_GetOrigin(&ox, &oy, &oz);
    // Stays 0 unless the handler writes to it, so it doubles as the sign that no exception
    // occurred.
    DWORD code = 0;
    double h = 0;
    unsigned saved = _controlfp(0, 0);
    _clearfp();
    // Unmasks the invalid operation among others. An ordered comparison such as less-than with a
    // NaN raises it, so a look-up that compares with the bad corner would end in CatchCode.
    _controlfp(0x1, 0x8031F);
    SEH_Guard([&] {
        // A step of 0.25 is exact in binary, so the loop ends exactly on 10.5. It starts and ends
        // outside the surface, and y = 0.1 keeps close to points 0 and 1, where the NaN triangle
        // is attached.
        for (double x = -0.5; x <= 10.5; x += 0.25) {
            h = m->GetTopHeight(x - ox, 0.1 - oy, nullptr, nullptr);
            CArray<long, long> at;
            m->GetTrianglesAtPoint(x - ox, 0.1 - oy, &at);
        }
    }, CatchCode, &code);
    // The look-ups may have left flags behind, so they are dropped before the earlier control word
    // returns.
    _clearfp();
    _controlfp(saved, 0x8031F);
    EXPECT_EQ(0u, code);
    EXPECT_EQ(DBL_MAX, h);  // x = 10.5 lies outside
}

namespace {
// A handler that, like a command run from the progress window's message pump, tries to
// delete the data while the end operation builds on it.
class MeddlingLibrary : public KEP_LIB_CLASS {
public:
    void OnAdvance(long long) override
    {
        if (!meddled) {
            // Set before the call because a refused KEP_DeleteData does not come back here. It
            // also limits the attempt to one.
            meddled = true;
            KEP_DeleteData(1);
        }
    }
    bool meddled = false;
};
}  // namespace

TEST(KepCallingOrder, DeletingWhileAnEndBuildsIsRefused)
{
    MeddlingLibrary lib;
    lib.KEP_Open(NULL);
    lib.KEP_AddPointStart();
    for (int i = 0; i < 500; ++i) lib.KEP_AddPoint(i % 25, i / 25, 0, nullptr);
    // The refusal arises in the nested KEP_DeleteData but ends the whole end operation, so it is
    // caught around KEP_AddPointEnd.
    ExpectRefused([&] { lib.KEP_AddPointEnd(); });
    // Shows that OnAdvance really ran; otherwise some other refusal could satisfy the check above.
    EXPECT_TRUE(lib.meddled);
}
