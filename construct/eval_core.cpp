/*
 * Compares measured points with the shown design or ground surfaces and turns the differences into
 * classes, point colours and a text report. EVAL_Evaluate drives the run: it gathers the points
 * inside the surfaces' outside frames and out of their holes, measures each against the
 * triangulated surfaces, then counts and colours the classes. Points travel as parallel lists of
 * point index, layer index and coordinates, with the deviations as a fourth list, so an entry at k
 * must mean the same point in each of them. Extraction must come before counting, because it sets
 * the area that counting carries over. The heavy loops run in OpenMP threads that write to
 * separate slots, or count privately and join at the end.
 */
#include "construct/eval_core.h"

#include <math.h>
#include <float.h>
#include <omp.h>
#include <algorithm>
#include <cstring>

#include "construct/pick_helpers.h"
#include "data/point_layer.h"
#include "data/registered_data.h"
#include "survey3d/geo_2d.h"
#include "survey3d/geo_polygon.h"
#include "survey3d/kep_lib.h"
#include "survey3d/kep_manager.h"
#include "survey3d/kep_tin_index.h"
#include "sys/sys_text.h"

// ---- classes -----------------------------------------------------------------------------

EVAL_CLASS_LIMITS EVAL_ClassLimits(int maximum)
{
    // The limits are fractions of the maximum cut down to whole millimetres: a maximum of 33 gives
    // 6, 16 and 26. The negative side has no limits of its own; EVAL_ClassOf uses these with the
    // sign turned.
    EVAL_CLASS_LIMITS l;
    l.M = maximum;
    l.t20 = (int)(maximum * 0.2);
    l.t50 = (int)(maximum * 0.5);
    l.t80 = (int)(maximum * 0.8);
    return l;
}

// The tests run from the highest class down, so each one relies on those before it having failed.
// With a maximum of 50 the limits are 10, 25 and 40: 50 gives class 0, 40 class 1, 25 class 2, 11
// class 3, and -10 to 10 class 4. Below that, -25 still gives class 5, -40 class 6, -49 class 7
// and -50 class 8.
int EVAL_ClassOf(int d, const EVAL_CLASS_LIMITS& l)
{
    if (d >= l.M) return 0;
    if (d >= l.t80) return 1;
    if (d >= l.t50) return 2;
    if (d > l.t20) return 3;
    if (d >= -l.t20) return 4;
    if (d >= -l.t50) return 5;
    if (d >= -l.t80) return 6;
    if (d > -l.M) return 7;
    return 8;
}

short EVAL_DeviationMm(double metres)
{
    // Rounds to the nearest millimetre with halves going away from zero, so both signs behave
    // alike: 0.0125 m gives 13 and -0.0125 m gives -13.
    double mm = metres * 1000.0;
    double r = mm < 0 ? -floor(-mm + 0.5) : floor(mm + 0.5);
    // Clamped before the cast, since a value beyond the range of short could not be converted
    // properly. The bounds leave -32768 and 32767 out, so a measured distance can't produce either
    // of them.
    if (r > 32766) r = 32766;
    if (r < -32767) r = -32767;
    return (short)r;
}

// Returns 1 for values to refuse and 0 for values to accept. The maximum must lie in 1 to
// EVAL_STANDARD_LIMIT; the minimum may be positive, but must be below the maximum and not under
// -EVAL_STANDARD_LIMIT.
int EVAL_CheckStandardValues(int maximum, int minimum)
{
    if (maximum <= minimum) return 1;
    if (maximum < 1 || maximum > EVAL_STANDARD_LIMIT) return 1;
    if (minimum < -EVAL_STANDARD_LIMIT) return 1;
    return 0;
}

// Indexed by the class number that EVAL_ClassOf returns, so the order of the rows matters. It is
// empty until EVAL_InitColourTable has run.
EVAL_COLOUR_ARRAY EVAL_COLOUR_TABLE;

void EVAL_InitColourTable()
{
    // A table that already has rows is left as it is, so repeated calls neither append a second
    // set nor overwrite changed colours.
    if (EVAL_COLOUR_TABLE.GetSize() > 0)
        return;
    static const EVAL_COLOUR_ENTRY rows[9] = {
        {255, 0, 0, 100},   {255, 150, 0, 80},  {255, 200, 50, 50},  {200, 255, 0, 20},  {0, 255, 0, 0},
        {50, 200, 255, -20}, {100, 100, 255, -50}, {50, 10, 255, -80}, {200, 0, 255, -100},
    };
    for (const EVAL_COLOUR_ENTRY& e : rows)
        EVAL_COLOUR_TABLE.Add(e);
}

