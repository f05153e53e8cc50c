// The code table of a design's settings kind, read when the design is read.
#include "db/db_hooks.h"
#include "db/db_records.h"
#include "map2d/design_list.h"
#include "map2d/map_hooks.h"

DB_CODE_TABLE_RESULT DB_DesignCodeTable;

namespace {

void ReadCodeTableOfKind(int kind, int value3, int value4)
{
    DB_DesignCodeTable.kind = kind;
    DB_DesignCodeTable.value3 = value3;
    DB_DesignCodeTable.value4 = value4;
    DB_CODE_RECORD record;
    DB_ReadCodeTable(record, kind, DB_DesignCodeTable.codes);
    // Kinds 7 and 8 also load the land-use codes; other kinds empty them.
    if (kind == 7 || kind == 8)
        DB_LoadLandUseCodes(DB_DesignCodeTable.landUse);
    else
        DB_DesignCodeTable.landUse.RemoveAll();
}

} // namespace

void DB_InstallHooks() { DESIGN_CodeTableHook = ReadCodeTableOfKind; }
