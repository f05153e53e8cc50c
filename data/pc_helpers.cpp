/*
 * Selects, finds, colours and transforms points of a point layer. Polygon selection and the search
 * around a position both go through the layer's block division, whose blocks list indices into
 * P_array, so the division has to match that array. Colouring is split into a check that may show
 * a message box and a lookup per point that shows none. The matrix reader fills the table that the
 * point transform applies.
 */
#include "sys/static_lock.h"
#include "data/pc_helpers.h"

#include <float.h>
#include <math.h>
#include <omp.h>
#include <cstring>
#include <utility>
#include <vector>

#include "sys/sys_gui_thread.h"
#include "data/data_services.h"
#include "sys/msg_box.h"
#include "data/imp_round.h"
#include "data/point_layer.h"
#include "data/text_file.h"
#include "survey3d/geo_2d.h"
#include "survey3d/kep_bounds.h"

namespace {
CRITICAL_SECTION* PointLayerLock()
{
    static STATIC_LOCK lock;
    return &lock.section;
}
}  // namespace

// Entries already in points stay in front, and the return value counts only those added. It is 0
// for fewer than three corners, an empty layer, bounds that do not meet or an unusable division.
long DATA_AppendLayerPointsInPolygon(const POINT_LAYER_RECORD* fenced, const double* X, const double* Y, int count,
                                     CArray<long, long>* points)
{
    const POINT_LAYER_RECORD& layer = *fenced;
    if (count < 3 || layer.P_array.GetSize() == 0)
        return 0;
    double xr[2], yr[2];
    KEP_PolylineBounds(xr, yr, X, Y, count);
    if (xr[0] > layer.max_x || yr[0] > layer.max_y || xr[1] < layer.min_x || yr[1] < layer.min_y)
        return 0;
    const BLOCK_DIVISION& d = layer.division;
    if (d.Xd <= 0 || d.Yd <= 0 || d.blocks.GetSize() != d.Zd)
        return 0;
    long c0 = IMP_BlockIndex(xr[0], layer.min_x, d.Div_x, d.Xd), c1 = IMP_BlockIndex(xr[1], layer.min_x, d.Div_x, d.Xd);
    long r0 = IMP_BlockIndex(yr[0], layer.min_y, d.Div_y, d.Yd), r1 = IMP_BlockIndex(yr[1], layer.min_y, d.Div_y, d.Yd);
    long nc = c1 - c0 + 1, nr = r1 - r0 + 1;
    long blocks = d.Zd * nc * nr;
    const DXYZ* p = layer.P_array.GetData();
    // Each block is tested on its own (in parallel), then the blocks are joined in order.
    CArray<CArray<long, long>, CArray<long, long>&> found;
    found.SetSize(blocks);
#pragma omp parallel for schedule(dynamic, 1)
    for (long b = 0; b < blocks; ++b) {
        // Rows run fastest, then columns, then levels. With nc = 2 and nr = 3, b = 10 gives z = 1,
        // rest = 4, col = c0 + 1 and row = r0 + 1.
        long z = b / (nc * nr), rest = b % (nc * nr);
        long col = c0 + rest / nr, row = r0 + rest % nr;
        const BLOCK_INDEX_LIST& list = d.blocks[z].GetData()[col].GetData()[row];
        if (list.GetSize() == 0)
            continue;
        GEO_BOX box = {col * d.Div_x + layer.min_x, row * d.Div_y + layer.min_y,
                       (col + 1) * d.Div_x + layer.min_x, (row + 1) * d.Div_y + layer.min_y};
        if (col == d.Xd - 1) box.maxX = layer.max_x;
        if (row == d.Yd - 1) box.maxY = layer.max_y;
        if (col == 0) box.minX = layer.min_x;
        if (row == 0) box.minY = layer.min_y;
        int where = GEO_PolygonVersusBox(&box, count, X, Y);
        if (where == 0)
            continue;
        // Each pass writes only its own list, so the threads need no lock.
        CArray<long, long>& out = found[b];
        const long* idx = list.GetData();
        INT_PTR n = list.GetSize();
        out.SetSize(0, n);
        for (INT_PTR k = 0; k < n; ++k) {
            long i = idx[k];
            // Every result but 1 keeps the point.
            if (GEO_PointInPolygon(X, Y, count, p[i].x, p[i].y) != 1)
                out.Add(i);
        }
    }
    INT_PTR total = 0;
    for (long b = 0; b < blocks; ++b)
        total += found[b].GetSize();
    INT_PTR start = points->GetSize();
    points->SetSize(start + total);
    long* dst = points->GetData() + start;
    // Copying in block order makes the result independent of thread timing.
    for (long b = 0; b < blocks; ++b) {
        INT_PTR n = found[b].GetSize();
        if (n)
            memcpy(dst, found[b].GetData(), n * sizeof(long));
        dst += n;
    }
    return (long)total;
}

