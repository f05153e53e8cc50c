// A management-section group whose construction record holds straight alignments given by their
// two IPs, as the control-data input would leave it (one route, one set per alignment).
#pragma once
#include <vector>

#include "data/cd_group.h"
#include "data/ctrl_data.h"
#include "data/registered_data.h"

namespace cd_fixture {

struct Straight {
    double x1, y1, x2, y2;  // survey X (north), Y (east)
};

// A new group (owned by the caller, or by the data object it is added to) with one set per
// straight; every alignment is in use, shown, and draws its centre line only.
inline SECTION_GROUP_RECORD* GroupOfStraights(const std::vector<Straight>& lines)
{
    SECTION_GROUP_RECORD* g = new SECTION_GROUP_RECORD;
    CTRL_InitGroup(g);
    CD_GROUP* cg = new CD_GROUP;
    CD_ROUTE* route = new CD_ROUTE;
    route->crs = nullptr;
    for (const Straight& l : lines) {
        CD_SET* set = new CD_SET;
        set->startStation = 0;
        set->length = 0;
        set->source = nullptr;
        ALIGN_InitSet(&set->align);
        INT_PTR k = ALIGN_AllocRecord(&set->align);
        ALIGN_ResetRecord(&set->align, k);
        ALIGN_AddIP(&set->align, k, "BP", l.x1, l.y1, 0, 0, 0);
        ALIGN_AddIP(&set->align, k, "EP", l.x2, l.y2, 0, 0, 0);
        ALIGN_ComputeElements(&set->align, k);
        ALIGN_ComputeExtent(&set->align, k);
        set->align.alignments[k].flags = ALIGN_IN_USE | ALIGN_SHOWN | ALIGN_DRAW_CENTRE_LINE;
        route->sets.Add(set);
    }
    cg->routes.Add(route);
    g->construction = cg;
    return g;
}

// Adds the group to the data object with a shown layer entry for each of its sets.
inline void AddGroup(REGISTERED_DATA_CLASS* d, SECTION_GROUP_RECORD* g)
{
    const INT_PTR index = d->sectionGroups.Add(g);
    const CD_GROUP* cg = g->construction;
    for (INT_PTR r = 0; cg && r < cg->routes.GetSize(); ++r)
        for (INT_PTR s = 0; s < cg->routes[r]->sets.GetSize(); ++s) {
            INT_PTR e = d->sectionEntries.GetSize();
            d->sectionEntries.SetSize(e + 1);
            d->sectionEntries[e].group = (short)index;
            d->sectionEntries[e].alignmentSet = (short)r;
            d->sectionEntries[e].alignment = (short)s;
            d->sectionEntries[e].shown = 1;
        }
}

}  // namespace cd_fixture
