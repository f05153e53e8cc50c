// The record set of the database layer, the direct ODBC helpers and the connections.
#include "db/db_class.h"
#include "db/db_table.h"
#include "sys/sys_gui_thread.h"
#include "sys/diag.h"
#include "sys/msg_box.h"
#include <math.h>

// Runs record sets over ODBC from a list of defined fields whose values live in heap-allocated
// holders. Setting the field list creates the holders; an open then checks each defined field
// against the result columns and notes its column number, and moves fill the holders through
// DoFieldExchange. Appends and updates travel the other way, from the holders into the record. A
// set without a field list is read by column number instead. The free functions work directly on a
// connection. Database exceptions caught here become result codes, and failed opens and writes of
// a record set also show a message box.
const char* const DB_SOURCE_MODULE = "Com\\DB_CLASS";

CDatabase DB_MainDatabase;
CDatabase DB_SpareDatabase;
CDatabase DB_TargetDatabase;

namespace {

const char* const kCaption = "ﾃﾞｰﾀﾍﾞｰｽｱｸｾｽ障害発生";
const char* const kOpenError = "ﾃｰﾌﾞﾙのｵｰﾌﾟﾝでｴﾗｰが発生しました。";
const char* const kEndsOperation = "この操作を中止します。";

// The error text of an exception without its trailing line feed.
CString ErrorText(const CDBException* e)
{
    CString t = e->m_strError;
    t.TrimRight();
    return t;
}

// Type names of the mismatch report.
const char* ExpectedTypeName(short cType)
{
    switch (cType) {
    case SQL_C_CHAR: return "テキスト型";
    // Memo fields carry -1 as their C type. Binding, the type check and the length check all treat
    // it like SQL_C_CHAR; only this wording differs.
    case -1: return "メモ型";
    case SQL_C_BINARY: return "メモ(バイナリ)型";
    case SQL_C_BIT: return "Yes/No型";
    case SQL_C_UTINYINT: return "バイト型";
    case SQL_C_SSHORT: return "整数型";
    case SQL_C_SLONG: return "長整数型";
    case SQL_C_FLOAT: return "単精度浮動小数点型";
    case SQL_C_DOUBLE: return "倍精度浮動小数点型";
    case SQL_C_TIMESTAMP: return "日付/時刻型";
    default: return "不明な型";
    }
}

// Works from the ODBC type of the actual column and uses the same words as ExpectedTypeName, so
// both sides of a mismatch read alike. Numeric, decimal and bigint columns (2, 3, -5) count as
// text here, as they do in DB_GetFieldValue.
const char* CurrentTypeName(short sqlType)
{
    switch (sqlType) {
    case 1: case 2: case 3: case 12: case -1: case -5: return "テキスト型";
    case -2: case -3: case -4: return "バイナリ-型";
    case -7: return "Yes/No型";
    case -6: return "バイト型";
    case 5: return "整数型";
    case 4: return "長整数型";
    case 7: return "単精度浮動小数点型";
    case 6: case 8: return "倍精度浮動小数点型";
    case 9: case 10: case 11: return "日付/時刻型";
    default: return "不明な型";
    }
}

// Decides whether a column may feed a field. The switch accepts the exact pairs; whatever it does
// not accept falls through to the text rule at the end.
bool Compatible(short sqlType, short cType, bool sqlite)
{
    switch (sqlType) {
    case SQL_INTEGER: if (cType == SQL_C_SLONG) return true; break;
    case SQL_SMALLINT: if (cType == SQL_C_SSHORT) return true; break;
    case SQL_FLOAT:
    case SQL_DOUBLE:
        if (cType == SQL_C_DOUBLE)
            return true;
        // SQLite has no single-precision type: its REAL columns report as double.
        if (sqlite && cType == SQL_C_FLOAT)
            return true;
        break;
    case SQL_REAL: if (cType == SQL_C_FLOAT) return true; break;
    case 9: case 10: case 11: if (cType == SQL_C_TIMESTAMP) return true; break;
    case SQL_BIT: if (cType == SQL_C_BIT) return true; break;
    case SQL_TINYINT: if (cType == SQL_C_UTINYINT) return true; break;
    case -4: case -3: case -2: if (cType == SQL_C_BINARY) return true; break;
    default: break;
    }
    // Type codes outside -7 to 12, and 0, match nothing, not even text.
    if (sqlType == 0 || sqlType < -7 || sqlType > 12)
        return false;
    // A text or memo field accepts each remaining column type, because the driver can convert it.
    // An SQL_INTEGER column therefore passes for SQL_C_CHAR but fails for SQL_C_SSHORT.
    return cType == SQL_C_CHAR || cType == -1;
}

} // namespace