namespace {
// Red goes into the low byte: r = 255, g = 180, b = 0 gives 0x4000B4FF.
inline unsigned int FromPatch(const S_PATCH_NORMAL& c) { return 0x40000000u | c.b << 16 | c.g << 8 | c.r; }
}  // namespace

// Mode 3 needs singleColour; without it the user gets a message and the caller false. A NULL
// colourKind counts as mode 0, as in KEP_GetPointColour.
bool DATA_CheckLayerColouring(const POINT_LAYER_RECORD* layer)
{
    unsigned char mode = layer->colourKind ? *layer->colourKind : 0;
    if (mode == 3 && !layer->singleColour) {
        MSG_Box(APP_BoxOwner(), "おかしいわ", "処理中止", 0x2040);
        return false;
    }
    return true;
}

unsigned int KEP_GetPointColour(const POINT_LAYER_RECORD* layer, long i)
{
    // No box here: this runs per point inside the parallel drawing loop.
    unsigned char mode = layer->colourKind ? *layer->colourKind : 0;
    const CArray<S_PATCH_NORMAL, const S_PATCH_NORMAL&>* a = nullptr;
    switch (mode) {
    case 0: a = &layer->fileColours; break;
    case 1: a = &layer->elevationColours; break;
    case 2: a = &layer->intensityColours; break;
    case 3: return layer->singleColour ? *layer->singleColour : DATA_FALLBACK_POINT_COLOUR;
    default: return DATA_FALLBACK_POINT_COLOUR;
    }
    if (i < 0 || i >= a->GetSize())
        return DATA_FALLBACK_POINT_COLOUR;
    return FromPatch(a->GetData()[i]);
}