// ---- frames ------------------------------------------------------------------------------

namespace {
// The sign depends on the direction of the vertices, so callers take fabs where they need a size.
// Fewer than three vertices give 0.
double Area(const EVAL_FRAME& f)
{
    int n = (int)f.X.size();
    return n >= 3 ? GEO_PolygonArea(f.X.data(), f.Y.data(), n) : 0.0;
}
// Copies a frame's vertices out of the library's arrays.
void TakeFrame(const CArray<double, double>& x, const CArray<double, double>& y, const CArray<double, double>& z,
               EVAL_FRAME* f)
{
    f->X.assign(x.GetData(), x.GetData() + x.GetSize());
    f->Y.assign(y.GetData(), y.GetData() + y.GetSize());
    f->Z.assign(z.GetData(), z.GetData() + z.GetSize());
}
}  // namespace

// Returns the number of holes kept, which can be smaller than the library's count because holes
// without extent are dropped. A position in the list is therefore not the library's frame number.
// Owners stay -1 until EVAL_ReadOutsideFrames assigns them.
long EVAL_ReadExclusionFrames(KEP_LIB_CLASS* library, std::vector<EVAL_FRAME>* frames)
{
    long n = library->KEP_GetExclusionFrameNumber();
    frames->clear();
    if (n <= 0)
        return 0;
    for (long i = 0; i < n; ++i) {
        CArray<double, double> x, y, z;
        if (KEP_GetExclusionFrameWorldXYZ(library, i, &x, &y, &z) <= 0)
            break;
        EVAL_FRAME f;
        TakeFrame(x, y, z, &f);
        f.area = Area(f);
        f.owner = -1;
        // Holes of no extent take no part (either orientation).
        if (fabs(f.area) >= 1e-6)
            frames->push_back(std::move(f));
    }
    return (long)frames->size();
}

// Reads the outside frames and then gives each hole in exclusions its owner. A frame that can't be
// used is reported in out or passed over, while the others go on. Returns 1 as soon as a hole
// belongs to no usable frame, which makes the extraction give up the whole surface; otherwise 0.
int EVAL_ReadOutsideFrames(KEP_LIB_CLASS* library, long m, std::vector<EVAL_FRAME>* frames,
                           std::vector<EVAL_FRAME>* exclusions, std::vector<char>* used,
                           EVAL_SURFACE_POINTS* out)
{
    frames->clear();
    // Sized for every library frame, usable or not, so that j is the same number in frames, in
    // used and in the owner field of the holes.
    frames->resize(m);
    used->assign(m, 0);
    char text[256];
    for (long j = 0; j < m; ++j) {
        EVAL_FRAME& f = (*frames)[j];
        CArray<double, double> x, y, z;
        long got = KEP_GetOutsideFrameWorldXYZ(library, j, &x, &y, &z);
        if (got > 0)
            TakeFrame(x, y, z, &f);
        if (got <= 0 || f.X.empty()) {
            snprintf(text, sizeof text, "[ %ld ]番目の外周は周囲点が登録されていません", j + 1);
            out->texts.Add(text);
            out->captions.Add("外周が未登録です");
            continue;
        }
        int a, b;
        int n = (int)f.X.size();
        if (n >= 3 && GEO_FindSelfCrossings(f.X.data(), f.Y.data(), n, &a, &b)) {
            // A frame whose edges cross has no area of its own: it takes no part.
            snprintf(text, sizeof text, "[ %ld ]番目の周囲は周囲線同士が交差しています", j + 1);
            out->texts.Add(text);
            out->captions.Add("処理不能");
            continue;
        }
        if (n < 3)
            continue;
        f.area = Area(f);
        (*used)[j] = 1;
    }
    // Owners of the exclusion frames: the first outside frame that holds one of its vertices.
    for (size_t h = 0; h < exclusions->size(); ++h) {
        EVAL_FRAME& e = (*exclusions)[h];
        for (long j = 0; j < m; ++j) {
            if (!(*used)[j])
                continue;
            const EVAL_FRAME& f = (*frames)[j];
            bool holds = false;
            // One vertex inside is enough to make the frame a holder; the loop stops at the first
            // one found.
            for (size_t k = 0; k < e.X.size() && !holds; ++k)
                holds = GEO_PointInPolygon(f.X.data(), f.Y.data(), (int)f.X.size(), e.X[k], e.Y[k]) == 0;
            if (!holds)
                continue;
            // The first holder stays the owner. The search still goes on through the later frames,
            // so that a hole held by two of them is noticed and reported.
            if (e.owner < 0) {
                e.owner = j;
            } else if (e.owner != j) {
                out->texts.Add("除外周囲が複数の外周に内包されている");
                out->captions.Add("????");
                break;
            }
        }
        if (e.owner < 0)
            return 1;
    }
    return 0;
}