void DB_ShowAccessError(LPCTSTR text1, LPCTSTR text2, LPCTSTR text3)
{
    DIAG_Trace("%s(%d): %s\n", DB_SOURCE_MODULE, __LINE__, kCaption);
    CString text;
    for (LPCTSTR t : {text1, text2, text3}) {
        // Null and empty texts leave no gap: "A", "" and "B" give "A", one blank line, then "B".
        // Callers can pass a detail that may be empty without testing it.
        if (!t || !*t)
            continue;
        if (!text.IsEmpty())
            text += "\n\n";
        text += t;
    }
    MSG_Box(APP_BoxOwner(), text, kCaption, MB_ICONHAND | MB_TASKMODAL);
}

// ---- DB_RECORDSET_CLASS ----

DB_RECORDSET_CLASS::DB_RECORDSET_CLASS(CDatabase* db, LPCTSTR sql, DWORD options) : CRecordset(db)
{
    // A constructor has no result, so the caller must test IsOpen() afterwards. The virtual call
    // runs this class's version even when a derived class overrides DB_RecordsetOpen.
    if (sql && *sql)
        DB_RecordsetOpen(dynaset, sql, options == 1 ? readOnly : none, TRUE);
}

DB_RECORDSET_CLASS::DB_RECORDSET_CLASS(CDatabase* db, DB_TABLE_CLASS& table, LPCTSTR sql, DWORD options) : CRecordset(db)
{
    // The table object must define its columns before they are copied. The field list has to be
    // complete before the open below, which checks and binds it.
    table.DefineColumns();
    const CArray<DB_COLUMN_DEF>& list = table.Columns();
    DB_SetFieldCount((int)list.GetSize());
    for (INT_PTR i = 0; i < list.GetSize(); i++)
        DB_SetField((int)i, list[i]);
    if (sql && *sql)
        DB_RecordsetOpen(dynaset, sql, options == 1 ? readOnly : none, TRUE);
}

DB_RECORDSET_CLASS::DB_RECORDSET_CLASS(CDatabase* db, int count, const DB_COLUMN_ITEM* items) : CRecordset(db)
{
    DB_SetFieldCount(count);
    for (int i = 0; i < count; i++) {
        DB_COLUMN_DEF def;
        def.name = items[i].name;
        def.cType = items[i].cType;
        def.autoIncrement = items[i].autoIncrement;
        DB_SetField(i, def);
    }
}

DB_RECORDSET_CLASS::~DB_RECORDSET_CLASS()
{
    // The set is closed before the holders are freed, since the bound columns point into them.
    Close();
    FreeValues();
}

void DB_RECORDSET_CLASS::FreeValues()
{
    for (INT_PTR i = 0; i < m_values.GetSize(); i++)
        delete m_values[i];
    m_values.RemoveAll();
}

// Starts the field list afresh: old holders are deleted, each field gets an empty one and the
// column numbers return to -1 until the next open. Pointers and references from Value or ValueOf
// do not survive this call.
void DB_RECORDSET_CLASS::DB_SetFieldCount(int n)
{
    m_bFieldsDefined = 1;
    FreeValues();
    m_fields.SetSize(n);
    m_values.SetSize(n);
    for (int i = 0; i < n; i++)
        m_values[i] = new DB_VALUE;
    m_columnOf.SetSize(n);
    for (int i = 0; i < n; i++)
        m_columnOf[i] = -1;
    m_nullFlags.SetSize(n);
    for (int i = 0; i < n; i++)
        m_nullFlags[i] = 0;
    // The framework's own field count must equal the number of output columns that DoFieldExchange
    // binds.
    m_nFields = n;
}

