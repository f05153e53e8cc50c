// ODBC classes of the MFC-compatible layer: CDatabase (one connection), CRecordset (a result
// set with field exchange, moves, AddNew/Edit/Update/Delete), CDBException, CDBVariant,
// CLongBinary, CODBCFieldInfo and the RFX_ field-exchange functions.
//
// How this layer differs from a cursor-library snapshot, and what callers can rely on:
//   - Open runs the statement and reads the whole result into memory (every column of every
//     row), so every move is a move in that copy: absolute, relative, backwards and to the last
//     row all work on any driver, and forward-only sets behave the same way.
//   - Field exchange binds each RFX_ call to the result column of the same name (exact
//     comparison), or, when no column has that name, to the column at the call's position.
//   - AddNew/Edit + Update and Delete run INSERT, UPDATE and DELETE statements on the table
//     named after FROM in the set's SQL, with every value passed as a bound parameter. A row
//     is identified by the value of its first result column (the key column of the program's
//     tables). Update writes the fields marked with SetFieldNull and those whose value changed
//     since AddNew or Edit. An added row is appended to the copy; an integer first column that
//     the INSERT left out takes the engine's new key (last_insert_rowid() on SQLite, @@IDENTITY
//     elsewhere).
//   - Statement parameters: fields exchanged with CFieldExchange::param are bound, in order, to
//     the "?" markers of the set's SQL (m_nParams of them).
//   - Failures throw CDBException* (the catcher calls Delete()); m_nRetCode is the ODBC return
//     code, m_strError the driver's diagnostic text with its state.
// Only the narrow (ANSI) ODBC entry points are called.
#ifndef KOVA_MFC_AFX_DB_H
#define KOVA_MFC_AFX_DB_H

#include "afx.h"
#include <sql.h>
#include <sqlext.h>
#include <algorithm>
#include <string>
#include <vector>

class CDatabase;
class CRecordset;

class CDBException : public CException {
public:
    explicit CDBException(RETCODE nRetCode = SQL_ERROR) : m_nRetCode(nRetCode) {}
    RETCODE m_nRetCode;
    CString m_strError;             // "message\n" lines of the diagnostics
    CString m_strStateNativeOrigin; // "State:%s,Native:%ld,Origin:[ODBC]\n" lines
};

// Throws a new CDBException* with the diagnostics of the handle (statement first, then the
// connection). nRetCode SQL_ERROR with a text and no handle gives that text.
[[noreturn]] void AfxThrowDBException(RETCODE nRetCode, CDatabase* pdb, HSTMT hstmt, LPCTSTR text = nullptr);

class CLongBinary {
public:
    CLongBinary() : m_hData(nullptr), m_dwDataLength(0) {}
    ~CLongBinary();
    CLongBinary(const CLongBinary&) = delete;
    CLongBinary& operator=(const CLongBinary&) = delete;
    HGLOBAL m_hData;
    SQLULEN m_dwDataLength;
};

enum {
    DBVT_NULL = 0,
    DBVT_BOOL = 1,
    DBVT_UCHAR = 2,
    DBVT_SHORT = 3,
    DBVT_LONG = 4,
    DBVT_SINGLE = 5,
    DBVT_DOUBLE = 6,
    DBVT_DATE = 7,
    DBVT_STRING = 8,
    DBVT_BINARY = 9
};

class CDBVariant {
public:
    CDBVariant() : m_dwType(DBVT_NULL) { m_dblVal = 0; }
    ~CDBVariant() { Clear(); }
    CDBVariant(const CDBVariant&) = delete;
    CDBVariant& operator=(const CDBVariant&) = delete;
    void Clear();
    DWORD m_dwType;
    union {
        BOOL m_boolVal;
        unsigned char m_chVal;
        short m_iVal;
        long m_lVal;
        float m_fltVal;
        double m_dblVal;
        TIMESTAMP_STRUCT* m_pdate;
        CString* m_pstring;
        CLongBinary* m_pbinary;
    };
};

struct CODBCFieldInfo {
    CString m_strName;
    SWORD m_nSQLType;
    SQLULEN m_nPrecision;
    SWORD m_nScale;
    SWORD m_nNullability;
};

class CDatabase {
public:
    enum { openReadOnly = 0x0001, useCursorLib = 0x0002, noOdbcDialog = 0x0008, forceOdbcDialog = 0x0010 };
    CDatabase();
    virtual ~CDatabase();
    CDatabase(const CDatabase&) = delete;
    CDatabase& operator=(const CDatabase&) = delete;