namespace {
// Work buffers of one thread for the blocks it takes, kept from block to block.
struct BLOCK_SCRATCH {
    // keep and keepXYZ run in parallel: the layer index of a kept point and its coordinates. key
    // and count serve the sort in SpatialOrder, and cut points into the current frame's list of
    // holes.
    EVAL_COORDS q, keepXYZ;
    std::vector<long> keep, key, count;
    std::vector<const GEO_PREPARED_POLYGON*> cut;
};

// Writes a block's kept points into list and xyz in the order of strips 4 m wide, cell by cell
// along each strip, so that the points that follow one another meet the same triangles (a block
// holds its points in file order, which may be any order). A counting sort: linear in the
// points; sparse blocks keep their order.
void SpatialOrder(double x0, double y0, double x1, double y1, BLOCK_SCRATCH* s, std::vector<long>* list,
                  EVAL_COORDS* xyz)
{
    const size_t n = s->keep.size();
    list->resize(n);
    xyz->resize(n);
    const double cell = 4.0;
    // Counted in reals: a block with a far outlier must not overflow the cell numbers.
    const double fx = floor((x1 - x0) / cell) + 1, fy = floor((y1 - y0) / cell) + 1;
    // Limits the cell table to about four cells a point: 1000 points allow 5024 cells, and a block
    // of 100 m by 100 m needs 26 * 26 = 676. Written as a negated comparison so that a NaN extent
    // also takes the plain copy.
    if (n < 64 || !(fx * fy <= 4.0 * n + 1024)) {
        std::copy(s->keep.begin(), s->keep.end(), list->begin());
        std::copy(s->keepXYZ.begin(), s->keepXYZ.end(), xyz->begin());
        return;
    }
    const long nx = (long)fx, ny = (long)fy;
    // One element more than there are cells, because the counts are stored one place up and the
    // last cell still needs its slot.
    s->count.assign((size_t)nx * ny + 1, 0);
    s->key.resize(n);
    long* count = s->count.data();
    long* key = s->key.data();
    const DXYZ* in = s->keepXYZ.data();
    for (size_t k = 0; k < n; ++k) {
        const DXYZ& q = in[k];
        long cx = (long)((q.x - x0) / cell), cy = (long)((q.y - y0) / cell);
        // The clamp keeps the cell inside the table whatever rounding does at the edge of the box.
        cx = cx < 0 ? 0 : (cx >= nx ? nx - 1 : cx);
        cy = cy < 0 ? 0 : (cy >= ny ? ny - 1 : cy);
        // Strips along X; alternate directions so that consecutive strips meet at their ends.
        long along = (cy & 1) ? nx - 1 - cx : cx;
        // With nx = 3, strip 0 gives keys 0, 1, 2 for cx 0, 1, 2, and strip 1 gives 3, 4, 5 for cx
        // 2, 1, 0. Keys 2 and 3 are thus neighbours in the same column.
        key[k] = cy * nx + along;
        ++count[key[k] + 1];
    }
    // After the running sum, count[c] is the place where cell c starts. Cells holding 2, 0 and 3
    // points are stored as 0, 2, 0, 3 and become 0, 2, 2, 5.
    for (size_t c = 1; c < s->count.size(); ++c) count[c] += count[c - 1];
    long* out = list->data();
    DXYZ* outXYZ = xyz->data();
    const long* idx = s->keep.data();
    for (size_t k = 0; k < n; ++k) {
        // The start of the cell moves on with each point placed, so points of one cell keep their
        // relative order and no two points get the same place.
        const long at = count[key[k]]++;
        out[at] = idx[k];
        outXYZ[at] = in[k];
    }
}
}  // namespace

