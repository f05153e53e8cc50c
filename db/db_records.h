// Readers of the code tables, the land-use codes and the target information tables.
#pragma once
#include "db/db_class.h"

// The bf_attr code list.
struct DB_BF_ATTR_CODES {
    CArray<long, long> codes;
    CString tableName = "bf_attr";
    long value = (long)0x80000000;
};
extern DB_BF_ATTR_CODES DB_BfAttrCodes;

// State of the code tables: two integer arrays, a value, four flags, a value and an owned
// object. unavailable: the database is marked as not usable (nothing is read).
struct DB_CODE_TABLE_STATE {
    CArray<long, long> first;
    CArray<long, long> second;
    long value = (long)0x80000000;
    BYTE flags[4] = {1, 1, 1, 1};
    long value2 = 0;
    BYTE unavailable = 0;
    CDatabase* codeDatabase = nullptr; // connection of the code tables other than 7 and 12 (main when null)
};
extern DB_CODE_TABLE_STATE DB_CodeTableState;

// Names of the code tables 0 to 9.
const char* DB_CodeTableName(int k);

// A code record read by DB_ReadCodeTable.
struct DB_CODE_RECORD {
    short id = 0;
    BYTE colour = 0;
    BYTE type = 0;
    CString name;
};

// Land-use codes: array[ID] = n_ID from "z_現況地目" (IDs below 0 or above DB_MAX_CODE_ID are
// skipped); the array is left as it was when the table is missing. Returns the records stored.
const long DB_MAX_CODE_ID = 1000000;
int DB_LoadLandUseCodes(CArray<long, long>& array);
// Code table k (0..9): result[2*ID] = type, result[2*ID+1] = colour. Returns the records read.
int DB_ReadCodeTable(DB_CODE_RECORD& record, int k, CByteArray& result);
// targ_Info1 by ID; each output optional.
bool DB_ReadTargetInfo1(long id, long* bId, long* kind, long* feKind);
// targ_Info2 by ID: (File_No, fe_No) of each figure, in order. Returns the count.
struct DB_FIGURE_REF {
    short fileNo;
    long feNo;
};
int DB_ReadTargetInfo2(long id, CArray<DB_FIGURE_REF>& pairs);

// A packed row {value, text, text} of the design and code-table lists.
struct DB_ID_TEXT_RECORD {
    long value = 0;
    CString text1;
    CString text2;
};
void DB_FreeIdTextRecord(DB_ID_TEXT_RECORD* row);

// The target-feature display state a design hands over, and the code tables read for it.
struct DB_CODE_TABLE_RESULT {
    int kind = 0;
    int value3 = 0;
    int value4 = 0;
    CByteArray codes;
    CArray<long, long> landUse;
};
extern DB_CODE_TABLE_RESULT DB_DesignCodeTable;
