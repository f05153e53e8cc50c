// The evaluation's numbers against references computed here: the classes and their rounding,
// the deviations of clouds at known offsets above and below tilted, folded and overlapping
// surfaces (points outside every frame, beyond 1 m, over a hole, on shared edges), the
// counts, the mean, the area, the density and the report text, and one thread against all.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "construct/eval_core.h"
#include "data/point_layer.h"
#include "data/registered_data.h"
#include "survey3d/kep_lib.h"
#include "survey3d/kep_manager.h"

namespace {

// ---- classes and rounding ----------------------------------------------------------------

TEST(EvalClasses, BoundariesWithM150AsATable)
{
    const struct {
        int d, cls;
    } cases[] = {{150, 0}, {151, 0}, {149, 1}, {120, 1}, {119, 2}, {75, 2}, {74, 3}, {31, 3},
                 {30, 4}, {0, 4}, {-30, 4}, {-31, 5}, {-75, 5}, {-76, 6}, {-120, 6}, {-121, 7},
                 {-149, 7}, {-150, 8}, {-900, 8}};
    EVAL_CLASS_LIMITS l = EVAL_ClassLimits(150);
    EXPECT_EQ(30, l.t20);
    EXPECT_EQ(75, l.t50);
    EXPECT_EQ(120, l.t80);
    for (const auto& c : cases)
        EXPECT_EQ(c.cls, EVAL_ClassOf(c.d, l)) << c.d;
}

TEST(EvalClasses, FractionsOfTheMaximumAreTruncatedAndTheMinimumTakesNoPart)
{
    EVAL_CLASS_LIMITS l = EVAL_ClassLimits(37);
    EXPECT_EQ(7, l.t20);   // 7.4
    EXPECT_EQ(18, l.t50);  // 18.5
    EXPECT_EQ(29, l.t80);  // 29.6
    EVAL_CLASS_LIMITS m = EVAL_ClassLimits(100);
    EXPECT_EQ(6, EVAL_ClassOf(-60, m));
    EXPECT_EQ(8, EVAL_ClassOf(-100, m));
}

TEST(EvalClasses, MillimetresRoundHalfAwayFromZero)
{
    const struct {
        double metres;
        int mm;
    } cases[] = {{0.0005, 1}, {-0.0005, -1}, {0.0004, 0}, {-0.0004, 0}, {0.0015, 2}, {-0.0025, -3},
                 {0.1234, 123}, {-0.9996, -1000}, {0.0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c.mm, EVAL_DeviationMm(c.metres)) << c.metres;
}

TEST(EvalClasses, StandardValuesOutOfRangeAreRefused)
{
    const struct {
        int maximum, minimum, refused;
    } cases[] = {{150, -150, 0}, {100, -50, 0}, {150, 150, 1}, {100, 120, 1}, {-10, -50, 1}, {0, -5, 1},
                 {1000, -1000, 0}, {1001, -150, 1}, {150, -1001, 1}, {1, 0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c.refused, EVAL_CheckStandardValues(c.maximum, c.minimum)) << c.maximum << " " << c.minimum;
}

TEST(EvalClasses, ColourTableRows)
{
    EVAL_InitColourTable();
    EVAL_InitColourTable();  // built once
    ASSERT_EQ(9, EVAL_COLOUR_TABLE.GetSize());
    const int rgb[9][3] = {{255, 0, 0}, {255, 150, 0}, {255, 200, 50}, {200, 255, 0}, {0, 255, 0},
                           {50, 200, 255}, {100, 100, 255}, {50, 10, 255}, {200, 0, 255}};
    const double pct[9] = {100, 80, 50, 20, 0, -20, -50, -80, -100};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(rgb[i][0], EVAL_COLOUR_TABLE[i].r);
        EXPECT_EQ(rgb[i][1], EVAL_COLOUR_TABLE[i].g);
        EXPECT_EQ(rgb[i][2], EVAL_COLOUR_TABLE[i].b);
        EXPECT_EQ(pct[i], EVAL_COLOUR_TABLE[i].percentage);
    }
}

// ---- surfaces and clouds -----------------------------------------------------------------

struct V3 {
    double x, y, z;
};
V3 Sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

struct Surface {
    std::vector<V3> v;
    std::vector<std::array<int, 3>> t;
};

// A grid surface over [x0, x0 + nx * step] x [y0, y0 + ny * step] with heights h(x, y); cells
// for which skip(c, r) holds are left out (holes). Triangles run counter-clockwise in plan.
template <class H, class S>
Surface Grid(double x0, double y0, int nx, int ny, double step, H h, S skip)
{
    Surface s;
    for (int r = 0; r <= ny; ++r)
        for (int c = 0; c <= nx; ++c) {
            double x = x0 + c * step, y = y0 + r * step;
            s.v.push_back({x, y, h(x, y)});
        }
    for (int r = 0; r < ny; ++r)
        for (int c = 0; c < nx; ++c) {
            if (skip(c, r))
                continue;
            int a = c + r * (nx + 1), b = a + 1, d = a + nx + 1, e = d + 1;
            s.t.push_back({a, b, e});
            s.t.push_back({a, e, d});
        }
    return s;
}

// The reference of one point: the signed distance A = n.(P - V1) along the upward unit normal n
// of the triangle (positive above it), over the triangles whose foot of the perpendicular lies
// on them (barycentric test), the smallest |A| within 1 m; none when there is no such triangle.
bool Reference(const Surface& s, V3 p, double* A)
{
    bool found = false;
    double best = 2.0;
    for (const auto& t : s.t) {
        V3 a = s.v[t[0]], b = s.v[t[1]], c = s.v[t[2]];
        V3 n = Cross(Sub(b, a), Sub(c, a));
        double len = std::sqrt(Dot(n, n));
        double up = n.z < 0 ? -1.0 : 1.0;
        V3 u = {up * n.x / len, up * n.y / len, up * n.z / len};
        double d = Dot(u, Sub(p, a));
        if (std::fabs(d) > 1.0)
            continue;
        V3 f = {p.x - d * u.x, p.y - d * u.y, p.z - d * u.z};
        // Barycentric coordinates of the foot.
        V3 e0 = Sub(b, a), e1 = Sub(c, a), q = Sub(f, a);
        double d00 = Dot(e0, e0), d01 = Dot(e0, e1), d11 = Dot(e1, e1), d20 = Dot(q, e0), d21 = Dot(q, e1);
        double den = d00 * d11 - d01 * d01;
        double bv = (d11 * d20 - d01 * d21) / den, bw = (d00 * d21 - d01 * d20) / den;
        if (bv < -1e-9 || bw < -1e-9 || bv + bw > 1 + 1e-9)
            continue;
        if (std::fabs(d) < std::fabs(best)) {
            best = d;
            found = true;
        }
    }
    *A = best;
    return found;
}

int RoundMm(double metres)
{
    double mm = metres * 1000.0;
    return (int)(mm < 0 ? -std::floor(-mm + 0.5) : std::floor(mm + 0.5));
}

// The class table, written out again.
int ClassOf150(int d)
{
    if (d >= 150) return 0;
    if (d >= 120) return 1;
    if (d >= 75) return 2;
    if (d > 30) return 3;
    if (d >= -30) return 4;
    if (d >= -75) return 5;
    if (d >= -120) return 6;
    if (d > -150) return 7;
    return 8;
}

class Fixture : public ::testing::Test {
protected:
    REGISTERED_DATA_CLASS data;
    std::vector<Surface> surfaces;  // by entry number (entry 0 stays empty)

    void SetUp() override { surfaces.resize(1); }

    void AddSurface(const Surface& s, const char* name)
    {
        INT_PTR n = data.surfaceObjects.GetSize();
        data.surfaceObjects.SetSize(n + 1);
        data.tinEntries.SetSize(n + 1);
        KEP_LIB_SUB_CLASS* lib = new KEP_LIB_SUB_CLASS;
        lib->KEP_Open(NULL);
        lib->KEP_DeleteData(1);
        lib->KEP_AddPointStart();
        for (const V3& p : s.v)
            lib->KEP_AddPoint(p.x, p.y, p.z, nullptr);
        ASSERT_EQ(0, lib->KEP_AddPointEnd());
        lib->KEP_AddTinStart();
        for (const auto& t : s.t)
            lib->KEP_AddTin(t[0], t[1], t[2]);
        ASSERT_EQ(0, lib->KEP_AddTinEnd());
        lib->KEP_GetManager()->BuildFrames();
        data.surfaceObjects[n].object = lib;
        data.surfaceObjects[n].notOwned = 0;
        data.surfaceObjects[n].value = n;
        data.tinEntries[n].name = name;
        data.tinEntries[n].style = data.tinDisplay.style;
        data.tinEntries[n].style.surfaceFlag = 1;
        surfaces.push_back(s);
    }

    INT_PTR AddCloud(const std::vector<V3>& points)
    {
        INT_PTR i = DATA_AddPointLayer(&data, "cloud");
        POINT_LAYER_RECORD& L = data.pointLayers[i];
        for (const V3& p : points)
            L.P_array.Add(DXYZ{p.x, p.y, p.z});
        IMP_FinishRegistration(&L);
        L.fileColours.SetSize(L.P_array.GetSize());
        for (INT_PTR k = 0; k < L.fileColours.GetSize(); ++k)
            L.fileColours[k] = S_PATCH_NORMAL{1, 2, 3};
        data.pointEntries[i].shown = 1;
        return i;
    }
};

// A point at perpendicular offset t from the plane z = a + b x + c y above (x, y) along its
// upward normal.
V3 OnTilted(double a, double b, double c, double x, double y, double t)
{
    double len = std::sqrt(b * b + c * c + 1);
    return {x - b / len * t, y - c / len * t, a + b * x + c * y + t / len};
}

struct Expect {
    V3 p;
    bool counted;  // extracted and within 1 m
    int mm;
};

TEST_F(Fixture, TiltedSurfaceWithAHoleAndAnOverlappingSecondSurface)
{
    // Surface 1: z = 10 + 0.1 x + 0.05 y over 20 x 20 m in 2 m cells, without the 4 x 4 m
    // square [8, 12] x [8, 12] (a hole). Surface 2: z = 10.5 + 0.02 x, 8 x 4 m over
    // [16, 24] x [0, 4], overlapping surface 1 in [16, 20] x [0, 4].
    auto h1 = [](double x, double y) { return 10 + 0.1 * x + 0.05 * y; };
    Surface s1 = Grid(0, 0, 10, 10, 2.0, h1, [](int c, int r) { return c >= 4 && c <= 5 && r >= 4 && r <= 5; });
    auto h2 = [](double x, double) { return 10.5 + 0.02 * x; };
    Surface s2 = Grid(16, 0, 4, 2, 2.0, h2, [](int, int) { return false; });
    AddSurface(s1, "one");
    AddSurface(s2, "two");

    // Offsets (m) along the upward normal: the deviations they must give (positive above).
    const double offsets[] = {0.2, 0.15, 0.121, 0.12, 0.031, 0.03, 0.0, -0.031, -0.075, -0.12, -0.149, -0.15, -0.9};
    std::vector<V3> cloud;
    int k = 0;
    for (int j = 0; j < 9; ++j)
        for (int i = 0; i < 9; ++i) {
            double x = 1.3 + 2 * i, y = 0.7 + 2 * j;
            if (x > 7.5 && x < 12.5 && y > 7.5 && y < 12.5)
                continue;  // the hole: below
            cloud.push_back(OnTilted(10, 0.1, 0.05, x, y, offsets[k++ % 13]));
        }
    const size_t regular = cloud.size();
    // Beyond 1 m above and below: extracted, no deviation.
    cloud.push_back(OnTilted(10, 0.1, 0.05, 3.3, 5.1, 1.2));
    cloud.push_back(OnTilted(10, 0.1, 0.05, 5.3, 3.1, -1.5));
    // Outside every frame.
    cloud.push_back({-3, 5, h1(-3, 5)});
    cloud.push_back({30, 2, 10.5});
    // Over the hole (on the plane and above it).
    cloud.push_back({10.1, 9.9, h1(10.1, 9.9)});
    cloud.push_back({9.0, 11.0, h1(9.0, 11.0) + 0.01});
    // On a shared diagonal edge, on a shared grid edge and on the outside frame.
    cloud.push_back({3, 3, h1(3, 3)});
    cloud.push_back({6, 5, h1(6, 5)});
    cloud.push_back({0, 5, h1(0, 5)});
    // In the overlap: evaluated once, against surface 1 (the lower entry).
    cloud.push_back(OnTilted(10, 0.1, 0.05, 17.3, 1.3, 0.05));
    // On surface 2 only, 40 mm above its plane along the normal.
    cloud.push_back(OnTilted(10.5, 0.02, 0, 22.3, 1.3, 0.04));
    cloud.push_back(OnTilted(10.5, 0.02, 0, 23.1, 3.1, -0.08));
    INT_PTR layer = AddCloud(cloud);

    // The references.
    auto insideFrames = [&](V3 p) {
        bool in1 = p.x >= 0 && p.x <= 20 && p.y >= 0 && p.y <= 20 && !(p.x > 8 && p.x < 12 && p.y > 8 && p.y < 12);
        bool in2 = p.x >= 16 && p.x <= 24 && p.y >= 0 && p.y <= 4;
        return in1 || in2;
    };
    std::vector<int> expected(cloud.size(), 32767);
    std::vector<bool> extracted(cloud.size(), false);
    for (size_t i = 0; i < cloud.size(); ++i) {
        extracted[i] = insideFrames(cloud[i]);
        if (!extracted[i])
            continue;
        for (size_t s = 1; s < surfaces.size(); ++s) {
            double A;
            if (Reference(surfaces[s], cloud[i], &A)) {
                expected[i] = RoundMm(A);
                break;
            }
        }
    }
    // The reference agrees with the offsets by construction (a check of the fixture).
    for (size_t i = 0; i < regular; ++i)
        ASSERT_EQ(RoundMm(offsets[i % 13]), expected[i]) << i;
    ASSERT_EQ(32767, expected[regular]);
    ASSERT_EQ(32767, expected[regular + 1]);
    ASSERT_EQ(50, expected[regular + 9]);
    ASSERT_EQ(40, expected[regular + 10]);
    ASSERT_EQ(-80, expected[regular + 11]);

    EVAL_PARAMS params = {0, 150, -150};
    EVAL_SURFACE_POINTS list;
    CArray<long, long>& points = list.points;
    CArray<short, short>& layers = list.layers;
    CArray<short, short> deviations;
    EVAL_STATS stats;
    long n = EVAL_Evaluate(&data, params, &list, &deviations, &stats);

    // Every extracted point once, with its deviation.
    size_t extractedCount = 0;
    for (bool e : extracted) extractedCount += e;
    ASSERT_EQ((long)extractedCount, n);
    std::vector<int> seen(cloud.size(), 0);
    for (long q = 0; q < n; ++q) {
        ASSERT_EQ(layer, layers[q]);
        long i = points[q];
        ASSERT_TRUE(extracted[i]) << i;
        ++seen[i];
        EXPECT_EQ(expected[i], deviations[q]) << "point " << i << " at " << cloud[i].x << ", " << cloud[i].y;
    }
    for (size_t i = 0; i < cloud.size(); ++i)
        EXPECT_EQ(extracted[i] ? 1 : 0, seen[i]) << i;

    // Counts, mean, area and density from the references.
    long classes[9] = {0}, N = 0, outside = 0;
    double sum = 0;
    for (size_t i = 0; i < cloud.size(); ++i) {
        if (!extracted[i] || expected[i] == 32767)
            continue;
        int c = ClassOf150(expected[i]);
        ++classes[c];
        ++N;
        if (c == 0 || c == 8) ++outside;
        else sum += expected[i];
    }
    for (int c = 0; c < 9; ++c)
        EXPECT_EQ(classes[c], stats.classes[c]) << "class " << c;
    EXPECT_EQ(N, stats.withDeviation);
    EXPECT_EQ(outside, stats.outside);
    EXPECT_EQ((long)(sum / (N - outside)), stats.mean);
    // 400 m2 less the 16 m2 hole, and 32 m2 of the second surface.
    EXPECT_NEAR(384.0 + 32.0, stats.area, 1e-9);

    // Colours: class colours on the evaluated points, the others untouched.
    const int rgb[9][3] = {{255, 0, 0}, {255, 150, 0}, {255, 200, 50}, {200, 255, 0}, {0, 255, 0},
                           {50, 200, 255}, {100, 100, 255}, {50, 10, 255}, {200, 0, 255}};
    const POINT_LAYER_RECORD& L = data.pointLayers[layer];
    for (size_t i = 0; i < cloud.size(); ++i) {
        const S_PATCH_NORMAL& c = L.fileColours[i];
        if (extracted[i] && expected[i] != 32767) {
            int k2 = ClassOf150(expected[i]);
            EXPECT_EQ(rgb[k2][0], c.r) << i;
            EXPECT_EQ(rgb[k2][1], c.g) << i;
            EXPECT_EQ(rgb[k2][2], c.b) << i;
        } else {
            EXPECT_EQ(1, c.r) << i;
            EXPECT_EQ(3, c.b) << i;
        }
    }

    // The report.
    auto pct = [&](long c) { return (float)c / (float)N * 100.0f; };
    char line[256];
    std::string want;
    snprintf(line, sizeof line, "全データ数 = %ld  点\n\n", N);
    want += line;
    want += "＜ 法線較差の分布状況 ＞ \n";
    snprintf(line, sizeof line, "150 mm < 較差  : %ld 点( %.2f ％ )\n", classes[0], pct(classes[0]));
    want += line;
    const int bounds[8] = {150, 120, 75, 30, -30, -75, -120, -150};
    for (int c = 1; c <= 7; ++c) {
        int lo = bounds[c], hi = bounds[c - 1];
        if (c == 4) lo = -30, hi = 30;
        if (c == 5) lo = -75, hi = -30;
        if (c == 6) lo = -120, hi = -75;
        if (c == 7) lo = -150, hi = -120;
        snprintf(line, sizeof line, "%d mm < 較差 < %d mm : %ld 点( %.2f %% )\n", lo, hi, classes[c], pct(classes[c]));
        want += line;
    }
    snprintf(line, sizeof line, "較差 < -150 mm : %ld 点( %.2f ％ )\n\n", classes[8], pct(classes[8]));
    want += line;
    snprintf(line, sizeof line, "----------------\n平均較差 = %ld mm\n", (long)(sum / (N - outside)));
    want += line;
    snprintf(line, sizeof line, "規格外の点数 = %ld  点( %.2f ％ )\n", outside, pct(outside));
    want += line;
    want += "評価した面積 = 416.000  ㎡\n";
    snprintf(line, sizeof line, "合格点の密度 = %.1f  点/㎡\n", (N - outside) / 416.0);
    want += line;
    EXPECT_EQ(want, std::string((const char*)EVAL_FormatReport(params, stats)));

    // One thread gives the same counts and colours as all of them.
    CArray<S_PATCH_NORMAL, const S_PATCH_NORMAL&> all;
    all.Copy(data.pointLayers[layer].fileColours);
    EVAL_STATS one = stats;
    EVAL_CountAndColour(&data, points, layers, deviations, params, &one, 1);
    EXPECT_EQ(0, memcmp(&one, &stats, sizeof one));
    for (INT_PTR i = 0; i < all.GetSize(); ++i)
        EXPECT_EQ(0, memcmp(&all[i], &data.pointLayers[layer].fileColours[i], 3));
}

TEST_F(Fixture, FoldedSurfaceTakesTheNearerFaceAndHiddenSurfacesGiveNothing)
{
    // A ridge along x = 10: z = 10 + 0.5 x up to it, then down again; 1 m cells.
    auto h = [](double x, double) { return x <= 10 ? 10 + 0.5 * x : 20 - 0.5 * x; };
    AddSurface(Grid(0, 0, 20, 6, 1.0, h, [](int, int) { return false; }), "ridge");
    std::vector<V3> cloud;
    const double xs[] = {2.2, 4.7, 8.4, 9.6, 10.4, 11.3, 15.8, 18.1};
    const double ts[] = {0.3, -0.25, 0.05, 0.2, 0.2, -0.4, 0.6, -0.07};
    for (int i = 0; i < 8; ++i) {
        double x = xs[i], y = 2.5 + 0.3 * i;
        double slope = x <= 10 ? 0.5 : -0.5, a = x <= 10 ? 10.0 : 20.0;
        cloud.push_back(OnTilted(a, slope, 0, x, y, ts[i]));
    }
    cloud.push_back({10, 3, 15.1});  // above the ridge line itself
    INT_PTR layer = AddCloud(cloud);
    EVAL_PARAMS params = {0, 100, -50};
    EVAL_SURFACE_POINTS list;
    CArray<long, long>& points = list.points;
    CArray<short, short> deviations;
    EVAL_STATS stats;
    long n = EVAL_Evaluate(&data, params, &list, &deviations, &stats);
    ASSERT_EQ((long)cloud.size(), n);
    for (long q = 0; q < n; ++q) {
        double A;
        long i = points[q];
        // Above the ridge line the feet on both planes fall beyond the ridge: the nearest
        // plane within 1 m answers (0.1 m above the ridge is 0.1 / sqrt(1.25) from each).
        int want = i < 8 && Reference(surfaces[1], cloud[i], &A) ? RoundMm(A) : RoundMm(0.1 / std::sqrt(1.25));
        EXPECT_EQ(want, deviations[q]) << i;
        if (i < 8)
            EXPECT_EQ(RoundMm(ts[i]), want) << i;  // the fixture itself
    }
    EXPECT_NEAR(120.0, stats.area, 1e-9);
    // Hidden: nothing is extracted.
    data.tinEntries[1].style.surfaceFlag = 0;
    EXPECT_EQ(0, EVAL_Evaluate(&data, params, &list, &deviations, &stats));
    (void)layer;
}

TEST_F(Fixture, NoPointWithinTheStandardOrNoAreaGivesNoDivision)
{
    EVAL_PARAMS params = {0, 150, -150};
    EVAL_STATS st = {};
    st.withDeviation = 3;
    st.outside = 3;
    st.classes[0] = 3;
    st.area = 0;
    CString t = EVAL_FormatReport(params, st);
    EXPECT_NE(-1, t.Find("平均較差 = ― mm"));
    EXPECT_NE(-1, t.Find("合格点の密度 = ―  点/㎡"));
    EVAL_STATS none = {};
    t = EVAL_FormatReport(params, none);
    EXPECT_NE(-1, t.Find("全データ数 = 0  点"));
    EXPECT_NE(-1, t.Find("0 点( 0.00 ％ )"));
}

}  // namespace

namespace {
// The prepared index answers as the rating of every triangle whose plan box meets the search
// square (brute force here), and as the library's own query wherever that finds a foot on a
// triangle; points inside, near the border, beyond it, over a hole and far off, on a bumpy
// surface. (Where only a triangle beside the foot answers, the library's grid cells may offer
// it other triangles beyond the square.)
// Every answer of the index for random points over [x0, x0 + w] x [y0, y0 + d] (heights h
// +- 1.3 m) is the library's own rating of every triangle of the search square, in the
// library's arithmetic: the same kind and the same normal distance to the last bit.
template <class H>
void ExpectIndexAnswersAsTheRating(KEP_LIB_CLASS* lib, H h, double x0, double w, double y0, double d, int* kinds)
{
    const KEP_LIB_MANAGER_CLASS* m = lib->KEP_GetManager();
    KEP_TIN_INDEX index;
    ASSERT_TRUE(index.Build(lib, 1.0));
    unsigned long long s = 12345;
    auto next = [&] {
        s ^= s << 13, s ^= s >> 7, s ^= s << 17;
        return (double)(s >> 11) / 9007199254740992.0;
    };
    for (int k = 0; k < 6000; ++k) {
        double x = x0 + w * next(), y = y0 + d * next();
        double z = h(x, y) + (next() - 0.5) * 2.6;
        KEP_NORMAL_RESULT a, b;
        double fx, fy, fz;
        index.Query(x, y, z, &a);
        KEP_GetTinNormalDistance(lib, 1.0, x, y, z, &fx, &fy, &fz, &b);
        double px = x - m->originX, py = y - m->originY, pz = z - m->originZ;
        KEP_NORMAL_STATE st = {};
        st.kind = 255, st.limit = 1.0, st.normalDistance = 2.0;
        for (long t = 0; t < m->triangleCount; ++t) {
            double X[3], Y[3], Z[3];
            for (int v = 0; v < 3; ++v) {
                const DXYZ& q = m->points[m->triangles[t].p[v]];
                X[v] = q.x, Y[v] = q.y, Z[v] = q.z;
            }
            if (*std::min_element(X, X + 3) > px + 1 || *std::max_element(X, X + 3) < px - 1 ||
                *std::min_element(Y, Y + 3) > py + 1 || *std::max_element(Y, Y + 3) < py - 1)
                continue;
            KEP_RateTriangleForPoint(px, py, pz, X, Y, Z, &st);
        }
        ASSERT_EQ(st.kind, a.kind) << x << ", " << y << ", " << z;
        if (st.kind != KEP_NORMAL_NONE)
            ASSERT_EQ(st.normalDistance, a.normalDistance) << x << ", " << y << ", " << z;
        if (b.kind == KEP_NORMAL_INSIDE || b.kind == KEP_NORMAL_EDGE || b.kind == KEP_NORMAL_CORNER) {
            ASSERT_EQ(b.kind, a.kind) << x << ", " << y << ", " << z;
            ASSERT_EQ(b.normalDistance, a.normalDistance) << x << ", " << y << ", " << z;
        }
        ++kinds[a.kind];
    }
}

TEST_F(Fixture, IndexAnswersAsTheRatingOfTheSearchSquare)
{
    auto h = [](double x, double y) { return 5 + std::sin(x * 0.7) * 0.8 + std::cos(y * 1.3) * 0.5 + 0.02 * x * y; };
    AddSurface(Grid(0, 0, 30, 20, 0.75, h, [](int c, int r) { return c >= 10 && c < 14 && r >= 6 && r < 9; }), "bumpy");
    int kinds[256] = {0};
    ExpectIndexAnswersAsTheRating(data.surfaceObjects[1].object, h, -2, 26.5, -2, 19, kinds);
    // The sample reaches the kinds of answer.
    EXPECT_GT(kinds[KEP_NORMAL_INSIDE], 1000);
    EXPECT_GT(kinds[KEP_NORMAL_OUTSIDE], 10);
    EXPECT_GT(kinds[KEP_NORMAL_NONE], 500);
}

// An irregular surface: corners moved off the grid by up to 0.3 of a step, every third
// triangle's corners listed clockwise, duplicate corners, a few long slivers over the hole and
// triangles of four grid cells beside small ones; the index built on 1, 2 and 7 threads.
TEST_F(Fixture, IndexAnswersAsTheRatingOnAnIrregularSurfaceOnAnyNumberOfThreads)
{
    auto h = [](double x, double y) { return 2 + std::sin(x * 0.9) * 0.6 - 0.03 * x * y + 0.1 * y; };
    const double step = 0.6;
    Surface s = Grid(10, 20, 24, 18, step, h, [](int c, int r) { return (c >= 8 && c < 12 && r >= 5 && r < 8) || (c >= 16 && r >= 12); });
    unsigned long long q = 777;
    auto jitter = [&] {
        q ^= q << 13, q ^= q >> 7, q ^= q << 17;
        return ((double)(q >> 11) / 9007199254740992.0 - 0.5) * 0.6 * step;
    };
    for (V3& v : s.v) {
        v.x += jitter(), v.y += jitter();
        v.z = h(v.x, v.y);
    }
    for (size_t i = 0; i < s.t.size(); i += 3) std::swap(s.t[i][1], s.t[i][2]);
    // Large triangles over the cut corner, slivers across the hole, duplicated corners.
    const int cols = 25;
    auto at = [&](int c, int r) { return c + r * cols; };
    s.t.push_back({at(16, 12), at(24, 12), at(24, 18)});
    s.t.push_back({at(16, 12), at(24, 18), at(16, 18)});
    s.t.push_back({at(8, 5), at(12, 5), at(10, 6)});
    const int dup = (int)s.v.size();
    s.v.push_back(s.v[(size_t)at(3, 3)]);
    s.v.push_back(s.v[(size_t)at(4, 4)]);
    s.t.push_back({dup, at(4, 3), dup + 1});
    AddSurface(s, "irregular");
    const int defaultThreads = omp_get_max_threads();
    for (int threads : {1, 2, 7}) {
        omp_set_num_threads(threads);
        int kinds[256] = {0};
        ExpectIndexAnswersAsTheRating(data.surfaceObjects[1].object, h, 8, 18.5, 18, 14, kinds);
        EXPECT_GT(kinds[KEP_NORMAL_INSIDE], 1000) << threads;
        EXPECT_GT(kinds[KEP_NORMAL_OUTSIDE], 10) << threads;
    }
    omp_set_num_threads(defaultThreads);
}
}  // namespace

namespace {
// The evaluation walks each block's points in strip order rather than file order. A dense
// cloud in random file order over a bumpy surface with a hole (inside, beyond the border, over
// the hole, right above grid corners and edges, beyond 1 m): the deviations, colours and
// counts of the walked order are exactly those of the points taken one by one in file order,
// and each deviation is the brute-force rating of the search square along the upward normal.
TEST_F(Fixture, StripOrderGivesTheSameDeviationsAndClassesAsFileOrder)
{
    auto h = [](double x, double y) { return 5 + std::sin(x * 0.7) * 0.8 + std::cos(y * 1.3) * 0.5 + 0.02 * x * y; };
    const double step = 0.5;
    AddSurface(Grid(0, 0, 60, 40, step, h, [](int c, int r) { return c >= 20 && c < 28 && r >= 12 && r < 18; }), "bumpy");
    unsigned long long s = 977;
    auto next = [&] {
        s ^= s << 13, s ^= s >> 7, s ^= s << 17;
        return (double)(s >> 11) / 9007199254740992.0;
    };
    std::vector<V3> cloud;
    for (int k = 0; k < 12000; ++k) {
        double x = -1 + 32 * next(), y = -1 + 22 * next();
        cloud.push_back({x, y, h(x, y) + (next() - 0.5) * 0.6});
    }
    // Right above grid corners, along grid edges and diagonals, and far above and below.
    for (int k = 0; k < 400; ++k) {
        double x = step * (int)(60 * next()), y = step * (int)(40 * next());
        if (k % 4 == 1) x += step * next();
        if (k % 4 == 2) {
            double f = next();
            x += step * f, y += step * f;
        }
        double z = h(x, y) + (k % 4 == 3 ? 0.0 : (next() - 0.5) * 0.3);
        if (k % 50 == 7) z += 1.5;
        if (k % 50 == 8) z -= 1.5;
        cloud.push_back({x, y, z});
    }
    INT_PTR layer = AddCloud(cloud);
    EVAL_PARAMS params = {0, 100, -100};
    EVAL_SURFACE_POINTS list;
    CArray<short, short> deviations;
    EVAL_STATS stats;
    const long n = EVAL_Evaluate(&data, params, &list, &deviations, &stats);
    ASSERT_GT(n, 10000);
    // The same points in file order, their coordinates read from the layer.
    std::vector<long> sorted(list.points.GetData(), list.points.GetData() + n);
    std::sort(sorted.begin(), sorted.end());
    // The walk is not the file order (otherwise this test shows nothing).
    long moved = 0;
    for (long q = 0; q < n; ++q) moved += list.points[q] != sorted[q];
    ASSERT_GT(moved, n / 2);
    CArray<long, long> plainPoints;
    CArray<short, short> plainLayers, plainDeviations;
    for (long i : sorted) plainPoints.Add(i), plainLayers.Add((short)layer);
    EVAL_ComputeDeviations(&data, plainPoints, plainLayers, &plainDeviations);
    std::vector<int> byPoint(cloud.size(), -1);
    for (long q = 0; q < n; ++q) byPoint[plainPoints[q]] = plainDeviations[q];

    const KEP_LIB_MANAGER_CLASS* m = data.surfaceObjects[1].object->KEP_GetManager();
    int answered = 0;
    for (long q = 0; q < n; ++q) {
        const long i = list.points[q];
        ASSERT_EQ(byPoint[i], deviations[q]) << "point " << i;
        // Brute force: every triangle whose plan box meets the square of 1 m, in the library's
        // order, and the sign that makes the distance positive above the triangle.
        const double px = cloud[i].x - m->originX, py = cloud[i].y - m->originY, pz = cloud[i].z - m->originZ;
        KEP_NORMAL_STATE st = {};
        st.kind = 255, st.limit = 1.0, st.normalDistance = 2.0;
        long best = -1;
        for (long t = 0; t < m->triangleCount; ++t) {
            double X[3], Y[3], Z[3];
            for (int v = 0; v < 3; ++v) {
                const DXYZ& c = m->points[m->triangles[t].p[v]];
                X[v] = c.x, Y[v] = c.y, Z[v] = c.z;
            }
            if (*std::min_element(X, X + 3) > px + 1 || *std::max_element(X, X + 3) < px - 1 ||
                *std::min_element(Y, Y + 3) > py + 1 || *std::max_element(Y, Y + 3) < py - 1)
                continue;
            if (KEP_RateTriangleForPoint(px, py, pz, X, Y, Z, &st))
                best = t;
        }
        int want = 32767;
        if (st.kind != KEP_NORMAL_NONE) {
            V3 a, b, c;
            const DXYZ* P = m->points;
            const long* tp = m->triangles[best].p;
            a = {P[tp[0]].x, P[tp[0]].y, P[tp[0]].z}, b = {P[tp[1]].x, P[tp[1]].y, P[tp[1]].z};
            c = {P[tp[2]].x, P[tp[2]].y, P[tp[2]].z};
            const double nz = Cross(Sub(b, a), Sub(c, a)).z;
            want = RoundMm(nz > 0 ? -st.normalDistance : st.normalDistance);
            ++answered;
        }
        ASSERT_EQ(want, deviations[q]) << "point " << i << " at " << cloud[i].x << ", " << cloud[i].y << ", " << cloud[i].z;
    }
    EXPECT_GT(answered, n * 9 / 10);
    EXPECT_LT(answered, n);

    // Classes and colours: the same per point, the same counts.
    CArray<S_PATCH_NORMAL, const S_PATCH_NORMAL&> walked;
    walked.Copy(data.pointLayers[layer].fileColours);
    for (INT_PTR k = 0; k < data.pointLayers[layer].fileColours.GetSize(); ++k)
        data.pointLayers[layer].fileColours[k] = S_PATCH_NORMAL{1, 2, 3};
    EVAL_STATS plain = {};
    plain.area = stats.area;
    EVAL_CountAndColour(&data, plainPoints, plainLayers, plainDeviations, params, &plain, 1);
    EXPECT_EQ(0, memcmp(&plain, &stats, sizeof plain));
    for (INT_PTR k = 0; k < walked.GetSize(); ++k)
        ASSERT_EQ(0, memcmp(&walked[k], &data.pointLayers[layer].fileColours[k], 3)) << k;
}
}  // namespace