// Replaces the points, layers, coordinates and area in out with those of surface s and returns the
// number of points. An unknown surface, one without triangles or frames, or one whose holes can't
// be assigned gives 0. Only layers that are shown contribute.
long EVAL_ExtractSurfacePoints(REGISTERED_DATA_CLASS* data, int s, EVAL_SURFACE_POINTS* out)
{
    out->points.RemoveAll();
    out->layers.RemoveAll();
    out->coords.clear();
    out->area = 0;
    if (s < 0 || s >= data->surfaceObjects.GetSize())
        return 0;
    KEP_LIB_CLASS* library = data->surfaceObjects[s].object;
    if (!library || library->KEP_GetTinCount() <= 0)
        return 0;
    long m = library->KEP_GetOutsideFrameNumber();
    if (m <= 0)
        return 0;
    std::vector<EVAL_FRAME> holes, frames;
    EVAL_ReadExclusionFrames(library, &holes);
    std::vector<char> used;
    if (EVAL_ReadOutsideFrames(library, m, &frames, &holes, &used, out))
        return 0;
    // Each outside frame with the holes it owns.
    for (long j = 0; j < m; ++j) {
        if (!used[j])
            continue;
        const EVAL_FRAME& f = frames[j];
        GEO_PREPARED_POLYGON outer;
        outer.Build(f.X.data(), f.Y.data(), (int)f.X.size());
        // Complete before the threads start: they keep pointers to its elements in cut, and adding
        // a hole later could move them.
        std::vector<GEO_PREPARED_POLYGON> inner;
        double area = fabs(f.area);
        for (size_t h = 0; h < holes.size(); ++h)
            if (holes[h].owner == j) {
                inner.emplace_back();
                inner.back().Build(holes[h].X.data(), holes[h].Y.data(), (int)holes[h].X.size());
                area -= fabs(holes[h].area);
            }
        // Holes that overlap one another can take away more than the frame holds; such a frame
        // counts as 0 instead of reducing the area of the others.
        out->area += area > 0 ? area : 0;
        for (INT_PTR L = 0; L < data->pointLayers.GetSize(); ++L) {
            if (L >= data->pointEntries.GetSize() || !data->pointEntries[L].shown)
                continue;
            const POINT_LAYER_RECORD& layer = data->pointLayers[L];
            if (layer.Count() == 0)
                continue;
            const BLOCK_DIVISION& d = layer.division;
            // A layer is searched through its block division only, so one whose division is
            // missing or doesn't match its number of levels is skipped.
            if (d.Xd <= 0 || d.Yd <= 0 || d.blocks.GetSize() != d.Zd)
                continue;
            if (outer.maxX < layer.min_x || outer.minX > layer.max_x || outer.maxY < layer.min_y ||
                outer.minY > layer.max_y)
                continue;
            // Only the columns and rows that the frame's box touches are visited. The results
            // index the block arrays directly, so they must lie within 0 to Xd - 1 and 0 to Yd - 1
            // even where the frame reaches beyond the layer.
            long c0 = IMP_BlockIndex(outer.minX, layer.min_x, d.Div_x, d.Xd);
            long c1 = IMP_BlockIndex(outer.maxX, layer.min_x, d.Div_x, d.Xd);
            long r0 = IMP_BlockIndex(outer.minY, layer.min_y, d.Div_y, d.Yd);
            long r1 = IMP_BlockIndex(outer.maxY, layer.min_y, d.Div_y, d.Yd);
            long nc = c1 - c0 + 1, nr = r1 - r0 + 1, blocks = d.Zd * nc * nr;
            const DXYZ* p = layer.P_array.GetData();
            // One slot for each block. A thread writes only to the slots of the blocks it takes,
            // so no lock is needed.
            std::vector<std::vector<long>> found(blocks);
            std::vector<EVAL_COORDS> foundXYZ(blocks);
            // Each block's points are gathered once into a buffer (the layer's array may be in
            // any order); the tests, the order and the copy work on it. Boundary blocks cost a
            // test per point; whole blocks are taken as they are.
#pragma omp parallel
            {
                BLOCK_SCRATCH s;
#pragma omp for schedule(dynamic, 1)
                for (long b = 0; b < blocks; ++b) {
                    // Undoes the flat numbering by level, then column, then row. With nc = 2 and
                    // nr = 3, block 10 is level 1 with rest 4, so column c0 + 1 and row r0 + 1.
                    long z = b / (nc * nr), rest = b % (nc * nr);
                    long col = c0 + rest / nr, row = r0 + rest % nr;
                    const BLOCK_INDEX_LIST& list = d.blocks[z].GetData()[col].GetData()[row];
                    INT_PTR n = list.GetSize();
                    if (n == 0)
                        continue;
                    const long* idx = list.GetData();
                    s.q.resize(n);
                    DXYZ* q = s.q.data();
                    // The box is taken from the points themselves and not from the block's nominal
                    // cell. It can be smaller, which lets more blocks be settled without a test
                    // per point.
                    double bx0 = DBL_MAX, by0 = DBL_MAX, bx1 = -DBL_MAX, by1 = -DBL_MAX;
                    for (INT_PTR k = 0; k < n; ++k) {
                        q[k] = p[idx[k]];
                        bx0 = std::min(bx0, q[k].x), bx1 = std::max(bx1, q[k].x);
                        by0 = std::min(by0, q[k].y), by1 = std::max(by1, q[k].y);
                    }
                    // As used here, 0 means the box is clear of the polygon, 1 that it lies wholly
                    // inside and 2 that the points must be tested one by one.
                    int rel = outer.BoxRelation(bx0, by0, bx1, by1);
                    if (rel == 0)
                        continue;
                    const bool testOuter = rel == 2;
                    s.cut.clear();
                    bool inHoleWhole = false;
                    for (const GEO_PREPARED_POLYGON& h : inner) {
                        int hr = h.BoxRelation(bx0, by0, bx1, by1);
                        if (hr == 1) {
                            inHoleWhole = true;
                            break;
                        }
                        if (hr == 2)
                            s.cut.push_back(&h);
                    }
                    if (inHoleWhole)
                        continue;  // the block lies in a hole
                    s.keep.clear();
                    s.keepXYZ.clear();
                    for (INT_PTR k = 0; k < n; ++k) {
                        // Only a result of 1 drops a point at the outer frame, and only 0 puts it
                        // in a hole. A point for which Where gives anything else is kept by both
                        // tests.
                        if (testOuter && outer.Where(q[k].x, q[k].y) == 1)
                            continue;
                        bool inHole = false;
                        for (const GEO_PREPARED_POLYGON* h : s.cut)
                            if (h->Where(q[k].x, q[k].y) == 0) {
                                inHole = true;
                                break;
                            }
                        if (!inHole) {
                            s.keep.push_back(idx[k]);
                            s.keepXYZ.push_back(q[k]);
                        }
                    }
                    SpatialOrder(bx0, by0, bx1, by1, &s, &found[b], &foundXYZ[b]);
                }
            }
            // The blocks' lists are joined in block order, each copied by one thread.
            std::vector<size_t> at(blocks + 1, 0);
            for (long b = 0; b < blocks; ++b) at[b + 1] = at[b] + found[b].size();
            const size_t total = at[blocks];
            INT_PTR start = out->points.GetSize();
            // The new elements hold no defined values until the copy below; total is the exact sum
            // of the block sizes, so each one gets written.
            out->points.SetSizeUninitialized(start + total);
            out->layers.SetSizeUninitialized(start + total);
            out->coords.resize(start + total);
            long* dst = out->points.GetData() + start;
            short* ld = out->layers.GetData() + start;
            DXYZ* cdst = out->coords.data() + start;
#pragma omp parallel for schedule(dynamic, 1)
            for (long b = 0; b < blocks; ++b) {
                const size_t m = found[b].size();
                if (m == 0)
                    continue;
                memcpy(dst + at[b], found[b].data(), m * sizeof(long));
                memcpy(cdst + at[b], foundXYZ[b].data(), m * sizeof(DXYZ));
                std::fill(ld + at[b], ld + at[b] + m, (short)L);
                // Swapping with an empty vector releases the memory at once, so the block lists
                // shrink while the joining proceeds.
                std::vector<long>().swap(found[b]);
                EVAL_COORDS().swap(foundXYZ[b]);
            }
        }
    }
    return (long)out->points.GetSize();
}