    // Connects with an ODBC connect string (SQLDriverConnect, no prompt). Throws on failure.
    virtual BOOL OpenEx(LPCTSTR lpszConnectString, DWORD dwOptions = 0);
    virtual void Close();
    BOOL IsOpen() const { return m_hdbc != SQL_NULL_HDBC && m_bConnected; }
    // Runs a statement that returns no rows. Throws on failure (any return code other than
    // SQL_SUCCESS, SQL_SUCCESS_WITH_INFO and SQL_NO_DATA).
    void ExecuteSQL(LPCTSTR lpszSQL);
    // This layer: the same with texts bound, in order, to the "?" markers of the statement.
    void ExecuteSQL(LPCTSTR lpszSQL, const CStringArray& textParams);
    CString GetDatabaseName() const;
    const CString& GetConnect() const { return m_strConnect; }
    BOOL BeginTrans();
    BOOL CommitTrans();
    BOOL Rollback();

    // This layer: the driver's file name (SQL_DRIVER_NAME), its identifier quote character
    // (SQL_IDENTIFIER_QUOTE_CHAR; '[' when it reports none or a blank) and the statement that
    // reads the key the engine gave the last added row.
    const CString& GetDriverName() const { return m_strDriverName; }
    char GetIdentifierQuote() const { return m_chQuote; }
    BOOL IsSQLite() const;
    // Quotes a name with the driver's identifier quotes, doubling a closing quote inside it
    // (double-byte characters are kept whole).
    CString QuoteIdentifier(const CString& name) const;

    // Texts between the program (code page 932) and a driver that takes UTF-8: the SQLite
    // driver running on the host of a compatibility layer stores and compares texts as UTF-8,
    // so statements, names and values are converted on their way to it and back.
    BOOL TakesUtf8() const { return m_bUtf8; }
    std::string ToDriver(const char* text, size_t length) const;
    std::string ToDriver(const CString& text) const { return ToDriver(text, (size_t)text.GetLength()); }
    std::string FromDriver(const char* text, size_t length) const;

    HDBC m_hdbc;

protected:
    BOOL m_bUtf8 = FALSE;
    BOOL m_bConnected;
    CString m_strConnect;
    CString m_strDriverName;
    char m_chQuote;
    friend class CRecordset;
};

class CFieldExchange {
public:
    // Operations of a DoFieldExchange pass.
    enum { Name = 0, Load = 1, Store = 2, BindParam = 3, MarkAddNew = 4, Snapshot = 5, FindMember = 6 };
    // Kinds of the fields that follow SetFieldType.
    enum { noFieldType = -1, outputColumn = 0, param = 1 };

    CFieldExchange(UINT op, CRecordset* prs) : m_nOperation(op), m_prs(prs), m_nFieldType(outputColumn), m_nField(0), m_nParam(0) {}
    void SetFieldType(UINT nFieldType) { m_nFieldType = nFieldType; }
    BOOL IsFieldType(UINT* pnField);

    UINT m_nOperation;
    CRecordset* m_prs;
    UINT m_nFieldType;
    UINT m_nField; // 1-based number of the current output field
    UINT m_nParam; // 1-based number of the current parameter
    // FindMember: the member searched and the field found (0 none).
    const void* m_pvFind = nullptr;
    UINT m_nFound = 0;
};

void RFX_Bool(CFieldExchange* pFX, LPCTSTR szName, BOOL& value);
void RFX_Byte(CFieldExchange* pFX, LPCTSTR szName, BYTE& value);
void RFX_Int(CFieldExchange* pFX, LPCTSTR szName, int& value);
void RFX_Long(CFieldExchange* pFX, LPCTSTR szName, long& value);
void RFX_Single(CFieldExchange* pFX, LPCTSTR szName, float& value);
void RFX_Double(CFieldExchange* pFX, LPCTSTR szName, double& value);
void RFX_Date(CFieldExchange* pFX, LPCTSTR szName, TIMESTAMP_STRUCT& value);
void RFX_Text(CFieldExchange* pFX, LPCTSTR szName, CString& value, int nMaxLength = 255,
              int nColumnType = SQL_VARCHAR, short nScale = 0);
void RFX_Binary(CFieldExchange* pFX, LPCTSTR szName, CByteArray& value, int nMaxLength = 255);

#define AFX_DB_USE_DEFAULT_TYPE (0xFFFFFFFF)
#define AFX_CURRENT_RECORD_UNDEFINED (-2)
#define AFX_CURRENT_RECORD_BOF (-1)

class CRecordset {
public:
    enum OpenType { dynaset = 0, snapshot = 1, forwardOnly = 2, dynamic = 3 };
    enum OpenOptions {
        none = 0x0,
        readOnly = 0x0004,
        appendOnly = 0x0008,
        skipDeletedRecords = 0x0010,
        noDirtyFieldCheck = 0x0020,
        executeDirect = 0x2000
    };
    enum { DEFAULT_FIELD_TYPE = 0 };

    explicit CRecordset(CDatabase* pDatabase = nullptr);
    virtual ~CRecordset();
    CRecordset(const CRecordset&) = delete;
    CRecordset& operator=(const CRecordset&) = delete;