// Searches the block of (X, Y) first, then widens the searched rectangle by up to one block per
// side and pass. Without a hit it returns -1 and leaves found at X, Y with the largest double as
// z.
long KEP_FindPointsNearXY(const POINT_LAYER_RECORD* layer, double X, double Y, DXYZ* found, double radius)
{
    found->x = X, found->y = Y, found->z = 1.7976931348623157e308;
    const BLOCK_DIVISION& d = layer->division;
    if (layer->P_array.GetSize() == 0 || d.Xd <= 0 || d.Yd <= 0 || d.blocks.GetSize() != d.Zd)
        return -1;
    const DXYZ* p = layer->P_array.GetData();
    double g = radius;
    double best = DBL_MAX;
    long bestIndex = -1;
    auto searchBlock = [&](long col, long row) {
        for (long z = 0; z < d.Zd; ++z) {
            const BLOCK_INDEX_LIST& list = d.blocks[z][col][row];
            for (INT_PTR k = 0; k < list.GetSize(); ++k) {
                long i = list.GetData()[k];
                double dx = X - p[i].x, dy = Y - p[i].y;
                // g limits dx and dy separately; after a hit it is the distance of the best point,
                // which also sets how far the search widens.
                if (fabs(dx) > g || fabs(dy) > g)
                    continue;
                double s = dx * dx + dy * dy;
                if (s < best) {
                    best = s;
                    bestIndex = i;
                    g = sqrt(s);
                }
            }
        }
    };
    long c = IMP_BlockIndex(X, layer->min_x, d.Div_x, d.Xd), r = IMP_BlockIndex(Y, layer->min_y, d.Div_y, d.Yd);
    long c0 = c, c1 = c, r0 = r, r1 = r;
    searchBlock(c, r);
    long previous = -2;
    for (;;) {
        double wx0 = X - g, wx1 = X + g, wy0 = Y - g, wy1 = Y + g;
        long n0 = c0, n1 = c1, m0 = r0, m1 = r1;
        // A side grows only if the window crosses its edge. With min_x = 0, Div_x = 10, n0 = n1 =
        // 2, X = 23 and g = 5, the window 18 to 28 passes 20 but not 30, so only n0 moves, to 1.
        if (n0 > 0 && wx0 < layer->min_x + n0 * d.Div_x) --n0;
        if (n1 < d.Xd - 1 && wx1 > layer->min_x + (n1 + 1) * d.Div_x) ++n1;
        if (m0 > 0 && wy0 < layer->min_y + m0 * d.Div_y) --m0;
        if (m1 < d.Yd - 1 && wy1 > layer->min_y + (m1 + 1) * d.Div_y) ++m1;
        if (n0 == c0 && n1 == c1 && m0 == r0 && m1 == r1)
            break;
        // Only the newly added blocks are searched; the inner ones are done.
        for (long col = n0; col <= n1; ++col)
            for (long row = m0; row <= m1; ++row)
                if (col < c0 || col > c1 || row < r0 || row > r1)
                    searchBlock(col, row);
        c0 = n0, c1 = n1, r0 = m0, r1 = m1;
        // Ends when a widening leaves the best point unchanged. As previous starts at -2, the
        // first widening cannot end it: a point 7 from the starting block is compared with -2
        // first and with 7 after the second.
        if (bestIndex >= 0 && bestIndex == previous)
            break;
        previous = bestIndex;
    }
    if (bestIndex >= 0)
        *found = p[bestIndex];
    return bestIndex;
}

// Line i of the file fills column i: field j goes to m[j][i], so the fourth line holds the shifts
// that GEO_TransformPoint3D adds. Returns 0 when done, 1 when the lines run out and -1 when a
// field does not parse.
int GEO_ReadTransformMatrix(TEXT_FILE_CLASS* file, GEO_MATRIX* m)
{
    m->SetSize(4);
    for (int j = 0; j < 4; ++j)
        (*m)[j].SetSize(4);
    for (int i = 0; i < 4; ++i) {
        if (!IMP_TextFileNextLine(file))
            return 1;
        for (int j = 0; j < 4; ++j) {
            (*m)[j][i] = 1.7976931348623157e308;
            char* f = IMP_TextFileNextField(file);
            // A missing field keeps the largest double and does not stop the reading.
            if (!f)
                continue;
            int status = 0;
            double v = IMP_TextToDouble(f, &status);
            if (status != 0)
                return -1;
            (*m)[j][i] = IMP_RoundDecimals(v, 6);
        }
    }
    return 0;
}

void GEO_TransformPoint3D(const GEO_MATRIX& m, double* X, double* Y, double* Z)
{
    // Copied first, because all three sums need the old coordinates while the results overwrite
    // them.
    double x = *X, y = *Y, z = *Z;
    const double* a = m[0].GetData();
    const double* b = m[1].GetData();
    const double* c = m[2].GetData();
    *X = IMP_RoundDecimals(a[0] * x + a[1] * y + a[2] * z + a[3], 6);
    *Y = IMP_RoundDecimals(b[0] * x + b[1] * y + b[2] * z + b[3], 6);
    *Z = IMP_RoundDecimals(c[0] * x + c[1] * y + c[2] * z + c[3], 6);
}