void DB_RECORDSET_CLASS::DB_SetField(int i, const DB_COLUMN_DEF& def)
{
    if (i < 0 || i >= m_fields.GetSize())
        AfxThrowInvalidArgException();
    m_fields[i] = def;
    // The holder is replaced so that no value of the former definition remains; a reference taken
    // earlier to this field's holder becomes invalid.
    delete m_values[i];
    m_values[i] = new DB_VALUE;
}

void DB_RECORDSET_CLASS::DB_SetTextParams(const CStringArray& params)
{
    m_textParams.Copy(params);
    // The framework expects as many bound parameters as m_nParams says, so this count and the
    // copied list change together. The texts stay in place for later opens until they are set
    // again.
    m_nParams = (UINT)params.GetSize();
}

// Compares names exactly, including case, and returns the first match. The holder stays owned by
// the set, so the caller must not delete it.
DB_VALUE* DB_RECORDSET_CLASS::ValueOf(LPCTSTR name)
{
    for (INT_PTR i = 0; i < m_fields.GetSize(); i++) {
        if (m_fields[i].name == name)
            return m_values[i];
    }
    return nullptr;
}

void DB_RECORDSET_CLASS::DoFieldExchange(CFieldExchange* pFX)
{
    if (!m_bFieldsDefined)
        return;
    // Columns and parameters are separate kinds to the framework; SetFieldType must name the kind
    // before the RFX calls that belong to it.
    pFX->SetFieldType(CFieldExchange::outputColumn);
    for (INT_PTR i = 0; i < m_fields.GetSize(); i++) {
        const DB_COLUMN_DEF& f = m_fields[i];
        DB_VALUE& v = *m_values[i];
        switch (f.cType) {
        case SQL_C_BIT:
        case SQL_C_UTINYINT:
        case SQL_C_SSHORT:
        // Yes/no, byte, short and long fields all share the long member, so readers take l
        // whatever the width and narrow it themselves.
        case SQL_C_SLONG: RFX_Long(pFX, f.name, v.l); break;
        // The last argument caps a binary value at 1048576 bytes; the text case below has its own
        // cap of 64000.
        case SQL_C_BINARY: RFX_Binary(pFX, f.name, v.b, 1048576); break;
        case SQL_C_FLOAT: RFX_Single(pFX, f.name, v.f); break;
        case SQL_C_DOUBLE: RFX_Double(pFX, f.name, v.d); break;
        case SQL_C_TIMESTAMP: RFX_Date(pFX, f.name, v.ts); break;
        default: RFX_Text(pFX, f.name, v.s, 64000, SQL_VARCHAR); break;
        }
    }
    if (m_textParams.GetSize()) {
        pFX->SetFieldType(CFieldExchange::param);
        for (INT_PTR i = 0; i < m_textParams.GetSize(); i++)
            RFX_Text(pFX, "param", m_textParams[i]);
    }
}

BOOL DB_RECORDSET_CLASS::DB_RecordsetOpen(UINT openType, LPCTSTR sql, DWORD options, BOOL stopOnError)
{
    // The flag and the report describe the last open only, so both are cleared before anything can
    // fail.
    m_bOpenFailed = 0;
    m_report.missing.RemoveAll();
    m_report.mismatched.RemoveAll();
    BOOL open = FALSE;
    try {
        open = Open(openType, sql, options);
    } catch (CDBException* e) {
        m_bOpenFailed = 1;
        CString main = ErrorText(e);
        CString detail;
        // The exception is read in full before Delete frees it; only the copied strings are used
        // afterwards.
        if (e->m_nRetCode != SQL_SUCCESS) {
            detail.Format("ErrorCode: %d\nDataBase: %s\nSQL: %s", (int)e->m_nRetCode,
                          (const char*)(m_pDatabase ? m_pDatabase->GetDatabaseName() : CString()), sql ? sql : "");
        }
        if (main.IsEmpty())
            main = kOpenError;
        e->Delete();
        DB_ShowAccessError(main, detail, stopOnError ? kEndsOperation : nullptr);
        return FALSE;
    }
    // An Open that returns FALSE without an exception leaves m_bOpenFailed at 0 and shows no box.
    // The return value is thus the complete test for success.
    if (!open)
        return FALSE;
    // The check needs the column information of an open result, so it can only follow Open. If it
    // fails, the set is closed again so that no caller reads half-matched fields.
    if (!CheckFields()) {
        m_bOpenFailed = 1;
        Close();
        return FALSE;
    }
    // Column numbers can differ from field numbers, as with "select *" on a table whose columns
    // stand in another order. StoreAndUpdate uses this map for the length check and for reading
    // back a key.
    for (INT_PTR i = 0; i < m_fields.GetSize(); i++)
        m_columnOf[i] = (short)DB_FieldIndex(m_fields[i].name);
    return TRUE;
}

