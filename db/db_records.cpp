// Readers of the code tables, the land-use codes and the target information tables.
#include "db/db_records.h"
#include "db/db_table.h"

// Reads code tables and target information tables into plain arrays and variables through
// short-lived read-only record sets. Code tables come from the main database or a separate code
// database, target information from the target database. Code table rows are stored by their ID,
// so a code serves directly as an index. The readers report a missing table, a failed open or an
// empty result as 0 or false, and the destructor closes a set on an early return.
DB_BF_ATTR_CODES DB_BfAttrCodes;
DB_CODE_TABLE_STATE DB_CodeTableState;

namespace {

// The position is the kind number that callers pass, so the order must not change;
// DB_LoadLandUseCodes relies on entry 7 as well.
const char* const kCodeTables[10] = {"ｔ_WORK", "ｔ_公簿地目", "ｔ_筆状態", "ｔ_所有者形態", "ｔ_登記状況",
                                     "ｔ_税処理状況", "ｔ_筆界特定根拠", "z_現況地目", "z_認定地目", "評価区分"};

const DB_COLUMN_ITEM kCode12Fields[] = {
    {"ID", SQL_C_SSHORT, 0}, {"oaza", SQL_C_CHAR, 0}, {"koaza", SQL_C_CHAR, 0}, {"f_color", SQL_C_UTINYINT, 0},
    {"f_type", SQL_C_UTINYINT, 0}};
const DB_COLUMN_ITEM kCodeFields[] = {
    {"ID", SQL_C_SSHORT, 0}, {"Item", SQL_C_CHAR, 0}, {"f_color", SQL_C_UTINYINT, 0}, {"f_type", SQL_C_UTINYINT, 0}};
// DB_ReadTargetInfo1 reads these fields by position (1, 2 and 4), so a field inserted in the
// middle would shift its results. The same holds for positions 2 and 3 of the next list.
const DB_COLUMN_ITEM kInfo1Fields[] = {
    {"ID", SQL_C_SLONG, 1}, {"B_ID", SQL_C_SLONG, 0}, {"kind", SQL_C_SSHORT, 0}, {"Name", SQL_C_CHAR, 0},
    {"fe_kind", SQL_C_SSHORT, 0}};
const DB_COLUMN_ITEM kInfo2Fields[] = {
    {"Key_ID", SQL_C_SLONG, 1}, {"ID", SQL_C_SLONG, 0}, {"File_No", SQL_C_SSHORT, 0}, {"fe_No", SQL_C_SLONG, 0}};

CString Quoted(CDatabase* db, const char* table) { return DB_QuoteName(table, FALSE, DB_GetDialect(db)); }

} // namespace

const char* DB_CodeTableName(int k) { return k >= 0 && k < 10 ? kCodeTables[k] : ""; }

// Stores n_ID at the index given by ID and returns the number of rows stored. Existing array
// entries are overwritten, not cleared first; with a repeated ID the last row wins and each row
// counts.
int DB_LoadLandUseCodes(CArray<long, long>& array)
{
    CDatabase* db = &DB_MainDatabase;
    const char* table = kCodeTables[7];
    if (!DB_TableExists(db, table))
        return 0;
    CString sql;
    sql.Format("select * from %s ORDER BY ID", (const char*)Quoted(db, table));
    DB_RECORDSET_CLASS set(db);
    if (!set.DB_RecordsetOpen(CRecordset::dynaset, sql, CRecordset::readOnly, TRUE))
        return 0;
    // This set has no field list, so the open checks no names; both columns are looked up and
    // reported here.
    int id = set.DB_FieldIndex("ID");
    int nid = set.DB_FieldIndex("n_ID");
    int stored = 0;
    if (id < 0 || nid < 0) {
        DB_ShowAccessError("ﾌｨｰﾙﾄﾞ名がDBに存在しません。", id < 0 ? "ﾌｨｰﾙﾄﾞ名：ID" : "ﾌｨｰﾙﾄﾞ名：n_ID");
        set.Close();
        return 0;
    }
    for (; !set.IsEOF(); set.MoveNext()) {
        long code = 0, value = 0;
        // A row with NULL in either column is skipped.
        if (set.DB_GetLong(id, code) != 0 || set.DB_GetLong(nid, value) != 0)
            continue;
        // Codes below 0 have no place, and a code beyond the limit would claim memory for nothing.
        if (code < 0 || code > DB_MAX_CODE_ID)
            continue;
        // The array grows only as far as needed: code 12 in an array of 10 entries extends it to
        // 13.
        if (code >= array.GetSize())
            array.SetSize(code + 1);
        array[code] = value;
        stored++;
    }
    set.Close();
    return stored;
}