    // Runs the SQL (or GetDefaultSQL) and positions on the first row. Throws on failure.
    virtual BOOL Open(UINT nOpenType = AFX_DB_USE_DEFAULT_TYPE, LPCTSTR lpszSQL = nullptr, DWORD dwOptions = none);
    virtual void Close();
    virtual CString GetDefaultSQL() { return CString(); }
    virtual void DoFieldExchange(CFieldExchange* pFX);

    BOOL IsOpen() const { return m_bOpen; }
    BOOL IsBOF() const;
    BOOL IsEOF() const;
    BOOL IsDeleted() const;
    BOOL CanUpdate() const { return m_bOpen && !(m_dwOptions & readOnly); }

    void MoveFirst() { Move(0, SQL_FETCH_FIRST); }
    void MoveNext() { Move(1, SQL_FETCH_NEXT); }
    void MovePrev() { Move(-1, SQL_FETCH_PRIOR); }
    void MoveLast() { Move(0, SQL_FETCH_LAST); }
    // SQL_FETCH_RELATIVE with 0 reloads the current row into the fields.
    virtual void Move(long nRows, WORD wFetchType = SQL_FETCH_RELATIVE);
    // 1-based row of the result; beyond the last row gives EOF.
    void SetAbsolutePosition(long nRows);
    // Highest row reached so far + 1, as MFC counts.
    long GetRecordCount() const { return m_lRecordCount; }
    // 0-based current row, AFX_CURRENT_RECORD_BOF before the first, AFX_CURRENT_RECORD_UNDEFINED
    // on an empty set or after the last.
    long GetCurrentRecordNumber() const;

    void AddNew();
    void Edit();
    BOOL Update();
    void Delete();
    void CancelUpdate();
    void SetFieldNull(void* pv, BOOL bNull = TRUE);
    BOOL IsFieldNull(void* pv);

    short GetODBCFieldCount() const { return (short)m_columns.size(); }
    void GetODBCFieldInfo(short nIndex, CODBCFieldInfo& fieldinfo) const;
    // Value of a result column of the current row: by its default type, or converted to
    // nFieldType (SQL_C_CHAR, SQL_C_SLONG, SQL_C_DOUBLE, ...). Throws for a bad index.
    void GetFieldValue(short nIndex, CDBVariant& varValue, short nFieldType = DEFAULT_FIELD_TYPE);
    void GetFieldValue(LPCTSTR lpszName, CDBVariant& varValue, short nFieldType = DEFAULT_FIELD_TYPE);
    // This layer: the current row's column as text (false when NULL or no current row).
    BOOL GetFieldText(short nIndex, CString& text) const;
    // The name of the table the set updates (after FROM in its SQL).
    const CString& GetTableName() const { return m_strTableName; }

    CDatabase* m_pDatabase;
    CString m_strSQL;
    CString m_strFilter;
    CString m_strSort;
    HSTMT m_hstmt; // open only while the statement runs
    UINT m_nFields;
    UINT m_nParams;

    // One cell of the copy of the result.
    struct Cell {
        unsigned char kind = 0; // 0 null, 1 integer, 2 real, 3 text, 4 binary, 5 timestamp
        long long i = 0;
        double d = 0;
        std::string bytes;
        TIMESTAMP_STRUCT ts{};
    };
    struct Column {
        CString name;
        SWORD sqlType;
        SQLULEN precision;
        SWORD scale;
        SWORD nullable;
    };

protected:
    int ColumnOf(LPCTSTR name, UINT position) const;
    const Cell* CurrentCell(int column) const;
    void LoadFields();
    void RunFieldPass(UINT op);
    void ReadResult(HSTMT hstmt);
    void ThrowIfClosed() const;
    void WriteRow(bool insert);
    void BindParams(HSTMT hstmt, std::vector<Cell>& values, std::vector<SQLLEN>& lengths,
                    const std::vector<SWORD>& types);

    BOOL m_bOpen;
    DWORD m_dwOptions;
    UINT m_nOpenType;
    CString m_strTableName;
    std::vector<Column> m_columns;
    std::vector<std::vector<Cell>> m_rows;
    std::vector<char> m_deleted;
    long m_lCur;          // row index; -1 before the first; size() after the last
    long m_lRecordCount;
    int m_nEditMode;      // 0 none, 1 AddNew, 2 Edit
    // Per output field: column it is bound to (-1 none), null and dirty marks, the snapshot
    // taken at AddNew/Edit, and the member's address.
    std::vector<int> m_fieldColumn;
    std::vector<char> m_fieldNull;
    std::vector<char> m_fieldDirty;
    std::vector<Cell> m_fieldSnapshot;
    std::vector<const void*> m_fieldAddress;
    std::vector<CString> m_fieldName;
    // Values collected by a Store pass.
    std::vector<Cell> m_storeValues;
    std::vector<SWORD> m_storeTypes;
    std::vector<Cell> m_paramValues;
    std::vector<SWORD> m_paramTypes;

    friend void RFX_Exchange(CFieldExchange* pFX, LPCTSTR szName, int kind, void* value, int maxLength);
};

#endif