// Looks up each defined field by exact name among the result columns and compares the types. A
// missing field ends the check with FALSE, while a type mismatch is reported and the check goes
// on, so such a set still opens. Without defined fields there is nothing to compare and the result
// is TRUE.
BOOL DB_RECORDSET_CLASS::CheckFields()
{
    int n = GetODBCFieldCount();
    bool sqlite = m_pDatabase && m_pDatabase->IsSQLite();
    CString table = GetTableName();
    CString dbName = m_pDatabase ? m_pDatabase->GetDatabaseName() : CString();
    for (INT_PTR i = 0; i < m_fields.GetSize(); i++) {
        const DB_COLUMN_DEF& f = m_fields[i];
        int found = -1;
        CODBCFieldInfo info;
        for (int k = 0; k < n && found < 0; k++) {
            // The search starts at the field's own position and wraps round, which finds it at
            // once when list and table share their order. For field 2 of 5 columns it tries 2, 3,
            // 4, 0, 1.
            int c = (int)((i + k) % (n ? n : 1));
            GetODBCFieldInfo((short)c, info);
            // The loop stops on the first match, so info still describes the found column when the
            // type is tested below.
            if (info.m_strName == f.name)
                found = c;
        }
        if (found < 0) {
            DIAG_Trace("%s(%d): ﾌｨｰﾙﾄﾞ名がDBに存在しません。 DB：%s   ﾃｰﾌﾞﾙ名：%s   ﾌｨｰﾙﾄﾞ名：%s  SQL：%s\n", DB_SOURCE_MODULE,
                       __LINE__, (const char*)dbName, (const char*)table, (const char*)f.name, (const char*)m_strSQL);
            CString detail;
            detail.Format("DB：%s\nﾃｰﾌﾞﾙ名：%s\nﾌｨｰﾙﾄﾞ名：%s\nSQL：%s", (const char*)dbName, (const char*)table,
                          (const char*)f.name, (const char*)m_strSQL);
            m_report.missing.Add(f.name);
            DB_ShowAccessError("ﾌｨｰﾙﾄﾞ名がDBに存在しません。", detail, kEndsOperation);
            return FALSE;
        }
        if (!Compatible(info.m_nSQLType, f.cType, sqlite)) {
            CString current;
            current.Format("現在のﾌｨｰﾙﾄﾞ：[ %s ]\n\n\nﾌｨｰﾙﾄﾞの型を [ %s ] に変更してください。", CurrentTypeName(info.m_nSQLType),
                           ExpectedTypeName(f.cType));
            CString detail;
            detail.Format("DataBase: %s\nTable: %s\nField: %s\nSQL: %s", (const char*)dbName, (const char*)table,
                          (const char*)f.name, (const char*)m_strSQL);
            m_report.mismatched.Add(f.name);
            DB_ShowAccessError(kOpenError, current, detail);
        }
    }
    return TRUE;
}

int DB_RECORDSET_CLASS::DB_FieldIndex(LPCTSTR name) const
{
    CODBCFieldInfo info;
    for (short c = 0; c < GetODBCFieldCount(); c++) {
        GetODBCFieldInfo(c, info);
        if (info.m_strName == name)
            return c;
    }
    return -1;
}

