// The record set of the database layer, the direct ODBC helpers and the program's three
// connections.
//
// Failures are shown in the access-error box ("ﾃﾞｰﾀﾍﾞｰｽｱｸｾｽ障害発生") and end the operation:
// an open that fails, a defined field missing from the result, or a failed read gives the box
// and a result of 0 (or -1); the program itself goes on.
#pragma once
#include "mfc/afx_db.h"

// One defined field: name, ODBC C data type (SQL_C_*), 1 for an auto-increment key whose value
// is read back after an append.
struct DB_COLUMN_DEF {
    CString name;
    short cType = SQL_C_CHAR;
    BYTE autoIncrement = 0;
};

// A constant field list item.
struct DB_COLUMN_ITEM {
    const char* name;
    short cType;
    BYTE autoIncrement;
};

class DB_TABLE_CLASS;

// What the field check reports, by kind, for the tests: names of the fields found missing and
// of those with a mismatched type in the last open.
struct DB_OPEN_REPORT {
    CStringArray missing;
    CStringArray mismatched;
};

// Value of one field.
struct DB_VALUE {
    long l = 0;
    float f = 0;
    double d = 0;
    TIMESTAMP_STRUCT ts{};
    CString s;
    CByteArray b;
};

class DB_RECORDSET_CLASS : public CRecordset {
public:
    // Plain: opened at once when sql is given (read-only when options is 1).
    explicit DB_RECORDSET_CLASS(CDatabase* db, LPCTSTR sql = nullptr, DWORD options = 0);
    // With the field list of a table object; opened as above when sql is given.
    DB_RECORDSET_CLASS(CDatabase* db, DB_TABLE_CLASS& table, LPCTSTR sql = nullptr, DWORD options = 0);
    // With a constant field list; nothing is opened.
    DB_RECORDSET_CLASS(CDatabase* db, int count, const DB_COLUMN_ITEM* items);
    ~DB_RECORDSET_CLASS() override;

    void DB_SetFieldCount(int n);
    void DB_SetField(int i, const DB_COLUMN_DEF& def);
    int DB_GetFieldCount() const { return (int)m_fields.GetSize(); }
    const DB_COLUMN_DEF& DB_GetField(int i) const { return m_fields[i]; }
    // Texts bound, in order, to the "?" markers of the next open.
    void DB_SetTextParams(const CStringArray& params);

    // Opens the set (nonzero when open). stopOnError: the failure box says that the operation
    // ends; without it the box shows the error only.
    virtual BOOL DB_RecordsetOpen(UINT openType, LPCTSTR sql, DWORD options, BOOL stopOnError);

    // Result-column number (0-based) with exactly that name, or -1.
    int DB_FieldIndex(LPCTSTR name) const;
    int DB_GetLong(int column, long& value);
    int DB_GetText(int column, CString& text);
    int DB_GetBinary(int column, CByteArray& bytes);
    void DB_GetFieldValue(int column, CDBVariant& value);
    long DB_CountRecords();
    int Null_Field_Check(int i);
    // nullFlags: one byte per field (1 = store NULL), or null for none.
    int DB_AppendRecord(const BYTE* nullFlags, LPCTSTR errorText);
    int DB_UpdateRecord(const BYTE* nullFlags, LPCTSTR errorText);

    // The value holder of field i (after a move: the values of the current record).
    DB_VALUE& Value(int i) { return *m_values[i]; }
    // Value holder of a field by name (null when no field has that name).
    DB_VALUE* ValueOf(LPCTSTR name);

    // Binds the value holders: every move brings the current record into them.
    void DoFieldExchange(CFieldExchange* pFX) override;

    BYTE m_bOpenFailed = 0;
    DB_OPEN_REPORT m_report;

protected:
    BOOL CheckFields();
    void FreeValues();
    int StoreAndUpdate(bool append, const BYTE* nullFlags, LPCTSTR errorText);

    BYTE m_bFieldsDefined = 0;
    CArray<DB_COLUMN_DEF> m_fields;
    CArray<DB_VALUE*, DB_VALUE*> m_values;
    CArray<short, short> m_columnOf;
    CByteArray m_nullFlags;
    CStringArray m_textParams;
};

// Direct helpers on a connection; 0 at once when the connection is missing or closed or the
// name is empty.
int DB_TableReadable(CDatabase* db, LPCTSTR table);
int DB_TableExists(CDatabase* db, LPCTSTR table);
int DB_ColumnExists(CDatabase* db, LPCTSTR table, LPCTSTR column);
// Runs a statement; 0, or the failure's return code (never 0 for a failure). With
// textParams, the texts are bound to the statement's "?" markers.
int DB_ExecuteSQL(CDatabase* db, LPCTSTR sql, BOOL showError, const CStringArray* textParams = nullptr);

// The access-error box: up to three texts joined with blank lines.
void DB_ShowAccessError(LPCTSTR text1, LPCTSTR text2 = nullptr, LPCTSTR text3 = nullptr);

// The program's connections. No code of the program opens them by itself; DB_OpenConnection
// does, from a connect string, showing the access-error box on failure (0 on success).
extern CDatabase DB_MainDatabase;
extern CDatabase DB_SpareDatabase;
extern CDatabase DB_TargetDatabase;
int DB_OpenConnection(CDatabase& db, LPCTSTR connectString);
// Connect string of the SQLite ODBC driver for a database file. A driver that runs on the
// host of a compatibility layer takes host paths: the file's path is handed over as the host
// knows it.
CString DB_SQLiteConnectString(LPCTSTR path, LPCTSTR extra = nullptr);

// The SQL dialect of a connection: words and quoting of the engine behind it.
enum DB_DIALECT { DB_DIALECT_ACCESS = 0, DB_DIALECT_SQLITE = 1 };
DB_DIALECT DB_GetDialect(const CDatabase* db);

// Source-module name in the traces and boxes.
extern const char* const DB_SOURCE_MODULE;
