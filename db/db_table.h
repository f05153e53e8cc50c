// The base of the database table objects: a connection, a table name, a column list with
// attributes and a current record set, and the SQL statements of the table.
//
// Input safety: names reach SQL only through DB_QuoteName (brackets with "]" doubled on the
// Access-like dialect, double quotes with '"' doubled on SQLite; a name that already stands in
// one well-formed pair of brackets keeps its form); keys are integers written in decimal; texts
// (UpdateText) are bound parameters.
#pragma once
#include "db/db_class.h"

// Column attribute kinds.
enum { DB_COLUMN_PLAIN = 0, DB_COLUMN_PRIMARY_KEY = 1, DB_COLUMN_INDEXED = 2, DB_COLUMN_UNIQUE = 3 };

struct DB_COLUMN_ATTR {
    BYTE kind = DB_COLUMN_PLAIN;
    BYTE length = 0; // text or binary length; 0 = long text / long binary
};

// Quotes a table or column name (see above). flag: an owner part before the last dot is
// quoted too. A name with commas is a list (DB_QuoteNameList).
CString DB_QuoteName(const CString& name, BOOL flag, DB_DIALECT dialect = DB_DIALECT_ACCESS);
CString DB_QuoteNameList(const CString& names, DB_DIALECT dialect = DB_DIALECT_ACCESS);
// The name itself of a name that stands in one well-formed pair of brackets or double quotes
// ("[a]" and "\"a\"" give a); any other name is returned trimmed. The catalogue functions look
// names up this way.
CString DB_UnquotedName(const CString& name);
// The type word of a column for CREATE TABLE; empty for a C type that is not valid.
CString DB_TypeWord(short cType, int length, DB_DIALECT dialect = DB_DIALECT_ACCESS);
// A LIKE pattern that matches text anywhere in a value, with the wildcards of the text taken
// literally, and the clause that follows the pattern marker (" ESCAPE '!'" on SQLite, empty on
// the Access-like dialect, whose pattern escapes by brackets).
CString DB_LikeContains(const CString& text, DB_DIALECT dialect);
CString DB_LikeEscapeClause(DB_DIALECT dialect);

class DB_TABLE_CLASS {
public:
    DB_TABLE_CLASS();
    virtual ~DB_TABLE_CLASS();
    DB_TABLE_CLASS(const DB_TABLE_CLASS&) = delete;
    DB_TABLE_CLASS& operator=(const DB_TABLE_CLASS&) = delete;

    virtual void Init(LPCTSTR name, CDatabase* db);
    virtual int Create();
    virtual int Drop();
    virtual int DeleteAll();
    virtual DB_RECORDSET_CLASS* OpenSql(LPCTSTR sql, int mode, UINT openType = CRecordset::dynaset);
    virtual DB_RECORDSET_CLASS* OpenCurrent(LPCTSTR sql, int mode, UINT openType = CRecordset::dynaset);
    virtual DB_RECORDSET_CLASS* SelectAll(int mode);
    virtual long SelectIn(int n, const long* ids, int mode = 0);
    virtual int SelectById(long id, int mode = 0);
    virtual long CountAll();
    virtual void CloseCurrent();
    virtual int DeleteIds(const CArray<long, long>& ids);
    virtual int DeleteById(long id, int mode = 0);
    virtual int DeleteIdsBatched(const CArray<long, long>& ids);
    virtual int DeleteIdsByScan(const CArray<long, long>& ids);
    virtual long DeleteBySql(LPCTSTR sql);
    virtual long DeleteRecords(DB_RECORDSET_CLASS* set);
    virtual long CountCurrent();
    virtual void MoveFirst();
    virtual void MoveNext();
    virtual BOOL IsEOF();
    virtual void GoToRecord(long n);
    virtual void CloseCurrentSet();
    virtual void CloseSet(DB_RECORDSET_CLASS* set);
    virtual int UpdateText(long id, LPCTSTR column, LPCTSTR text);
    virtual int UpdateInt(long id, LPCTSTR column, int value);
    virtual long ReadKeys(CArray<long, long>& keys);
    virtual int TableExists();
    virtual int ColumnExists(LPCTSTR column);
    // Fills the column list and attributes once; empty in the base.
    virtual void DefineColumns();
    virtual int CreateTable();

    // Statement texts (in the dialect of the connection, or of SetDialect without one).
    CString QuotedTable(BOOL flag = FALSE) const;
    CString QuotedColumn(const CString& name) const;
    CString CreateTableSql();
    CStringArray& CreateIndexSql(CStringArray& out);
    CString SelectAllSql() const;
    CString SelectInSql(int n, const long* ids);
    CString SelectByIdSql(long id);
    CString UpdateIntSql(long id, LPCTSTR column, int value);
    CString UpdateTextSql(long id, LPCTSTR column);
    CString ReadKeysSql();

    DB_DIALECT Dialect() const;
    void SetDialect(DB_DIALECT d) { m_dialect = d; m_dialectSet = true; }
    const CArray<DB_COLUMN_DEF>& Columns() const { return m_columns; }
    const CArray<DB_COLUMN_ATTR>& Attributes() const { return m_attrs; }
    const CString& Name() const { return m_name; }
    CDatabase* Database() const { return m_db; }
    DB_RECORDSET_CLASS* Current() const { return m_current; }
    // The statements run and opened, in order (for the traces and the tests).
    CStringArray m_statements;

    // Adds a column (for DefineColumns).
    void AddColumn(LPCTSTR name, short cType, BYTE autoIncrement = 0, BYTE kind = DB_COLUMN_PLAIN, BYTE length = 0);

protected:
    CString KeyColumn() const { return m_columns.GetSize() ? m_columns[0].name : CString("ID"); }
    int Run(const CString& sql, BOOL showError, const CStringArray* params = nullptr);

    CDatabase* m_db = nullptr;
    CString m_name;
    BYTE m_bOpenFailed = 0;
    CArray<DB_COLUMN_DEF> m_columns;
    CArray<DB_COLUMN_ATTR> m_attrs;
    DB_RECORDSET_CLASS* m_current = nullptr;
    bool m_defined = false;
    DB_DIALECT m_dialect = DB_DIALECT_ACCESS;
    bool m_dialectSet = false;
};