// Converts whatever type the driver delivers to a long. The result is -1 with value 0 for a NULL,
// a failed read or a type that is not listed.
int DB_RECORDSET_CLASS::DB_GetLong(int column, long& value)
{
    value = 0;
    CDBVariant v;
    try {
        GetFieldValue((short)column, v);
    } catch (CDBException* e) {
        e->Delete();
        return -1;
    }
    switch (v.m_dwType) {
    case DBVT_NULL: return -1;
    case DBVT_BOOL: value = v.m_boolVal; break;
    case DBVT_UCHAR: value = v.m_chVal; break;
    case DBVT_SHORT: value = v.m_iVal; break;
    case DBVT_LONG: value = v.m_lVal; break;
    // Fractions round to the nearest integer with halves away from zero: 2.5 gives floor(3.0) = 3
    // and -2.5 gives ceil(-3.0) = -3. A plain cast would cut both to 2 and -2.
    case DBVT_SINGLE: value = (long)(v.m_fltVal < 0 ? ceil(v.m_fltVal - 0.5) : floor(v.m_fltVal + 0.5)); break;
    case DBVT_DOUBLE: value = (long)(v.m_dblVal < 0 ? ceil(v.m_dblVal - 0.5) : floor(v.m_dblVal + 0.5)); break;
    // atol reads the leading digits only: "12a" gives 12, and text without a number gives 0 with a
    // success result.
    case DBVT_STRING: value = atol(*v.m_pstring); break;
    default: return -1;
    }
    return 0;
}

int DB_RECORDSET_CLASS::DB_GetText(int column, CString& text)
{
    // The whole text, of any length (read in pieces when the result is copied).
    text.Empty();
    if (!IsOpen() || column < 0 || column >= GetODBCFieldCount())
        return -1;
    return GetFieldText((short)column, text) ? 0 : -1;
}

int DB_RECORDSET_CLASS::DB_GetBinary(int column, CByteArray& bytes)
{
    bytes.RemoveAll();
    CDBVariant v;
    try {
        GetFieldValue((short)column, v, SQL_C_BINARY);
    } catch (CDBException* e) {
        e->Delete();
        return -1;
    }
    // A NULL does not arrive as DBVT_BINARY, so it ends here with -1 and an empty array.
    if (v.m_dwType != DBVT_BINARY)
        return -1;
    CODBCFieldInfo info;
    GetODBCFieldInfo((short)column, info);
    // Other column types can also be delivered as raw bytes on request; only true binary columns
    // are accepted.
    if (info.m_nSQLType != SQL_BINARY && info.m_nSQLType != SQL_VARBINARY && info.m_nSQLType != SQL_LONGVARBINARY)
        return -1;
    bytes.SetSize((INT_PTR)v.m_pbinary->m_dwDataLength);
    // An empty value is a success with no bytes; the memory handle is locked only when there is
    // something to copy.
    if (v.m_pbinary->m_dwDataLength) {
        void* p = GlobalLock(v.m_pbinary->m_hData);
        memcpy(bytes.GetData(), p, v.m_pbinary->m_dwDataLength);
        GlobalUnlock(v.m_pbinary->m_hData);
    }
    return 0;
}

// Delivers a column as a variant, with text, bigint, numeric and decimal columns taken as strings,
// which keeps all their digits. A NULL, an empty text and a failed text read all leave the cleared
// variant, so callers cannot tell them apart. For other types a CDBException passes on to the
// caller.
void DB_RECORDSET_CLASS::DB_GetFieldValue(int column, CDBVariant& value)
{
    value.Clear();
    CODBCFieldInfo info;
    GetODBCFieldInfo((short)column, info);
    short t = info.m_nSQLType;
    bool text = t == SQL_CHAR || t == SQL_VARCHAR || t == SQL_LONGVARCHAR || t == SQL_BIGINT || t == SQL_NUMERIC ||
                t == SQL_DECIMAL;
    if (text) {
        CString s;
        if (DB_GetText(column, s) == 0 && !s.IsEmpty()) {
            value.m_dwType = DBVT_STRING;
            // The variant owns this string and frees it when it is cleared or destroyed.
            value.m_pstring = new CString(s);
        }
        return;
    }
    GetFieldValue((short)column, value);
}