// Fills result with two bytes per ID, the type at ID * 2 and the colour at ID * 2 + 1, and returns
// the number of rows read. The record serves as the row buffer and keeps the last row afterwards.
int DB_ReadCodeTable(DB_CODE_RECORD& record, int k, CByteArray& result)
{
    result.RemoveAll();
    if (DB_CodeTableState.unavailable)
        return 0;
    // Only the ten named tables exist; the district layout (oaza, koaza) has no table name here.
    bool twelve = false;
    if (k < 0 || k > 9)
        return 0;
    // Kind 7 is read from the main database even when a separate code database is set.
    CDatabase* db = k == 7 || !DB_CodeTableState.codeDatabase ? &DB_MainDatabase : DB_CodeTableState.codeDatabase;
    const char* table = kCodeTables[k];
    // The trial select gives a table that the catalogue does not list a second chance.
    if (!DB_TableExists(db, table) && !DB_TableReadable(db, table))
        return 0;
    DB_RECORDSET_CLASS set(db, twelve ? 5 : 4, twelve ? kCode12Fields : kCodeFields);
    CString sql;
    sql.Format("select * from %s ORDER BY ID", (const char*)Quoted(db, table));
    if (!set.DB_RecordsetOpen(CRecordset::dynaset, sql, CRecordset::readOnly, TRUE))
        return 0;
    long count = set.DB_CountRecords();
    // The row count is only a first guess, since IDs may have gaps. With IDs 1, 2 and 5 the array
    // starts at 6 bytes; ID 5 needs index 11, so it grows to 12.
    result.SetSize(count * 2);
    for (INT_PTR i = 0; i < result.GetSize(); i++)
        result[i] = 0;
    int read = 0;
    // Counting left the set at its end, so it must return to the first row before reading.
    for (set.MoveFirst(); !set.IsEOF(); set.MoveNext()) {
        record.id = (short)set.Value(0).l;
        record.colour = (BYTE)set.ValueOf("f_color")->l;
        record.type = (BYTE)set.ValueOf("f_type")->l;
        record.name = twelve ? set.ValueOf("oaza")->s : set.ValueOf("Item")->s;
        read++;
        // A negative ID has no place in the array, yet the row is already included in the returned
        // count.
        if (record.id < 0)
            continue;
        if (record.id * 2 + 1 >= result.GetSize()) {
            INT_PTR old = result.GetSize();
            result.SetSize(record.id * 2 + 2);
            // The new bytes are zeroed so that IDs without a row read as type 0 and colour 0.
            for (INT_PTR i = old; i < result.GetSize(); i++)
                result[i] = 0;
        }
        result[record.id * 2] = record.type;
        result[record.id * 2 + 1] = record.colour;
    }
    set.Close();
    return read;
}

// Takes the first row with this ID. Each output pointer may be null when the caller does not need
// that value, and the outputs stay untouched when the result is false.
bool DB_ReadTargetInfo1(long id, long* bId, long* kind, long* feKind)
{
    CDatabase* db = &DB_TargetDatabase;
    DB_RECORDSET_CLASS set(db, 5, kInfo1Fields);
    CString sql;
    sql.Format("select * from %s where ID=%d", (const char*)Quoted(db, "targ_Info1"), (int)id);
    if (!set.DB_RecordsetOpen(CRecordset::dynaset, sql, CRecordset::readOnly, TRUE) || set.IsEOF())
        return false;
    set.MoveFirst();
    if (bId)
        *bId = set.Value(1).l;
    if (kind)
        *kind = set.Value(2).l;
    if (feKind)
        *feKind = set.Value(4).l;
    set.Close();
    return true;
}

// Collects all rows with this ID as file and figure numbers. The list is emptied first, so 0 means
// either no rows or a failed open.
int DB_ReadTargetInfo2(long id, CArray<DB_FIGURE_REF>& pairs)
{
    pairs.RemoveAll();
    CDatabase* db = &DB_TargetDatabase;
    DB_RECORDSET_CLASS set(db, 4, kInfo2Fields);
    CString sql;
    sql.Format("select * from %s where ID=%d", (const char*)Quoted(db, "targ_Info2"), (int)id);
    if (!set.DB_RecordsetOpen(CRecordset::dynaset, sql, CRecordset::readOnly, TRUE))
        return 0;
    for (; !set.IsEOF(); set.MoveNext()) {
        DB_FIGURE_REF r;
        r.fileNo = (short)set.Value(2).l;
        r.feNo = set.Value(3).l;
        pairs.Add(r);
    }
    set.Close();
    return (int)pairs.GetSize();
}

// Empties the two texts only; the row itself is not deleted and stays with the caller.
void DB_FreeIdTextRecord(DB_ID_TEXT_RECORD* row)
{
    if (!row)
        return;
    row->text1.Empty();
    row->text2.Empty();
}
