#include "data/cd_group.h"

#include "data/ctrl_data.h"
#include "data/registered_data.h"

CD_GROUP* CD_GroupOf(SECTION_GROUP_RECORD* g) { return g ? g->construction : nullptr; }

void CD_FreeGroup(SECTION_GROUP_RECORD* g)
{
    CD_GROUP* cg = CD_GroupOf(g);
    if (!cg)
        return;
    for (INT_PTR r = 0; r < cg->routes.GetSize(); ++r) {
        CD_ROUTE* route = cg->routes[r];
        for (INT_PTR s = 0; s < route->sets.GetSize(); ++s) {
            ALIGN_FreeSet(&route->sets[s]->align);
            delete route->sets[s];
        }
        delete route;
    }
    delete cg;
    g->construction = nullptr;
}

CD_SET* CD_FindSetOfGroup(SECTION_GROUP_RECORD* g, int route, int set)
{
    CD_GROUP* cg = CD_GroupOf(g);
    if (!cg || route < 0 || route >= cg->routes.GetSize())
        return nullptr;
    CD_ROUTE* r = cg->routes[route];
    if (set < 0 || set >= r->sets.GetSize())
        return nullptr;
    return r->sets[set];
}

CD_SET* CD_FindSet(REGISTERED_DATA_CLASS* d, int group, int route, int set)
{
    if (!d || group < 0 || group >= d->sectionGroups.GetSize())
        return nullptr;
    return CD_FindSetOfGroup(d->sectionGroups[group], route, set);
}