// Walks the whole set because GetRecordCount only knows the records visited so far. The set is
// left behind its last record, so a caller that wants to read must call MoveFirst again.
long DB_RECORDSET_CLASS::DB_CountRecords()
{
    if (!IsOpen() || IsBOF())
        return 0;
    MoveFirst();
    while (!IsEOF())
        MoveNext();
    return GetRecordCount();
}

// Gives 1 for a null field, 0 for a field with a value and -1, after a message, when no fields are
// defined. An index out of range throws instead.
int DB_RECORDSET_CLASS::Null_Field_Check(int i)
{
    if (!m_bFieldsDefined || m_fields.GetSize() == 0) {
        MSG_Box(APP_BoxOwner(), "ﾌｨｰﾙﾄﾞがBindされていないためNull_Field_Checkは使用できません。", "", MB_TASKMODAL);
        return -1;
    }
    if (i < 0 || i >= m_fields.GetSize())
        AfxThrowInvalidArgException();
    return IsFieldNull(&Value(i)) ? 1 : 0;
}

// Writes the holders as a new record or over the current one. They are saved first, the framework
// is switched to its add or edit mode, and then they are restored and flagged before Update sends
// them. On a CDBException the error is shown and -1 returned.
int DB_RECORDSET_CLASS::StoreAndUpdate(bool append, const BYTE* nullFlags, LPCTSTR errorText)
{
    CString error = errorText ? errorText : "";
    try {
        // AddNew clears the bound values; the holders' values are put back and marked.
        std::vector<DB_VALUE> saved(m_fields.GetSize());
        for (INT_PTR i = 0; i < m_fields.GetSize(); i++) {
            saved[i].l = m_values[i]->l;
            saved[i].f = m_values[i]->f;
            saved[i].d = m_values[i]->d;
            saved[i].ts = m_values[i]->ts;
            saved[i].s = m_values[i]->s;
            saved[i].b.Copy(m_values[i]->b);
        }
        if (append)
            AddNew();
        else
            Edit();
        for (INT_PTR i = 0; i < m_fields.GetSize(); i++) {
            DB_VALUE& v = *m_values[i];
            // The engine numbers an auto-increment key: it keeps the value AddNew gave it.
            if (append && m_fields[i].autoIncrement)
                continue;
            v.l = saved[i].l;
            v.f = saved[i].f;
            v.d = saved[i].d;
            v.ts = saved[i].ts;
            v.s = saved[i].s;
            v.b.Copy(saved[i].b);
            // In an edit the key gets its value back but is not marked for writing.
            if (m_fields[i].autoIncrement)
                continue;
            bool isNull = nullFlags && nullFlags[i];
            SetFieldNull(&v, isNull ? TRUE : FALSE);
            short c = m_columnOf[i];
            if (!isNull && c >= 0 && (m_fields[i].cType == SQL_C_CHAR || m_fields[i].cType == -1)) {
                CODBCFieldInfo info;
                GetODBCFieldInfo(c, info);
                // A text that is too long does not stop the write; it only adds a line to the
                // error text, shown if the write fails. With a column length of 10 and a text of
                // 12 bytes, the box names the field, the 10 and the data. A length of 0 counts as
                // unknown and is not checked.
                if (info.m_nPrecision > 0 && (SQLULEN)v.s.GetLength() > info.m_nPrecision)
                    error.AppendFormat("\n\nField: %s\nFieldLength: %d\nData: [%s]", (const char*)m_fields[i].name,
                                       (int)info.m_nPrecision, (const char*)v.s);
            }
        }
        Update();
    } catch (CDBException* e) {
        CString main = ErrorText(e);
        CString detail;
        detail.Format("ErrorCode: %d\nDataBase: %s", (int)e->m_nRetCode,
                      (const char*)(m_pDatabase ? m_pDatabase->GetDatabaseName() : CString()));
        detail += error;
        e->Delete();
        DB_ShowAccessError(main, detail);
        return -1;
    }
    if (append) {
        for (INT_PTR i = 0; i < m_fields.GetSize(); i++) {
            if (m_fields[i].autoIncrement) {
                // The framework does not make an appended record current, so the set moves to its
                // last record to fetch the key the engine assigned. Only the first auto-increment
                // field is read, and its holder keeps its value if the read fails.
                MoveLast();
                long key = 0;
                if (m_columnOf[i] >= 0 && DB_GetLong(m_columnOf[i], key) == 0)
                    m_values[i]->l = key;
                break;
            }
        }
    }
    return 0;
}