// ---- deviations, classes, report --------------------------------------------------------

void EVAL_RemoveRepeatedPoints(REGISTERED_DATA_CLASS* data, CArray<long, long>* points, CArray<short, short>* layers,
                               EVAL_COORDS* xyz)
{
    INT_PTR n = points->GetSize();
    std::vector<std::vector<unsigned char>> seen(data->pointLayers.GetSize());
    INT_PTR w = 0;
    long* P = points->GetData();
    short* L = layers->GetData();
    for (INT_PTR k = 0; k < n; ++k) {
        short l = L[k];
        if (l < 0 || l >= (short)seen.size())
            continue;
        std::vector<unsigned char>& s = seen[l];
        // The marks of a layer are allocated when its first point turns up, so layers that take no
        // part cost nothing.
        if (s.empty())
            s.assign(data->pointLayers[l].Count(), 0);
        long i = P[k];
        if (i < 0 || i >= (long)s.size() || s[i])
            continue;
        s[i] = 1;
        // Compacts in place: w never passes k, so an entry is read before its place can be
        // overwritten.
        P[w] = i;
        L[w] = l;
        if (xyz)
            (*xyz)[w] = (*xyz)[k];
        ++w;
    }
    points->SetSize(w);
    layers->SetSize(w);
    if (xyz)
        xyz->resize(w);
}

