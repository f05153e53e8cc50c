// Section drawing in the 3D view.
#include "construct/sec_draw3d.h"

#include <windows.h>
#include <GL/gl.h>
#include <math.h>

#include "construct/cd_data.h"
#include "data/registered_data.h"
#include "view3d/gl3d_view.h"

namespace {

// Calls f for every control-data set that a shown layer entry names.
template <class F>
void ForShownSets(REGISTERED_DATA_CLASS* d, F f)
{
    if (!d || d->sectionGroups.GetSize() == 0 || !d->sectionDisplay.shown)
        return;
    for (INT_PTR i = 0; i < d->sectionEntries.GetSize(); ++i) {
        const SECTION_LAYER_ENTRY& e = d->sectionEntries[i];
        if (!e.shown)
            continue;
        // An entry whose set cannot be found is passed over, so f never gets a null set. Two
        // entries naming the same set would have it visited twice.
        CD_SET* set = CD_FindSet(d, e.group, e.alignmentSet, e.alignment);
        if (set)
            f(set);
    }
}

// The finiteness test is needed besides the marker value: a NaN compares unequal to
// SEC_UNKNOWN_HEIGHT and would otherwise reach the vertices.
inline bool Known(const SECTION_RECORD& r) { return r.z != SEC_UNKNOWN_HEIGHT && isfinite(r.z); }

}  // namespace

void SEC_DrawSectionProfiles3D(REGISTERED_DATA_CLASS* data, double ox, double oy, double oz)
{
    // One batch spans all the sets, because the lambda captures the flag by reference. Width and
    // colour are set before glBegin, since OpenGL rejects glLineWidth inside a batch, and with
    // nothing to draw no batch is opened.
    bool begun = false;
    ForShownSets(data, [&](CD_SET* set) {
        for (INT_PTR l = 0; l < set->align.sectionLists.GetSize(); ++l) {
            const SECTION_LIST& list = set->align.sectionLists[l];
            // Only sections with a profile were placed, in the order of the control data: the
            // k-th placed section is the k-th one with a profile.
            INT_PTR k = 0;
            for (INT_PTR c = 0; c < set->sections.GetSize() && k < list.GetSize(); ++c) {
                const CD_SECTION& cs = set->sections[c];
                if (cs.profile.GetSize() == 0)
                    continue;
                // k advances before the record is tested, so a skipped section still uses up its
                // place. With profile sizes 0, 3, 1, 4 the last three sections take records 0, 1
                // and 2, and the one-point profile draws nothing.
                const SECTION_RECORD& r = list[k++];
                if (!Known(r) || cs.profile.GetSize() < 2)
                    continue;
                if (!begun) {
                    glLineWidth(2.0f);
                    glColor3ub(0, 0, 255);
                    glBegin(GL_LINES);
                    begun = true;
                }
                // GL_LINES takes vertices in pairs, so inner vertices are sent twice: 4 profile
                // points give 3 segments and 6 vertices.
                for (INT_PTR p = 0; p + 1 < cs.profile.GetSize(); ++p)
                    for (INT_PTR q = p; q <= p + 1; ++q) {
                        const Z_LH& v = cs.profile[q];
                        // The sign of L picks the side and its size the distance. At L = 0 either
                        // direction gives the centre point.
                        const double a = v.L >= 0 ? r.rightDirection : r.leftDirection;
                        const double x = r.x + fabs(v.L) * cos(a), y = r.y + fabs(v.L) * sin(a);
                        glVertex3d(y - ox, x - oy, r.z + v.H - oz);
                    }
            }
        }
    });
    if (begun)
        glEnd();
}

void SEC_DrawCentreLine3D(REGISTERED_DATA_CLASS* data, double ox, double oy, double oz)
{
    bool begun = false;
    ForShownSets(data, [&](CD_SET* set) {
        for (INT_PTR l = 0; l < set->align.sectionLists.GetSize(); ++l) {
            const SECTION_LIST& list = set->align.sectionLists[l];
            for (INT_PTR i = 0; i + 1 < list.GetSize(); ++i) {
                const SECTION_RECORD& a = list[i];
                const SECTION_RECORD& b = list[i + 1];
                // An unknown height leaves a gap: with heights known, unknown, known, known, just
                // the last pair is joined.
                if (!Known(a) || !Known(b))
                    continue;
                if (!begun) {
                    glLineWidth(2.0f);
                    glColor3ub(255, 0, 0);
                    glBegin(GL_LINES);
                    begun = true;
                }
                glVertex3d(a.y - ox, a.x - oy, a.z - oz);
                glVertex3d(b.y - ox, b.x - oy, b.z - oz);
            }
        }
    });
    if (begun)
        glEnd();
}

void SEC_Draw3DHook(REGISTERED_DATA_CLASS* data)
{
    GL3D_VIEW_CLASS* view = GL3D_ViewOf(data);
    const double* o = view ? view->origin : nullptr;
    const double ox = o ? o[0] : 0.0, oy = o ? o[1] : 0.0, oz = o ? o[2] : 0.0;
    SEC_DrawSectionProfiles3D(data, ox, oy, oz);
    SEC_DrawCentreLine3D(data, ox, oy, oz);
}