int DB_RECORDSET_CLASS::DB_AppendRecord(const BYTE* nullFlags, LPCTSTR errorText)
{
    return StoreAndUpdate(true, nullFlags, errorText);
}

int DB_RECORDSET_CLASS::DB_UpdateRecord(const BYTE* nullFlags, LPCTSTR errorText)
{
    return StoreAndUpdate(false, nullFlags, errorText);
}

// ---- direct helpers ----

namespace {

bool Usable(CDatabase* db, LPCTSTR name) { return db && db->IsOpen() && name && *name; }

// Masks floating-point exceptions for the lifetime of the object, so that an operation inside an
// ODBC driver sets a status flag rather than raising.
struct FpMaskedCall {
    unsigned saved;
    FpMaskedCall() : saved(_controlfp(0, 0)) { _controlfp(_MCW_EM, _MCW_EM); }
    ~FpMaskedCall()
    {
        // The status flags are cleared before the old mask returns; a flag still pending could
        // otherwise raise at the next floating-point instruction.
        _clearfp();
        _controlfp(saved, _MCW_EM);
    }
};

// Asks the driver's catalogue for the columns of a table, or for one column when a name is given.
// A table is found through its columns, so both existence tests share this query.
int ColumnsMatch(CDatabase* db, LPCTSTR table, LPCTSTR column)
{
    FpMaskedCall fp;
    HSTMT h = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, db->m_hdbc, &h)))
        return 0;
    int found = 0;
    std::string t = db->ToDriver(table, strlen(table));
    std::string c = column ? db->ToDriver(column, strlen(column)) : std::string();
    SQLRETURN rc = SQLColumns(h, nullptr, 0, nullptr, 0, (SQLCHAR*)t.c_str(), SQL_NTS,
                              column ? (SQLCHAR*)c.c_str() : nullptr, column ? SQL_NTS : 0);
    if (SQL_SUCCEEDED(rc)) {
        while (!found && SQL_SUCCEEDED(SQLFetch(h))) {
            char name[256] = {0};
            SQLLEN ind = 0;
            // SQLColumns treats the table name as a pattern in which "_" stands for any one
            // character, so "t_a" also brings rows of "txa". Result column 3 is the table name,
            // and comparing it drops those rows; case is ignored.
            if (SQL_SUCCEEDED(SQLGetData(h, 3, SQL_C_CHAR, name, sizeof name, &ind)) && ind != SQL_NULL_DATA &&
                CString(db->FromDriver(name, strlen(name)).c_str()).CompareNoCase(table) == 0)
                found = 1;
        }
    }
    SQLFreeHandle(SQL_HANDLE_STMT, h);
    return found;
}

} // namespace

// Tries the table with a real select and fetches nothing. This can succeed where the catalogue
// lists no such table.
int DB_TableReadable(CDatabase* db, LPCTSTR table)
{
    if (!Usable(db, table))
        return 0;
    FpMaskedCall fp;
    CString sql;
    sql.Format("select * from %s", (const char*)DB_QuoteName(table, FALSE, DB_GetDialect(db)));
    HSTMT h = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, db->m_hdbc, &h)))
        return 0;
    // The converted string is a temporary that lives until the end of this statement, long enough
    // for the call. Only a plain SQL_SUCCESS counts below; success with a warning gives 0.
    SQLRETURN rc = SQLExecDirect(h, (SQLCHAR*)db->ToDriver(sql).c_str(), SQL_NTS);
    SQLFreeHandle(SQL_HANDLE_STMT, h);
    return rc == SQL_SUCCESS;
}

