// Control-data file into a new management-section group.
#include "data/ctrl_load.h"

#include "data/ctrl_data.h"
#include "data/xml_control.h"

SECTION_GROUP_RECORD* CTRL_ReadControlDataGroup(const char* file, short* kind)
{
    CONTROL_XML_CLASS* c = new CONTROL_XML_CLASS;
    if (IMP_TextFileOpen(&c->reader, file) == 0)
        c->notOpened = 0;
    SECTION_GROUP_RECORD* g = new SECTION_GROUP_RECORD;
    CTRL_InitGroup(g);
    *kind = XML_ReadControlDataFile(c, g);
    if (*kind == XML_ROOT_ROADGM && c->roadGm) {
        // A RoadGM file: its alignments become the group's road data.
        g->roadGmReaders.Add(c->roadGm);
        g->currentRoadGm = c->roadGm;
        c->roadGm = NULL;
    }
    // The reader goes with the file: nothing may point at it afterwards.
    g->reader = NULL;
    for (INT_PTR i = 0; i < g->roadGmReaders.GetSize(); ++i)
        g->roadGmReaders[i]->reader = NULL;
    XML_FreeControlDataReader(c);
    return g;
}

int CTRL_LoadControlDataFile(REGISTERED_DATA_CLASS* data, const char* file)
{
    short kind = 0;
    SECTION_GROUP_RECORD* g = CTRL_ReadControlDataGroup(file, &kind);
    if (kind != XML_ROOT_CONTROL && kind != XML_ROOT_ROADGM) {
        CTRL_DestroyGroup(g);
        return -1;
    }
    return (int)data->sectionGroups.Add(g);
}