// Fills deviations with one value for each point, EVAL_NO_DEVIATION where no surface gives a
// distance. Without xyz the coordinates come from the layers, and then the layer and point indices
// must be valid, as they aren't checked here.
void EVAL_ComputeDeviations(REGISTERED_DATA_CLASS* data, const CArray<long, long>& points,
                            const CArray<short, short>& layers, CArray<short, short>* deviations,
                            const DXYZ* xyz)
{
    const INT_PTR n = points.GetSize();
    deviations->SetSizeUninitialized(n);
    std::vector<KEP_TIN_INDEX> index;
    for (INT_PTR s = 0; s < data->surfaceObjects.GetSize() && s < data->tinEntries.GetSize(); ++s) {
        if (!data->tinEntries[s].style.surfaceFlag || !data->surfaceObjects[s].object)
            continue;
        index.emplace_back();
        // A surface for which no index can be built is taken out again and plays no part in the
        // measuring.
        if (!index.back().Build(data->surfaceObjects[s].object, EVAL_SEARCH_HALF_SIZE))
            index.pop_back();
    }
    const long* P = points.GetData();
    const short* L = layers.GetData();
    short* D = deviations->GetData();
    const INT_PTR layerCount = data->pointLayers.GetSize();
    std::vector<const DXYZ*> coords(layerCount);
    for (INT_PTR l = 0; l < layerCount; ++l) coords[l] = data->pointLayers[l].P_array.GetData();
    // Each thread takes runs of the list, which is in the order of the layers' blocks and of
    // strips within a block, so that neighbouring points meet the same triangles in the cache;
    // runs rather than one share each, so that a thread held up by other work is made up for.
#pragma omp parallel for schedule(dynamic, 4096)
    for (INT_PTR k = 0; k < n; ++k) {
        D[k] = EVAL_NO_DEVIATION;
        const DXYZ& p = xyz ? xyz[k] : coords[L[k]][P[k]];
        // The surfaces are tried in their registered order and the first that gives a distance
        // decides, even if a later one is nearer.
        for (const KEP_TIN_INDEX& ix : index) {
            double distance;
            if (ix.UpwardDistance(p.x, p.y, p.z, &distance)) {
                D[k] = EVAL_DeviationMm(distance);
                break;
            }
        }
    }
}