int DB_TableExists(CDatabase* db, LPCTSTR table)
{
    if (!Usable(db, table))
        return 0;
    // A quoted name ("[a]") names the table a, as it does in the statements.
    CString name = DB_UnquotedName(table);
    return name.IsEmpty() ? 0 : ColumnsMatch(db, name, nullptr);
}

int DB_ColumnExists(CDatabase* db, LPCTSTR table, LPCTSTR column)
{
    if (!Usable(db, table) || !column || !*column)
        return 0;
    CString name = DB_UnquotedName(table), col = DB_UnquotedName(column);
    return name.IsEmpty() || col.IsEmpty() ? 0 : ColumnsMatch(db, name, col);
}

int DB_ExecuteSQL(CDatabase* db, LPCTSTR sql, BOOL showError, const CStringArray* textParams)
{
    try {
        // A missing connection is raised as a database exception so that it takes the same path to
        // the message and the return code as a failed statement.
        if (!db)
            AfxThrowDBException(SQL_ERROR, nullptr, SQL_NULL_HSTMT, "データベースに接続されていません。");
        if (textParams)
            db->ExecuteSQL(sql, *textParams);
        else
            db->ExecuteSQL(sql);
    } catch (CDBException* e) {
        // An exception can carry SQL_SUCCESS, which is 0 and would read as success, so it is
        // replaced by SQL_ERROR.
        int code = e->m_nRetCode == SQL_SUCCESS ? SQL_ERROR : e->m_nRetCode;
        if (showError) {
            CString detail;
            detail.Format("ErrorCode: %d\nDataBase: %s\nSQL: %s", code,
                          (const char*)(db ? db->GetDatabaseName() : CString()), sql);
            CString text;
            text.Format("%s\n%s", (const char*)ErrorText(e), (const char*)detail);
            MSG_ErrorBox(text, "SQLExecｴﾗｰ");
        }
        e->Delete();
        return code;
    }
    return 0;
}

int DB_OpenConnection(CDatabase& db, LPCTSTR connectString)
{
    try {
        // With noOdbcDialog an incomplete connect string fails rather than opening the driver's
        // dialog.
        db.OpenEx(connectString, CDatabase::noOdbcDialog);
    } catch (CDBException* e) {
        CString detail;
        detail.Format("ErrorCode: %d", (int)e->m_nRetCode);
        CString main = ErrorText(e);
        e->Delete();
        DB_ShowAccessError(main.IsEmpty() ? CString("データベースに接続できません。") : main, detail);
        return -1;
    }
    return 0;
}

CString DB_SQLiteConnectString(LPCTSTR path, LPCTSTR extra)
{
    CString file = path;
    typedef char*(__cdecl * UnixName)(const WCHAR*);
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    // Wine exports this function from its kernel32 and Windows does not. Where it is absent the
    // path is used as given.
    UnixName toUnix = kernel ? (UnixName)(void*)GetProcAddress(kernel, "wine_get_unix_file_name") : nullptr;
    if (toUnix) {
        WCHAR wide[MAX_PATH * 2] = {0};
        // The buffer takes MAX_PATH * 2 characters with the terminator. A longer path makes the
        // conversion return 0, and the original path is kept.
        if (MultiByteToWideChar(CP_ACP, 0, path, -1, wide, MAX_PATH * 2)) {
            char* unixPath = toUnix(wide);
            if (unixPath) {
                file = unixPath;
                // The returned string comes from the process heap and is the caller's to free.
                HeapFree(GetProcessHeap(), 0, unixPath);
            }
        }
    }
    CString s = "DRIVER={SQLite3};Database=" + file;
    // The extra settings follow after a semicolon: path "a.db" with extra "X=1" ends in
    // "Database=a.db;X=1".
    if (extra && *extra)
        s += CString(";") + extra;
    return s;
}

// A null connection counts as Access.
DB_DIALECT DB_GetDialect(const CDatabase* db) { return db && db->IsSQLite() ? DB_DIALECT_SQLITE : DB_DIALECT_ACCESS; }