// Rebuilds stats from the deviations and paints each measured point in its class colour. Points
// without a deviation are neither counted nor repainted. A point listed twice would be counted
// twice, which is why repeats are removed beforehand. With threads at 0 or below, OpenMP's maximum
// is used.
void EVAL_CountAndColour(REGISTERED_DATA_CLASS* data, const CArray<long, long>& points,
                         const CArray<short, short>& layers, const CArray<short, short>& deviations,
                         const EVAL_PARAMS& params, EVAL_STATS* stats, int threads)
{
    // The area was set by the extraction, so it is carried across the clearing of the other
    // figures.
    double area = stats->area;
    memset(stats, 0, sizeof *stats);
    stats->area = area;
    EVAL_InitColourTable();
    const EVAL_CLASS_LIMITS lim = EVAL_ClassLimits(params.maximum);
    unsigned char rgb[9][3];
    for (int c = 0; c < 9; ++c)
        rgb[c][0] = EVAL_COLOUR_TABLE[c].r, rgb[c][1] = EVAL_COLOUR_TABLE[c].g, rgb[c][2] = EVAL_COLOUR_TABLE[c].b;
    const INT_PTR layerCount = data->pointLayers.GetSize();
    std::vector<S_PATCH_NORMAL*> colours(layerCount);
    std::vector<long> sizes(layerCount);
    for (INT_PTR l = 0; l < layerCount; ++l) {
        POINT_LAYER_RECORD& layer = data->pointLayers[l];
        // The colour arrays get their final size before their addresses are taken, since resizing
        // later could move them under the threads.
        if (layer.fileColours.GetSize() != layer.P_array.GetSize())
            layer.fileColours.SetSize(layer.P_array.GetSize());
        colours[l] = layer.fileColours.GetData();
        sizes[l] = (long)layer.fileColours.GetSize();
    }
    const INT_PTR n = points.GetSize();
    const long* P = points.GetData();
    const short* L = layers.GetData();
    const short* D = deviations.GetData();
    if (threads <= 0)
        threads = omp_get_max_threads();
    long counts[9] = {0};
    long withDeviation = 0, outside = 0;
    double sum = 0;
    // Each thread counts for itself; the counts are joined once at the end.
#pragma omp parallel num_threads(threads) reduction(+ : withDeviation, outside, sum)
    {
        long own[9] = {0};
#pragma omp for schedule(static)
        for (INT_PTR k = 0; k < n; ++k) {
            const int d = D[k];
            if (d == EVAL_NO_DEVIATION)
                continue;
            const int c = EVAL_ClassOf(d, lim);
            const long i = P[k];
            const short l = L[k];
            // An index outside the layer's colours only prevents the painting; the point still
            // enters the counts.
            if (l >= 0 && l < layerCount && i >= 0 && i < sizes[l]) {
                S_PATCH_NORMAL& px = colours[l][i];
                px.r = rgb[c][0], px.g = rgb[c][1], px.b = rgb[c][2];
            }
            ++own[c];
            ++withDeviation;
            // Only deviations within the standard enter the sum, so the mean isn't pulled by the
            // points counted as outside.
            if (EVAL_IsWithinStandard(c))
                sum += d;
            else
                ++outside;
        }
#pragma omp critical(eval_counts)
        for (int c = 0; c < 9; ++c)
            counts[c] += own[c];
    }
    memcpy(stats->classes, counts, sizeof counts);
    stats->withDeviation = withDeviation;
    stats->outside = outside;
    long within = withDeviation - outside;
    // The cast cuts towards zero: a sum of -7 over 2 points gives -3. With no point inside the
    // standard the mean is 0, and the report prints a dash instead.
    stats->mean = within > 0 ? (long)(sum / within) : 0;
}

namespace {
CString Separated(const char* number)
{
    char out[128];
    SYS_InsertThousandsSeparators(number, out, sizeof out);
    return CString(out);
}
// An empty total gives 0 instead of a division by zero.
double Percent(long count, long total) { return total > 0 ? (float)count / (float)total * 100.0f : 0.0; }
}  // namespace

void EVAL_AppendClassLine(CString* text, int lower, int upper, long count, long total)
{
    char line[256];
    snprintf(line, sizeof line, "%d mm < 較差 < %d mm : %ld 点( %.2f %% )\n", lower, upper, count,
             Percent(count, total));
    *text += line;
}

// The percentages relate to N, the points that got a deviation, and not to all points extracted.
// The class limits are worked out again from params, so these must be the ones the counting used
// or the printed bounds won't match the counts.
CString EVAL_FormatReport(const EVAL_PARAMS& params, const EVAL_STATS& st)
{
    const EVAL_CLASS_LIMITS l = EVAL_ClassLimits(params.maximum);
    const long N = st.withDeviation;
    char buf[512], num[128];
    CString t;
    snprintf(num, sizeof num, "%-ld", N);
    // The temporary CString lives until the end of this statement, so its text is still there
    // while snprintf reads it.
    snprintf(buf, sizeof buf, "全データ数 = %s  点\n\n", (const char*)Separated(num));
    t += buf;
    t += "＜ 法線較差の分布状況 ＞ \n";
    snprintf(buf, sizeof buf, "%d mm < 較差  : %ld 点( %.2f ％ )\n", l.M, st.classes[0], Percent(st.classes[0], N));
    t += buf;
    EVAL_AppendClassLine(&t, l.t80, l.M, st.classes[1], N);
    EVAL_AppendClassLine(&t, l.t50, l.t80, st.classes[2], N);
    EVAL_AppendClassLine(&t, l.t20, l.t50, st.classes[3], N);
    EVAL_AppendClassLine(&t, -l.t20, l.t20, st.classes[4], N);
    EVAL_AppendClassLine(&t, -l.t50, -l.t20, st.classes[5], N);
    EVAL_AppendClassLine(&t, -l.t80, -l.t50, st.classes[6], N);
    EVAL_AppendClassLine(&t, -l.M, -l.t80, st.classes[7], N);
    snprintf(buf, sizeof buf, "較差 < %d mm : %ld 点( %.2f ％ )\n\n", -l.M, st.classes[8], Percent(st.classes[8], N));
    t += buf;
    const long within = N - st.outside;
    if (within > 0)
        snprintf(buf, sizeof buf, "----------------\n平均較差 = %d mm\n", (int)st.mean);
    else
        snprintf(buf, sizeof buf, "----------------\n平均較差 = %s mm\n", "―");
    t += buf;
    snprintf(buf, sizeof buf, "規格外の点数 = %ld  点( %.2f ％ )\n", st.outside, Percent(st.outside, N));
    t += buf;
    snprintf(num, sizeof num, "%-*.*lf", 3, 3, st.area);
    snprintf(buf, sizeof buf, "評価した面積 = %s  ㎡\n", (const char*)Separated(num));
    t += buf;
    if (st.area > 0) {
        // Only the points within the standard count towards the density: 1500 of them on 200
        // square metres give 7.5.
        snprintf(num, sizeof num, "%-*.*lf", 1, 1, within / st.area);
        snprintf(buf, sizeof buf, "合格点の密度 = %s  点/㎡\n", (const char*)Separated(num));
    } else {
        snprintf(buf, sizeof buf, "合格点の密度 = %s  点/㎡\n", "―");
    }
    t += buf;
    return t;
}

// Clears joined and stats, then collects the points of each surface whose flag is set. Of the
// statistics only the area is filled in; the counts stay 0 until EVAL_CountAndColour.
long EVAL_ExtractShownSurfaces(REGISTERED_DATA_CLASS* data, EVAL_SURFACE_POINTS* joined, EVAL_STATS* stats)
{
    memset(stats, 0, sizeof *stats);
    joined->points.RemoveAll();
    joined->layers.RemoveAll();
    joined->coords.clear();
    joined->texts.RemoveAll();
    joined->captions.RemoveAll();
    joined->area = 0;
    int shownSurfaces = 0;
    // The first surface's points are extracted straight into the joined lists; the others are
    // appended after them.
    for (INT_PTR s = 0; s < data->tinEntries.GetSize() && s < data->surfaceObjects.GetSize(); ++s) {
        if (!data->tinEntries[s].style.surfaceFlag)
            continue;
        EVAL_SURFACE_POINTS one;
        // The test is whether any points have been gathered yet, not whether this is the first
        // surface, so it also holds after surfaces that gave none. Nothing is lost when the
        // extraction clears the lists.
        if (joined->points.GetSize() == 0) {
            CStringArray texts, captions;
            texts.Append(joined->texts);
            captions.Append(joined->captions);
            // The extraction sets the area anew, so the sum so far is put aside here and added
            // back afterwards.
            double area = joined->area;
            EVAL_ExtractSurfacePoints(data, (int)s, joined);
            stats->area += joined->area;
            joined->area += area;
            texts.Append(joined->texts);
            captions.Append(joined->captions);
            joined->texts.RemoveAll();
            joined->captions.RemoveAll();
            joined->texts.Append(texts);
            joined->captions.Append(captions);
            if (joined->points.GetSize())
                ++shownSurfaces;
            continue;
        }
        EVAL_ExtractSurfacePoints(data, (int)s, &one);
        stats->area += one.area;
        joined->area += one.area;
        joined->texts.Append(one.texts);
        joined->captions.Append(one.captions);
        if (one.points.GetSize() == 0)
            continue;
        // Counts only surfaces that gave points. With a single one the pass that removes repeats
        // is skipped.
        ++shownSurfaces;
        joined->points.Append(one.points);
        joined->layers.Append(one.layers);
        joined->coords.insert(joined->coords.end(), one.coords.begin(), one.coords.end());
    }
    // A point inside the frames of several surfaces is evaluated once.
    if (shownSurfaces > 1)
        EVAL_RemoveRepeatedPoints(data, &joined->points, &joined->layers, &joined->coords);
    return (long)joined->points.GetSize();
}

// Runs the whole evaluation and returns the number of points extracted, including those that get
// no deviation. If there are none, deviations is empty and stats holds only the area. With
// classify false the points are measured, but neither counted nor coloured.
long EVAL_Evaluate(REGISTERED_DATA_CLASS* data, const EVAL_PARAMS& params, EVAL_SURFACE_POINTS* joined,
                   CArray<short, short>* deviations, EVAL_STATS* stats, bool classify)
{
    deviations->RemoveAll();
    if (EVAL_ExtractShownSurfaces(data, joined, stats) == 0)
        return 0;
    EVAL_ComputeDeviations(data, joined->points, joined->layers, deviations, joined->coords.data());
    if (classify)
        EVAL_CountAndColour(data, joined->points, joined->layers, *deviations, params, stats);
    return (long)joined->points.GetSize();
}
