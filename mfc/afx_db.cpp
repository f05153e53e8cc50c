// ODBC classes of the MFC-compatible layer (see afx_db.h for what they promise).
#include "afx_db.h"
#include "sjis.h"
#include <float.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

namespace {

// Driver code runs on the caller's thread; it gets the floating-point exceptions masked, and
// the caller's control word (with a clean status) is back afterwards.
struct FpMasked {
    // The control word found on entry, put back by the destructor, so an exception leaving the
    // scope restores it too.
    unsigned saved;
    FpMasked() : saved(_controlfp(0, 0)) { _controlfp(_MCW_EM, _MCW_EM); }
    ~FpMasked()
    {
        // The status flags are cleared before unmasking: a flag the driver left set could
        // otherwise raise an exception at the caller's next floating-point instruction.
        _clearfp();
        _controlfp(saved, _MCW_EM);
    }
};

// One environment serves all connections. It is made by the first OpenEx and stays in place when a
// CDatabase closes.
HENV g_env = SQL_NULL_HENV;

// Creates the environment on first use and returns the same handle afterwards. A failed allocation
// resets the handle to null, so the next call tries again.
HENV Environment()
{
    if (g_env == SQL_NULL_HENV) {
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &g_env))) {
            g_env = SQL_NULL_HENV;
            AfxThrowDBException(SQL_ERROR, nullptr, SQL_NULL_HSTMT, "ODBC environment cannot be allocated");
        }
        // The program speaks ODBC 2: date, time and timestamp columns report types 9, 10 and 11.
        SQLSetEnvAttr(g_env, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC2, 0);
    }
    return g_env;
}

// Converts between two code pages by way of UTF-16, asking for the needed size before each
// conversion. Text that cannot be turned into UTF-16 comes back unchanged. The length is passed
// explicitly, so no terminator is counted or needed.
std::string Convert(const char* text, size_t length, UINT from, UINT to)
{
    if (length == 0)
        return std::string();
    int wide = MultiByteToWideChar(from, 0, text, (int)length, nullptr, 0);
    if (wide <= 0)
        return std::string(text, length);
    std::vector<WCHAR> w(wide);
    MultiByteToWideChar(from, 0, text, (int)length, w.data(), wide);
    int n = WideCharToMultiByte(to, 0, w.data(), wide, nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? n : 0, '\0');
    if (n > 0)
        WideCharToMultiByte(to, 0, w.data(), wide, &out[0], n, nullptr, nullptr);
    return out;
}

// Wine's ntdll exports wine_get_version and the one of Windows does not, so finding the export
// tells the two apart.
bool RunsOnWine()
{
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// Appends the diagnostic records of one handle to the exception, at most 19 of them, stopping at
// the first number that has no record. The records belong to the handle, so this has to run before
// the handle is freed. With db given, the message is converted from the driver's code page;
// without it, the bytes are taken as they come.
void AppendDiagnostics(CDBException* e, SQLSMALLINT type, SQLHANDLE handle, const CDatabase* db = nullptr)
{
    if (handle == SQL_NULL_HANDLE)
        return;
    for (SQLSMALLINT i = 1; i < 20; i++) {
        SQLCHAR state[6] = {0};
        SQLCHAR message[1024] = {0};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        SQLRETURN rc = SQLGetDiagRec(type, handle, i, state, &native, message, sizeof message, &length);
        if (!SQL_SUCCEEDED(rc))
            break;
        std::string text = db ? db->FromDriver((const char*)message, strlen((const char*)message))
                              : std::string((const char*)message);
        e->m_strError += text.c_str();
        e->m_strError += "\n";
        e->m_strStateNativeOrigin.AppendFormat("State:%s,Native:%ld,Origin:[ODBC]\n", (const char*)state, (long)native);
    }
}

// A text that reaches the driver must be whole Shift-JIS: a lead byte without its trail byte
// would be stored as another character ("・"), so the operation is refused instead.
void CheckWholeText(const char* text, size_t length, CDatabase* db)
{
    long at = SJIS_FindLoneLeadByte(text, length);
    if (at < 0)
        return;
    // The position found counts from 0 and the message counts from 1, so a lone byte at index 4 is
    // reported as byte 5.
    CString message;
    message.Format("文字列に2バイト文字の1バイト目だけがあります（%ld バイト目）。\nこの文字列は書き込めません。", at + 1);
    AfxThrowDBException(SQL_ERROR, db, SQL_NULL_HSTMT, message);
}

// Turns a failing return code into a CDBException. SQL_NO_DATA passes as success, so a caller for
// whom an empty result matters must test the code itself.
void Check(RETCODE rc, CDatabase* db, HSTMT stmt)
{
    if (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO || rc == SQL_NO_DATA)
        return;
    AfxThrowDBException(rc, db, stmt);
}

bool IsIntegerType(SWORD t) { return t == SQL_BIT || t == SQL_TINYINT || t == SQL_SMALLINT || t == SQL_INTEGER || t == SQL_BIGINT; }
// NUMERIC and DECIMAL count as real, so their values are carried as double throughout.
bool IsRealType(SWORD t) { return t == SQL_REAL || t == SQL_FLOAT || t == SQL_DOUBLE || t == SQL_NUMERIC || t == SQL_DECIMAL; }
// Accepts the ODBC 2 codes as well as the ODBC 3 codes, so the test holds whichever set a driver
// reports.
bool IsDateType(SWORD t)
{
    return t == SQL_DATE || t == SQL_TIME || t == SQL_TIMESTAMP || t == SQL_TYPE_DATE || t == SQL_TYPE_TIME || t == SQL_TYPE_TIMESTAMP;
}
bool IsBinaryType(SWORD t) { return t == SQL_BINARY || t == SQL_VARBINARY || t == SQL_LONGVARBINARY; }

// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3, where a plain cast would give 2 and
// -2.
long long RoundHalfAway(double v) { return (long long)(v < 0 ? ceil(v - 0.5) : floor(v + 0.5)); }

// Reads a cell as an integer whatever it holds. The kinds used throughout are 0 NULL, 1 integer, 2
// real, 3 text, 4 binary and 5 timestamp. Text is parsed from its leading digits, and NULL, binary
// and timestamp cells give 0.
long long CellInteger(const CRecordset::Cell& c)
{
    switch (c.kind) {
    case 1: return c.i;
    case 2: return RoundHalfAway(c.d);
    case 3: return _atoi64(c.bytes.c_str());
    default: return 0;
    }
}

double CellReal(const CRecordset::Cell& c)
{
    switch (c.kind) {
    case 1: return (double)c.i;
    case 2: return c.d;
    case 3: return atof(c.bytes.c_str());
    default: return 0;
    }
}

std::string CellText(const CRecordset::Cell& c)
{
    char buffer[64];
    switch (c.kind) {
    case 1: sprintf(buffer, "%I64d", c.i); return buffer;
    // Seventeen significant digits are enough for the text to be read back as the same double.
    case 2: sprintf(buffer, "%.17g", c.d); return buffer;
    case 3:
    case 4: return c.bytes;
    case 5:
        sprintf(buffer, "%04d-%02d-%02d %02d:%02d:%02d", c.ts.year, c.ts.month, c.ts.day, c.ts.hour, c.ts.minute, c.ts.second);
        return buffer;
    default: return std::string();
    }
}

// Decides whether a field changed between Snapshot and Store. Cells of different kinds differ, and
// two NULL cells are equal.
bool SameCell(const CRecordset::Cell& a, const CRecordset::Cell& b)
{
    if (a.kind != b.kind)
        return false;
    switch (a.kind) {
    case 1: return a.i == b.i;
    // NaN is not equal to itself, so two NaN values are matched explicitly; otherwise an untouched
    // NaN field would count as changed at each update.
    case 2: return a.d == b.d || (a.d != a.d && b.d != b.d);
    case 3:
    case 4: return a.bytes == b.bytes;
    // The structure is six 16-bit fields followed by one 32-bit field, which leaves no padding for
    // memcmp to trip over.
    case 5: return memcmp(&a.ts, &b.ts, sizeof a.ts) == 0;
    default: return true;
    }
}

// Reads a long value (text or binary) in pieces, so a value of any length arrives whole.
bool ReadLong(HSTMT h, SQLUSMALLINT col, SQLSMALLINT ctype, std::string& out)
{
    out.clear();
    char buffer[65536];
    for (;;) {
        SQLLEN ind = 0;
        SQLRETURN rc = SQLGetData(h, col, ctype, buffer, sizeof buffer, &ind);
        if (rc == SQL_NO_DATA)
            return true;
        if (!SQL_SUCCEEDED(rc))
            return false;
        // For NULL the result is false, and ReadResult then leaves the cell at kind 0. An empty
        // text gives true with no bytes, so the two stay distinct.
        if (ind == SQL_NULL_DATA)
            return false;
        // For text the driver uses the last byte of the buffer for a terminator, so a piece
        // carries 65535 bytes. A text of 100000 bytes arrives as 65535 and then 34465, since the
        // length reported is what remained before each call.
        size_t room = ctype == SQL_C_CHAR ? sizeof buffer - 1 : sizeof buffer;
        size_t got = (ind == SQL_NO_TOTAL || (size_t)ind > room) ? room : (size_t)ind;
        out.append(buffer, got);
        // SQL_SUCCESS means the rest fitted; SQL_SUCCESS_WITH_INFO reports a cut piece, and the
        // loop asks again.
        if (rc == SQL_SUCCESS)
            return true;
    }
}

// The name after FROM in a statement (quoted names kept with their quotes).
CString TableAfterFrom(const CString& sql)
{
    const char* s = sql;
    size_t n = strlen(s);
    for (size_t i = 0; i + 4 <= n; i++) {
        // The second byte of a Shift-JIS character can have the value of an ASCII letter or
        // bracket, so both bytes are stepped over together and never compared with the keyword.
        if (SJIS_IsLeadByte((unsigned char)s[i])) {
            i++;
            continue;
        }
        if (_strnicmp(s + i, "from", 4) != 0)
            continue;
        // FROM counts only as a word of its own, so a column named valid_from or from_date is not
        // taken for it.
        bool before = i == 0 || strchr(" \t\r\n)", s[i - 1]);
        bool after = i + 4 < n && strchr(" \t\r\n", s[i + 4]);
        if (!before || !after)
            continue;
        size_t p = i + 4;
        while (p < n && strchr(" \t\r\n", s[p]))
            p++;
        size_t start = p;
        while (p < n) {
            char c = s[p];
            // A quoted part may contain blanks and commas, so it is run through to its closing
            // character. The outer loop then goes on, which keeps a qualified name such as [a].[b
            // c] in one piece.
            if (c == '[' || c == '"' || c == '`') {
                char close = c == '[' ? ']' : c;
                p++;
                while (p < n) {
                    if (SJIS_IsLeadByte((unsigned char)s[p]) && p + 1 < n) {
                        p += 2;
                        continue;
                    }
                    if (s[p] == close) {
                        // A doubled closing character stands for one inside the name: in [a]]b]
                        // the name ends at the last bracket.
                        if (p + 1 < n && s[p + 1] == close) {
                            p += 2;
                            continue;
                        }
                        break;
                    }
                    p++;
                }
                if (p < n)
                    p++;
                continue;
            }
            if (strchr(" \t\r\n,;()", c))
                break;
            p += SJIS_IsLeadByte((unsigned char)c) && p + 1 < n ? 2 : 1;
        }
        // The name is returned as written, quotes included, so WriteRow and Delete can put it into
        // their statements without quoting it again.
        return CString(s + start).Left((int)(p - start));
    }
    // Without a FROM the name is empty. The recordset can still be read, but WriteRow and Delete
    // refuse to run.
    return CString();
}

} // namespace

// Builds the exception from the optional text, then the statement's records, then the
// connection's. It is thrown as a pointer, and the handles stay with the caller, who frees them
// after the throw has collected their messages.
void AfxThrowDBException(RETCODE nRetCode, CDatabase* pdb, HSTMT hstmt, LPCTSTR text)
{
    CDBException* e = new CDBException(nRetCode);
    if (text) {
        e->m_strError = text;
        e->m_strError += "\n";
    }
    if (hstmt != SQL_NULL_HSTMT)
        AppendDiagnostics(e, SQL_HANDLE_STMT, hstmt, pdb);
    if (pdb && pdb->m_hdbc != SQL_NULL_HDBC)
        AppendDiagnostics(e, SQL_HANDLE_DBC, pdb->m_hdbc, pdb);
    throw e;
}

// The object owns its global memory block, so the handle must not be freed elsewhere as well.
CLongBinary::~CLongBinary()
{
    if (m_hData)
        GlobalFree(m_hData);
}

// Frees what the variant owns, as told by m_dwType, and leaves it as DBVT_NULL. A second call
// finds nothing to delete.
void CDBVariant::Clear()
{
    switch (m_dwType) {
    case DBVT_DATE: delete m_pdate; break;
    case DBVT_STRING: delete m_pstring; break;
    case DBVT_BINARY: delete m_pbinary; break;
    default: break;
    }
    m_dwType = DBVT_NULL;
    m_dblVal = 0;
}

// ---- CDatabase ----

CDatabase::CDatabase() : m_hdbc(SQL_NULL_HDBC), m_bConnected(FALSE), m_chQuote('[') {}

// An open connection is closed with the object.
CDatabase::~CDatabase() { Close(); }

// Connects with the string as given and without any dialog, so the string must hold all the driver
// needs. An earlier connection is closed first. Success returns TRUE and failure throws, with the
// object left unconnected.
BOOL CDatabase::OpenEx(LPCTSTR lpszConnectString, DWORD dwOptions)
{
    FpMasked fp;
    Close();
    HENV env = Environment();
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &m_hdbc))) {
        m_hdbc = SQL_NULL_HDBC;
        AfxThrowDBException(SQL_ERROR, nullptr, SQL_NULL_HSTMT, "ODBC connection cannot be allocated");
    }
    // The access mode is set ahead of connecting so that the driver knows it when it opens the
    // data source.
    if (dwOptions & openReadOnly)
        SQLSetConnectAttr(m_hdbc, SQL_ATTR_ACCESS_MODE, (SQLPOINTER)SQL_MODE_READ_ONLY, 0);
    SQLCHAR out[1024] = {0};
    SQLSMALLINT outLength = 0;
    SQLRETURN rc = SQLDriverConnect(m_hdbc, nullptr, (SQLCHAR*)lpszConnectString, SQL_NTS, out, sizeof out, &outLength,
                                    SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) {
        // The messages are collected before the handle is freed. They are not converted, because
        // m_bUtf8 is settled only after a successful connection.
        CDBException* e = new CDBException(rc);
        AppendDiagnostics(e, SQL_HANDLE_DBC, m_hdbc);
        SQLFreeHandle(SQL_HANDLE_DBC, m_hdbc);
        m_hdbc = SQL_NULL_HDBC;
        throw e;
    }
    m_bConnected = TRUE;
    m_strConnect = (const char*)out;
    char info[256] = {0};
    SQLSMALLINT length = 0;
    if (SQL_SUCCEEDED(SQLGetInfo(m_hdbc, SQL_DRIVER_NAME, info, sizeof info, &length)))
        m_strDriverName = info;
    memset(info, 0, sizeof info);
    // A bracket is the default. A driver that cannot quote identifiers answers with a blank, and
    // then the bracket stays.
    m_chQuote = '[';
    if (SQL_SUCCEEDED(SQLGetInfo(m_hdbc, SQL_IDENTIFIER_QUOTE_CHAR, info, sizeof info, &length)) && info[0] != ' ' && info[0])
        m_chQuote = info[0];
    // The driver takes UTF-8 only in this combination; otherwise ToDriver and FromDriver pass the
    // bytes through. The test needs m_strDriverName, so it comes after that is read.
    m_bUtf8 = IsSQLite() && RunsOnWine();
    return TRUE;
}

// Can be called at any time, also when nothing is open. ODBC wants a connection disconnected
// before its handle is freed, which fixes the order here.
void CDatabase::Close()
{
    FpMasked fp;
    if (m_hdbc != SQL_NULL_HDBC) {
        if (m_bConnected)
            SQLDisconnect(m_hdbc);
        SQLFreeHandle(SQL_HANDLE_DBC, m_hdbc);
    }
    m_hdbc = SQL_NULL_HDBC;
    m_bConnected = FALSE;
    m_bUtf8 = FALSE;
    m_strConnect.Empty();
    m_strDriverName.Empty();
}

// Each statement and text parameter passes through here on its way to the driver, and FromDriver
// is the way back. Inside the program texts stay in code page 932.
std::string CDatabase::ToDriver(const char* text, size_t length) const
{
    return m_bUtf8 ? Convert(text, length, 932, CP_UTF8) : std::string(text, length);
}

std::string CDatabase::FromDriver(const char* text, size_t length) const
{
    return m_bUtf8 ? Convert(text, length, CP_UTF8, 932) : std::string(text, length);
}

BOOL CDatabase::IsSQLite() const
{
    CString lower = m_strDriverName;
    lower.MakeLower();
    return lower.Find("sqlite") >= 0;
}

// Wraps a name in the driver's quote characters and doubles a closing one inside it: with
// brackets, a]b becomes [a]]b]. Double-byte characters are copied whole, because their second byte
// may equal the bracket.
CString CDatabase::QuoteIdentifier(const CString& name) const
{
    char open = m_chQuote == '[' ? '[' : m_chQuote;
    char close = m_chQuote == '[' ? ']' : m_chQuote;
    CString out(open);
    const char* s = name;
    for (size_t i = 0; s[i]; i++) {
        if (SJIS_IsLeadByte((unsigned char)s[i]) && s[i + 1]) {
            out += s[i];
            out += s[++i];
            continue;
        }
        if (s[i] == close)
            out += close;
        out += s[i];
    }
    out += close;
    return out;
}

void CDatabase::ExecuteSQL(LPCTSTR lpszSQL)
{
    CStringArray none;
    ExecuteSQL(lpszSQL, none);
}

// Runs a statement whose question marks are filled, in order, from textParams. All parameters go
// as text and none can be NULL. A statement that touches no row counts as success.
void CDatabase::ExecuteSQL(LPCTSTR lpszSQL, const CStringArray& textParams)
{
    FpMasked fp;
    if (!IsOpen())
        AfxThrowDBException(SQL_ERROR, nullptr, SQL_NULL_HSTMT, "データベースに接続されていません。");
    // The texts are checked before the statement handle exists, so a refusal has nothing to free.
    for (INT_PTR i = 0; i < textParams.GetSize(); i++)
        CheckWholeText(textParams[i], (size_t)textParams[i].GetLength(), this);
    CheckWholeText(lpszSQL, strlen(lpszSQL), this);
    HSTMT h = SQL_NULL_HSTMT;
    RETCODE rc = SQLAllocHandle(SQL_HANDLE_STMT, m_hdbc, &h);
    if (!SQL_SUCCEEDED(rc))
        AfxThrowDBException(rc, this, SQL_NULL_HSTMT);
    // Binding stores addresses, and the driver reads them only at execution. Both vectors
    // therefore get their full size first and are not resized afterwards.
    std::vector<SQLLEN> lengths(textParams.GetSize());
    std::vector<std::string> texts(textParams.GetSize());
    for (INT_PTR i = 0; i < textParams.GetSize(); i++) {
        texts[i] = ToDriver(textParams[i]);
        const std::string& t = texts[i];
        lengths[i] = (SQLLEN)t.size();
        rc = SQLBindParameter(h, (SQLUSMALLINT)(i + 1), SQL_PARAM_INPUT, SQL_C_CHAR,
                              t.size() > 8000 ? SQL_LONGVARCHAR : SQL_VARCHAR, t.size() ? t.size() : 1, 0,
                              (SQLPOINTER)t.c_str(), (SQLLEN)t.size(), &lengths[i]);
        if (!SQL_SUCCEEDED(rc)) {
            CDBException* e = new CDBException(rc);
            AppendDiagnostics(e, SQL_HANDLE_STMT, h, this);
            SQLFreeHandle(SQL_HANDLE_STMT, h);
            throw e;
        }
    }
    std::string statement = ToDriver(lpszSQL, strlen(lpszSQL));
    rc = SQLExecDirect(h, (SQLCHAR*)statement.c_str(), SQL_NTS);
    if (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO || rc == SQL_NO_DATA) {
        SQLFreeHandle(SQL_HANDLE_STMT, h);
        return;
    }
    // The exception is filled while the handle still exists; freeing the handle first would lose
    // the messages.
    CDBException* e = new CDBException(rc);
    AppendDiagnostics(e, SQL_HANDLE_STMT, h, this);
    SQLFreeHandle(SQL_HANDLE_STMT, h);
    throw e;
}

// Returns an empty string when no connection is open, instead of throwing.
CString CDatabase::GetDatabaseName() const
{
    FpMasked fp;
    if (!IsOpen())
        return CString();
    char name[512] = {0};
    SQLSMALLINT length = 0;
    SQLGetInfo(m_hdbc, SQL_DATABASE_NAME, name, sizeof name, &length);
    return CString(FromDriver(name, strlen(name)).c_str());
}

// Turning autocommit off starts the transaction: what follows stays pending until CommitTrans or
// Rollback. A closed database gives FALSE.
BOOL CDatabase::BeginTrans()
{
    FpMasked fp;
    if (!IsOpen())
        return FALSE;
    return SQL_SUCCEEDED(SQLSetConnectAttr(m_hdbc, SQL_ATTR_AUTOCOMMIT, (SQLPOINTER)SQL_AUTOCOMMIT_OFF, 0));
}

BOOL CDatabase::CommitTrans()
{
    FpMasked fp;
    if (!IsOpen())
        return FALSE;
    BOOL ok = SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, m_hdbc, SQL_COMMIT));
    // Autocommit comes back even if the commit failed, so later statements are again committed one
    // by one; the result returned is that of the commit.
    SQLSetConnectAttr(m_hdbc, SQL_ATTR_AUTOCOMMIT, (SQLPOINTER)SQL_AUTOCOMMIT_ON, 0);
    return ok;
}

BOOL CDatabase::Rollback()
{
    FpMasked fp;
    if (!IsOpen())
        return FALSE;
    // The rollback has to come before autocommit is switched on, because ODBC commits a pending
    // transaction at that switch.
    BOOL ok = SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, m_hdbc, SQL_ROLLBACK));
    SQLSetConnectAttr(m_hdbc, SQL_ATTR_AUTOCOMMIT, (SQLPOINTER)SQL_AUTOCOMMIT_ON, 0);
    return ok;
}

// ---- field exchange ----

BOOL CFieldExchange::IsFieldType(UINT* pnField)
{
    // Output columns and parameters are numbered apart, each from 1, by counting the calls. The
    // order of the RFX calls in DoFieldExchange is thus a field's identity, and it must be the
    // same in each pass.
    if (m_nFieldType == outputColumn) {
        *pnField = ++m_nField;
        return TRUE;
    }
    *pnField = ++m_nParam;
    return TRUE;
}

// Names the C++ type behind the untyped member pointer. MemberCell and SetMember cast by it, so a
// kind that does not match the member would read or write the wrong number of bytes.
enum { K_BOOL, K_BYTE, K_INT, K_LONG, K_SINGLE, K_DOUBLE, K_DATE, K_TEXT, K_BINARY };

// Copies a member's current value into a cell, used for parameters, snapshots and values to store.
// The cell is never NULL, since a member cannot express that; NULL is kept apart in m_fieldNull.
static CRecordset::Cell MemberCell(int kind, const void* value)
{
    CRecordset::Cell c;
    switch (kind) {
    // Any nonzero BOOL becomes 1, so a member changed from 1 to -1 does not count as changed.
    case K_BOOL: c.kind = 1; c.i = *(const BOOL*)value ? 1 : 0; break;
    case K_BYTE: c.kind = 1; c.i = *(const BYTE*)value; break;
    case K_INT: c.kind = 1; c.i = *(const int*)value; break;
    case K_LONG: c.kind = 1; c.i = *(const long*)value; break;
    case K_SINGLE: c.kind = 2; c.d = *(const float*)value; break;
    case K_DOUBLE: c.kind = 2; c.d = *(const double*)value; break;
    case K_DATE: c.kind = 5; c.ts = *(const TIMESTAMP_STRUCT*)value; break;
    case K_TEXT: {
        const CString& s = *(const CString*)value;
        c.kind = 3;
        c.bytes.assign((const char*)s, s.GetLength());
        break;
    }
    case K_BINARY: {
        const CByteArray& a = *(const CByteArray*)value;
        c.kind = 4;
        c.bytes.assign((const char*)a.GetData(), (size_t)a.GetSize());
        break;
    }
    }
    return c;
}

// Gives the SQL type declared for a member. Text falls to the default, and BindParams chooses
// between the short and the long text type by the actual length.
static SWORD MemberSqlType(int kind)
{
    switch (kind) {
    case K_BOOL: return SQL_BIT;
    case K_BYTE: return SQL_TINYINT;
    case K_INT:
    case K_LONG: return SQL_INTEGER;
    case K_SINGLE: return SQL_REAL;
    case K_DOUBLE: return SQL_DOUBLE;
    case K_DATE: return SQL_TIMESTAMP;
    case K_BINARY: return SQL_LONGVARBINARY;
    default: return SQL_VARCHAR;
    }
}

// Writes a cell into a member, converting where the kinds differ, so a numeric column can fill a
// CString. A null pointer stands for NULL and gives 0, an empty text, an empty array or an
// all-zero timestamp.
static void SetMember(int kind, void* value, const CRecordset::Cell* c)
{
    static const CRecordset::Cell empty;
    if (!c)
        c = &empty;
    switch (kind) {
    case K_BOOL: *(BOOL*)value = CellInteger(*c) != 0; break;
    case K_BYTE: *(BYTE*)value = (BYTE)CellInteger(*c); break;
    case K_INT: *(int*)value = (int)CellInteger(*c); break;
    case K_LONG: *(long*)value = (long)CellInteger(*c); break;
    case K_SINGLE: *(float*)value = (float)CellReal(*c); break;
    case K_DOUBLE: *(double*)value = CellReal(*c); break;
    case K_DATE:
        if (c->kind == 5)
            *(TIMESTAMP_STRUCT*)value = c->ts;
        else
            memset(value, 0, sizeof(TIMESTAMP_STRUCT));
        break;
    case K_TEXT: {
        std::string t = CellText(*c);
        CString& s = *(CString*)value;
        // The buffer is set to the exact length and released with it, so a zero byte inside the
        // text does not shorten the string.
        char* p = s.GetBufferSetLength((int)t.size());
        memcpy(p, t.data(), t.size());
        s.ReleaseBuffer((int)t.size());
        break;
    }
    case K_BINARY: {
        CByteArray& a = *(CByteArray*)value;
        const std::string& b = c->bytes;
        a.SetSize((INT_PTR)b.size());
        if (!b.empty())
            memcpy(a.GetData(), b.data(), b.size());
        break;
    }
    }
}

// All RFX functions end here, and the operation of the current pass decides what happens to the
// member: recording its name and address, loading, clearing, snapshotting, storing or finding it.
// Numbers from IsFieldType start at 1, the vectors at 0.
void RFX_Exchange(CFieldExchange* pFX, LPCTSTR szName, int kind, void* value, int maxLength)
{
    (void)maxLength;
    UINT n = 0;
    pFX->IsFieldType(&n);
    CRecordset* rs = pFX->m_prs;
    // Parameters take part only in the BindParam pass; in the others they are skipped. Output
    // fields in turn find no case for BindParam below.
    if (pFX->m_nFieldType == CFieldExchange::param) {
        if (pFX->m_nOperation == CFieldExchange::BindParam) {
            if (rs->m_paramValues.size() < n) {
                rs->m_paramValues.resize(n);
                rs->m_paramTypes.resize(n);
            }
            rs->m_paramValues[n - 1] = MemberCell(kind, value);
            rs->m_paramTypes[n - 1] = MemberSqlType(kind);
        }
        return;
    }
    size_t i = n - 1;
    switch (pFX->m_nOperation) {
    case CFieldExchange::Name:
        if (rs->m_fieldName.size() < n) {
            rs->m_fieldName.resize(n);
            rs->m_fieldAddress.resize(n);
        }
        rs->m_fieldName[i] = szName;
        rs->m_fieldAddress[i] = value;
        break;
    case CFieldExchange::Load: {
        // A field with no matching column has -1 here and loads as NULL.
        int col = i < rs->m_fieldColumn.size() ? rs->m_fieldColumn[i] : -1;
        const CRecordset::Cell* c = col >= 0 ? rs->CurrentCell(col) : nullptr;
        if (c && c->kind == 0)
            c = nullptr;
        SetMember(kind, value, c);
        if (i < rs->m_fieldNull.size()) {
            // The member of a NULL column holds 0 or is empty, so this flag is what tells NULL
            // from a real 0. Loading also drops marks left by SetFieldNull.
            rs->m_fieldNull[i] = c == nullptr;
            rs->m_fieldDirty[i] = 0;
        }
        break;
    }
    case CFieldExchange::MarkAddNew:
        SetMember(kind, value, nullptr);
        break;
    case CFieldExchange::Snapshot:
        if (rs->m_fieldSnapshot.size() < n)
            rs->m_fieldSnapshot.resize(n);
        rs->m_fieldSnapshot[i] = MemberCell(kind, value);
        break;
    case CFieldExchange::Store:
        if (rs->m_storeValues.size() < n) {
            rs->m_storeValues.resize(n);
            rs->m_storeTypes.resize(n);
        }
        rs->m_storeValues[i] = MemberCell(kind, value);
        rs->m_storeTypes[i] = MemberSqlType(kind);
        break;
    case CFieldExchange::FindMember:
        // The member is recognised by its address, so callers must pass the very member named in
        // DoFieldExchange, not a copy.
        if (value == pFX->m_pvFind)
            pFX->m_nFound = n;
        break;
    }
}

// Each of these wrappers pairs the type of its reference with the matching kind, which keeps the
// casts in RFX_Exchange right.
void RFX_Bool(CFieldExchange* pFX, LPCTSTR szName, BOOL& value) { RFX_Exchange(pFX, szName, K_BOOL, &value, 0); }
void RFX_Byte(CFieldExchange* pFX, LPCTSTR szName, BYTE& value) { RFX_Exchange(pFX, szName, K_BYTE, &value, 0); }
void RFX_Int(CFieldExchange* pFX, LPCTSTR szName, int& value) { RFX_Exchange(pFX, szName, K_INT, &value, 0); }
void RFX_Long(CFieldExchange* pFX, LPCTSTR szName, long& value) { RFX_Exchange(pFX, szName, K_LONG, &value, 0); }
void RFX_Single(CFieldExchange* pFX, LPCTSTR szName, float& value) { RFX_Exchange(pFX, szName, K_SINGLE, &value, 0); }
void RFX_Double(CFieldExchange* pFX, LPCTSTR szName, double& value) { RFX_Exchange(pFX, szName, K_DOUBLE, &value, 0); }
void RFX_Date(CFieldExchange* pFX, LPCTSTR szName, TIMESTAMP_STRUCT& value) { RFX_Exchange(pFX, szName, K_DATE, &value, 0); }
void RFX_Text(CFieldExchange* pFX, LPCTSTR szName, CString& value, int nMaxLength, int, short)
{
    RFX_Exchange(pFX, szName, K_TEXT, &value, nMaxLength);
}
void RFX_Binary(CFieldExchange* pFX, LPCTSTR szName, CByteArray& value, int nMaxLength)
{
    RFX_Exchange(pFX, szName, K_BINARY, &value, nMaxLength);
}

// ---- CRecordset ----

CRecordset::CRecordset(CDatabase* pDatabase)
    : m_pDatabase(pDatabase), m_hstmt(SQL_NULL_HSTMT), m_nFields(0), m_nParams(0), m_bOpen(FALSE), m_dwOptions(0),
      m_nOpenType(snapshot), m_lCur(-1), m_lRecordCount(0), m_nEditMode(0)
{
}

CRecordset::~CRecordset() { Close(); }

// A plain CRecordset binds no members; its columns are read with GetFieldValue or GetFieldText.
void CRecordset::DoFieldExchange(CFieldExchange*) {}

void CRecordset::ThrowIfClosed() const
{
    if (!m_bOpen)
        AfxThrowDBException(SQL_ERROR, nullptr, SQL_NULL_HSTMT, "レコードセットが開かれていません。");
}

// Runs DoFieldExchange once for one operation. Each pass gets its own CFieldExchange, so the
// numbering starts again.
void CRecordset::RunFieldPass(UINT op)
{
    CFieldExchange fx(op, this);
    DoFieldExchange(&fx);
}

// Runs the query and copies the whole result into memory, so moving about later needs no
// statement. The filter and sort texts are appended as they stand, without their keywords. Ends on
// the first row with the members loaded, or with IsBOF and IsEOF both true when there are no rows.
BOOL CRecordset::Open(UINT nOpenType, LPCTSTR lpszSQL, DWORD dwOptions)
{
    FpMasked fp;
    Close();
    if (!m_pDatabase || !m_pDatabase->IsOpen())
        AfxThrowDBException(SQL_ERROR, nullptr, SQL_NULL_HSTMT, "データベースに接続されていません。");
    m_nOpenType = nOpenType == AFX_DB_USE_DEFAULT_TYPE ? snapshot : nOpenType;
    m_dwOptions = dwOptions;
    m_strSQL = lpszSQL && *lpszSQL ? CString(lpszSQL) : GetDefaultSQL();
    CString sql = m_strSQL;
    if (!m_strFilter.IsEmpty())
        sql += " WHERE " + m_strFilter;
    if (!m_strSort.IsEmpty())
        sql += " ORDER BY " + m_strSort;
    // Taken from the statement alone, before filter and sort, as the target of later INSERT,
    // UPDATE and DELETE statements.
    m_strTableName = TableAfterFrom(m_strSQL);

    HSTMT h = SQL_NULL_HSTMT;
    RETCODE rc = SQLAllocHandle(SQL_HANDLE_STMT, m_pDatabase->m_hdbc, &h);
    if (!SQL_SUCCEEDED(rc))
        AfxThrowDBException(rc, m_pDatabase, SQL_NULL_HSTMT);
    m_hstmt = h;
    try {
        m_paramValues.clear();
        m_paramTypes.clear();
        // Parameter members are bound only if the derived class has set m_nParams, and they must
        // hold their values before Open is called.
        if (m_nParams) {
            RunFieldPass(CFieldExchange::BindParam);
            // Must live until the statement has run, because the driver reads the lengths through
            // bound addresses.
            std::vector<SQLLEN> lengths;
            BindParams(h, m_paramValues, lengths, m_paramTypes);
            rc = SQLExecDirect(h, (SQLCHAR*)m_pDatabase->ToDriver(sql).c_str(), SQL_NTS);
        } else {
            rc = SQLExecDirect(h, (SQLCHAR*)m_pDatabase->ToDriver(sql).c_str(), SQL_NTS);
        }
        Check(rc, m_pDatabase, h);
        ReadResult(h);
    } catch (...) {
        // By now the exception already holds the diagnostics, so the handle can go. The recordset
        // stays closed and without partial rows.
        SQLFreeHandle(SQL_HANDLE_STMT, h);
        m_hstmt = SQL_NULL_HSTMT;
        m_columns.clear();
        m_rows.clear();
        throw;
    }
    SQLFreeHandle(SQL_HANDLE_STMT, h);
    m_hstmt = SQL_NULL_HSTMT;
    m_bOpen = TRUE;

    // Bind the output fields to the result columns by name.
    m_fieldName.clear();
    m_fieldAddress.clear();
    RunFieldPass(CFieldExchange::Name);
    size_t n = m_fieldName.size();
    // Fields begin as unmatched, NULL and unmarked, so with an empty result IsFieldNull answers
    // TRUE for each of them.
    m_fieldColumn.assign(n, -1);
    m_fieldNull.assign(n, 1);
    m_fieldDirty.assign(n, 0);
    m_fieldSnapshot.assign(n, Cell());
    for (size_t i = 0; i < n; i++)
        m_fieldColumn[i] = ColumnOf(m_fieldName[i], (UINT)i);
    m_lRecordCount = 0;
    m_lCur = -1;
    if (!m_rows.empty()) {
        m_lCur = 0;
        m_lRecordCount = 1;
    }
    LoadFields();
    return TRUE;
}

// Copies column descriptions and then all rows. The columns of a row are fetched from left to
// right, as many drivers allow SQLGetData only in rising order.
void CRecordset::ReadResult(HSTMT h)
{
    m_columns.clear();
    m_rows.clear();
    m_deleted.clear();
    SQLSMALLINT count = 0;
    SQLNumResultCols(h, &count);
    for (SQLSMALLINT c = 1; c <= count; c++) {
        SQLCHAR name[512] = {0};
        SQLSMALLINT nameLength = 0, type = 0, scale = 0, nullable = 0;
        SQLULEN size = 0;
        Check(SQLDescribeCol(h, c, name, sizeof name, &nameLength, &type, &size, &scale, &nullable), m_pDatabase, h);
        std::string shown = m_pDatabase->FromDriver((const char*)name, strlen((const char*)name));
        m_columns.push_back(Column{CString(shown.c_str()), type, size, scale, nullable});
    }
    // A statement without result columns has nothing to fetch, and fetching from it would be an
    // error.
    if (count == 0)
        return;
    for (;;) {
        RETCODE rc = SQLFetch(h);
        if (rc == SQL_NO_DATA)
            break;
        Check(rc, m_pDatabase, h);
        std::vector<Cell> row(count);
        for (SQLSMALLINT c = 0; c < count; c++) {
            Cell& cell = row[c];
            SWORD t = m_columns[c].sqlType;
            SQLLEN ind = 0;
            if (IsIntegerType(t)) {
                long long v = 0;
                rc = SQLGetData(h, c + 1, SQL_C_SBIGINT, &v, 0, &ind);
                Check(rc, m_pDatabase, h);
                // A cell starts as kind 0 and gets another kind only when a value arrived, so NULL
                // needs no branch of its own.
                if (ind != SQL_NULL_DATA) {
                    cell.kind = 1;
                    cell.i = v;
                }
            } else if (IsRealType(t)) {
                double v = 0;
                rc = SQLGetData(h, c + 1, SQL_C_DOUBLE, &v, 0, &ind);
                Check(rc, m_pDatabase, h);
                if (ind != SQL_NULL_DATA) {
                    cell.kind = 2;
                    cell.d = v;
                }
            } else if (IsDateType(t)) {
                TIMESTAMP_STRUCT v{};
                rc = SQLGetData(h, c + 1, SQL_C_TIMESTAMP, &v, sizeof v, &ind);
                Check(rc, m_pDatabase, h);
                if (ind != SQL_NULL_DATA) {
                    cell.kind = 5;
                    cell.ts = v;
                }
            } else {
                bool binary = IsBinaryType(t);
                if (ReadLong(h, c + 1, binary ? SQL_C_BINARY : SQL_C_CHAR, cell.bytes)) {
                    cell.kind = binary ? 4 : 3;
                    if (!binary && m_pDatabase->TakesUtf8())
                        cell.bytes = m_pDatabase->FromDriver(cell.bytes.data(), cell.bytes.size());
                }
            }
        }
        m_rows.push_back(std::move(row));
    }
    m_deleted.assign(m_rows.size(), 0);
}

// Drops the copied result and any edit in progress. The members of the derived class keep their
// last values.
void CRecordset::Close()
{
    FpMasked fp;
    if (m_hstmt != SQL_NULL_HSTMT) {
        SQLFreeHandle(SQL_HANDLE_STMT, m_hstmt);
        m_hstmt = SQL_NULL_HSTMT;
    }
    m_bOpen = FALSE;
    m_columns.clear();
    m_rows.clear();
    m_deleted.clear();
    m_lCur = -1;
    m_lRecordCount = 0;
    m_nEditMode = 0;
}

// Finds a column by its exact name, upper and lower case being distinct. If no name matches, the
// field's own position is used: the third field takes the third column, or -1 if there are only
// two.
int CRecordset::ColumnOf(LPCTSTR name, UINT position) const
{
    for (size_t c = 0; c < m_columns.size(); c++) {
        if (strcmp(m_columns[c].name, name) == 0)
            return (int)c;
    }
    return position < m_columns.size() ? (int)position : -1;
}

// Returns null off the rows or for a column outside the result. The pointer leads into m_rows, so
// it holds only until the rows change.
const CRecordset::Cell* CRecordset::CurrentCell(int column) const
{
    if (m_lCur < 0 || m_lCur >= (long)m_rows.size() || column < 0 || column >= (int)m_columns.size())
        return nullptr;
    return &m_rows[m_lCur][column];
}

// Away from a row nothing is loaded, so after moving past the end the members still show the row
// before.
void CRecordset::LoadFields()
{
    if (m_lCur >= 0 && m_lCur < (long)m_rows.size())
        RunFieldPass(CFieldExchange::Load);
}

// The position runs from -1, before the first row, to the number of rows, past the last. For a
// closed or empty recordset both tests are true.
BOOL CRecordset::IsBOF() const { return !m_bOpen || m_rows.empty() || m_lCur < 0; }
BOOL CRecordset::IsEOF() const { return !m_bOpen || m_rows.empty() || m_lCur >= (long)m_rows.size(); }
BOOL CRecordset::IsDeleted() const
{
    return m_bOpen && m_lCur >= 0 && m_lCur < (long)m_rows.size() && m_deleted[m_lCur];
}

long CRecordset::GetCurrentRecordNumber() const
{
    if (!m_bOpen || m_rows.empty() || m_lCur >= (long)m_rows.size())
        return AFX_CURRENT_RECORD_UNDEFINED;
    if (m_lCur < 0)
        return AFX_CURRENT_RECORD_BOF;
    return m_lCur;
}

// Moves the position and loads the row reached. A pending AddNew or Edit is dropped without being
// written. The position always stays within -1 to n.
void CRecordset::Move(long nRows, WORD wFetchType)
{
    ThrowIfClosed();
    m_nEditMode = 0;
    long n = (long)m_rows.size();
    switch (wFetchType) {
    case SQL_FETCH_FIRST: m_lCur = n ? 0 : -1; break;
    case SQL_FETCH_LAST: m_lCur = n - 1; break;
    case SQL_FETCH_NEXT: m_lCur = m_lCur >= n ? n : m_lCur + 1; break;
    case SQL_FETCH_PRIOR: m_lCur = m_lCur < 0 ? -1 : m_lCur - 1; break;
    // Absolute rows count from 1: with 5 rows, 2 gives index 1 and 9 gives 5, the end. Zero and
    // negative rows go before the first.
    case SQL_FETCH_ABSOLUTE: m_lCur = nRows > 0 ? (nRows - 1 < n ? nRows - 1 : n) : -1; break;
    default: {
        // Relative move, held at both ends: from index 3 of 5 rows, +4 aims at 7 and stops at 5,
        // and -9 stops at -1.
        long target = m_lCur + nRows;
        m_lCur = target < -1 ? -1 : (target > n ? n : target);
        break;
    }
    }
    if ((m_dwOptions & skipDeletedRecords) && m_lCur >= 0 && m_lCur < n && m_deleted[m_lCur]) {
        // Deleted rows are passed in the direction of the move. From the last row that is
        // backwards, as going forwards would leave the result at once.
        int step = wFetchType == SQL_FETCH_PRIOR || wFetchType == SQL_FETCH_LAST || nRows < 0 ? -1 : 1;
        while (m_lCur >= 0 && m_lCur < n && m_deleted[m_lCur])
            m_lCur += step;
    }
    // The count is that of the furthest row reached, not of the result: it is 1 after Open and 5
    // once index 4 has been visited.
    if (m_lCur >= 0 && m_lCur < n && m_lCur + 1 > m_lRecordCount)
        m_lRecordCount = m_lCur + 1;
    LoadFields();
}

void CRecordset::SetAbsolutePosition(long nRows) { Move(nRows, SQL_FETCH_ABSOLUTE); }

// Columns count from 0. An index outside the result throws CInvalidArgException, not a database
// exception.
void CRecordset::GetODBCFieldInfo(short nIndex, CODBCFieldInfo& info) const
{
    if (nIndex < 0 || nIndex >= (short)m_columns.size())
        AfxThrowInvalidArgException();
    const Column& c = m_columns[nIndex];
    info.m_strName = c.name;
    info.m_nSQLType = c.sqlType;
    info.m_nPrecision = c.precision;
    info.m_nScale = c.scale;
    info.m_nNullability = c.nullable;
}

// Gives the current cell as text whatever its type. FALSE with an empty text means NULL or no
// current row.
BOOL CRecordset::GetFieldText(short nIndex, CString& text) const
{
    text.Empty();
    const Cell* c = CurrentCell(nIndex);
    if (!c || c->kind == 0)
        return FALSE;
    std::string t = CellText(*c);
    char* p = text.GetBufferSetLength((int)t.size());
    memcpy(p, t.data(), t.size());
    text.ReleaseBuffer((int)t.size());
    return TRUE;
}

// Fills the variant with the current cell, in the C type asked for or in one derived from the
// column type. The variant owns what it receives until its next Clear.
void CRecordset::GetFieldValue(short nIndex, CDBVariant& var, short nFieldType)
{
    ThrowIfClosed();
    if (nIndex < 0 || nIndex >= (short)m_columns.size())
        AfxThrowDBException(SQL_ERROR, m_pDatabase, SQL_NULL_HSTMT, "列番号が結果にありません。");
    var.Clear();
    const Cell* c = CurrentCell(nIndex);
    if (!c)
        AfxThrowDBException(SQL_ERROR, m_pDatabase, SQL_NULL_HSTMT, "現在のレコードがありません。");
    // NULL leaves the variant as DBVT_NULL, as Clear has set it.
    if (c->kind == 0)
        return;
    SWORD t = m_columns[nIndex].sqlType;
    // BIGINT, NUMERIC and DECIMAL have no case of their own and arrive as text, like character
    // columns.
    if (nFieldType == DEFAULT_FIELD_TYPE) {
        if (t == SQL_BIT)
            nFieldType = SQL_C_BIT;
        else if (t == SQL_TINYINT)
            nFieldType = SQL_C_UTINYINT;
        else if (t == SQL_SMALLINT)
            nFieldType = SQL_C_SSHORT;
        else if (t == SQL_INTEGER)
            nFieldType = SQL_C_SLONG;
        else if (t == SQL_REAL)
            nFieldType = SQL_C_FLOAT;
        else if (t == SQL_FLOAT || t == SQL_DOUBLE)
            nFieldType = SQL_C_DOUBLE;
        else if (IsDateType(t))
            nFieldType = SQL_C_TIMESTAMP;
        else if (IsBinaryType(t))
            nFieldType = SQL_C_BINARY;
        else
            nFieldType = SQL_C_CHAR;
    }
    switch (nFieldType) {
    case SQL_C_BIT: var.m_dwType = DBVT_BOOL; var.m_boolVal = CellInteger(*c) != 0; break;
    case SQL_C_UTINYINT: var.m_dwType = DBVT_UCHAR; var.m_chVal = (unsigned char)CellInteger(*c); break;
    case SQL_C_SSHORT: var.m_dwType = DBVT_SHORT; var.m_iVal = (short)CellInteger(*c); break;
    case SQL_C_SLONG: var.m_dwType = DBVT_LONG; var.m_lVal = (long)CellInteger(*c); break;
    case SQL_C_FLOAT: var.m_dwType = DBVT_SINGLE; var.m_fltVal = (float)CellReal(*c); break;
    case SQL_C_DOUBLE: var.m_dwType = DBVT_DOUBLE; var.m_dblVal = CellReal(*c); break;
    case SQL_C_TIMESTAMP:
        var.m_dwType = DBVT_DATE;
        var.m_pdate = new TIMESTAMP_STRUCT(c->kind == 5 ? c->ts : TIMESTAMP_STRUCT{});
        break;
    case SQL_C_BINARY: {
        var.m_dwType = DBVT_BINARY;
        var.m_pbinary = new CLongBinary;
        const std::string& b = c->bytes;
        // Windows gives a movable block of size 0 only as a discarded handle, so an empty value
        // gets one byte; m_dwDataLength still says 0.
        var.m_pbinary->m_hData = GlobalAlloc(GMEM_MOVEABLE, b.size() ? b.size() : 1);
        var.m_pbinary->m_dwDataLength = b.size();
        if (var.m_pbinary->m_hData && !b.empty()) {
            void* p = GlobalLock(var.m_pbinary->m_hData);
            memcpy(p, b.data(), b.size());
            GlobalUnlock(var.m_pbinary->m_hData);
        }
        break;
    }
    default: {
        var.m_dwType = DBVT_STRING;
        var.m_pstring = new CString;
        GetFieldText(nIndex, *var.m_pstring);
        break;
    }
    }
}

// The name must match exactly; there is no fallback to a position as in ColumnOf.
void CRecordset::GetFieldValue(LPCTSTR lpszName, CDBVariant& var, short nFieldType)
{
    for (size_t c = 0; c < m_columns.size(); c++) {
        if (strcmp(m_columns[c].name, lpszName) == 0) {
            GetFieldValue((short)c, var, nFieldType);
            return;
        }
    }
    AfxThrowDBException(SQL_ERROR, m_pDatabase, SQL_NULL_HSTMT, "列名が結果にありません。");
}

// Marks a field as NULL or not NULL and as to be written, whether or not its value changes. A null
// pointer addresses all fields. An address that DoFieldExchange does not name has no effect.
void CRecordset::SetFieldNull(void* pv, BOOL bNull)
{
    if (!pv) {
        for (size_t i = 0; i < m_fieldNull.size(); i++) {
            m_fieldNull[i] = bNull ? 1 : 0;
            m_fieldDirty[i] = 1;
        }
        return;
    }
    CFieldExchange fx(CFieldExchange::FindMember, this);
    fx.m_pvFind = pv;
    DoFieldExchange(&fx);
    // m_nFound counts from 1, so 0 means that the member was not found.
    if (fx.m_nFound && fx.m_nFound <= m_fieldNull.size()) {
        m_fieldNull[fx.m_nFound - 1] = bNull ? 1 : 0;
        m_fieldDirty[fx.m_nFound - 1] = 1;
    }
}

BOOL CRecordset::IsFieldNull(void* pv)
{
    CFieldExchange fx(CFieldExchange::FindMember, this);
    fx.m_pvFind = pv;
    DoFieldExchange(&fx);
    return fx.m_nFound && fx.m_nFound <= m_fieldNull.size() && m_fieldNull[fx.m_nFound - 1];
}

// Starts a new record: the members are cleared, and Update writes those set since. The position
// does not move, so CancelUpdate can load the old row again.
void CRecordset::AddNew()
{
    ThrowIfClosed();
    if (m_dwOptions & readOnly)
        AfxThrowDBException(SQL_ERROR, m_pDatabase, SQL_NULL_HSTMT, "読み取り専用のレコードセットです。");
    RunFieldPass(CFieldExchange::MarkAddNew);
    // Taken after the clearing, so the baseline is the empty value. A member set to 0 equals it
    // and is left out of the INSERT; SetFieldNull with FALSE gets such a 0 written.
    RunFieldPass(CFieldExchange::Snapshot);
    std::fill(m_fieldNull.begin(), m_fieldNull.end(), 1);
    std::fill(m_fieldDirty.begin(), m_fieldDirty.end(), 0);
    m_nEditMode = 1;
}

void CRecordset::Edit()
{
    ThrowIfClosed();
    if (m_dwOptions & readOnly)
        AfxThrowDBException(SQL_ERROR, m_pDatabase, SQL_NULL_HSTMT, "読み取り専用のレコードセットです。");
    if (IsEOF() || IsBOF() || IsDeleted())
        AfxThrowDBException(SQL_ERROR, m_pDatabase, SQL_NULL_HSTMT, "現在のレコードがありません。");
    // Keeps the members as they are now, so they must be changed after Edit, not before, for
    // Update to see a difference.
    RunFieldPass(CFieldExchange::Snapshot);
    std::fill(m_fieldDirty.begin(), m_fieldDirty.end(), 0);
    m_nEditMode = 2;
}

void CRecordset::CancelUpdate()
{
    m_nEditMode = 0;
    LoadFields();
}

// Binds each value to the question mark of the same position. The driver keeps addresses into
// values and lengths, so neither may be resized or destroyed before the statement has run. Texts
// in values may be converted in place.
void CRecordset::BindParams(HSTMT h, std::vector<Cell>& values, std::vector<SQLLEN>& lengths, const std::vector<SWORD>& types)
{
    lengths.assign(values.size(), 0);
    for (size_t i = 0; i < values.size(); i++) {
        Cell& v = values[i];
        SQLSMALLINT ctype = SQL_C_CHAR;
        SQLSMALLINT stype = types[i];
        SQLPOINTER p = nullptr;
        SQLULEN size = 0;
        switch (v.kind) {
        case 1: ctype = SQL_C_SBIGINT; p = &v.i; stype = stype == SQL_VARCHAR ? SQL_INTEGER : stype; break;
        case 2: ctype = SQL_C_DOUBLE; p = &v.d; stype = SQL_DOUBLE; break;
        // 19 is the length of a timestamp written as yyyy-mm-dd hh:mm:ss, without a fraction.
        case 5: ctype = SQL_C_TIMESTAMP; p = &v.ts; stype = SQL_TIMESTAMP; size = 19; break;
        case 4:
            ctype = SQL_C_BINARY;
            p = (SQLPOINTER)v.bytes.data();
            size = v.bytes.size() ? v.bytes.size() : 1;
            lengths[i] = (SQLLEN)v.bytes.size();
            stype = SQL_LONGVARBINARY;
            break;
        case 3:
            // Checked before the conversion, while the bytes are still Shift-JIS.
            CheckWholeText(v.bytes.data(), v.bytes.size(), m_pDatabase);
            if (m_pDatabase->TakesUtf8())
                v.bytes = m_pDatabase->ToDriver(v.bytes.data(), v.bytes.size());
            ctype = SQL_C_CHAR;
            p = (SQLPOINTER)v.bytes.c_str();
            size = v.bytes.size() ? v.bytes.size() : 1;
            lengths[i] = (SQLLEN)v.bytes.size();
            // The length counts after conversion: 8000 bytes still go as VARCHAR, 8001 as
            // LONGVARCHAR.
            stype = v.bytes.size() > 8000 ? SQL_LONGVARCHAR : SQL_VARCHAR;
            break;
        default:
            // NULL is told by the length entry; the empty string only provides a valid address.
            lengths[i] = SQL_NULL_DATA;
            ctype = SQL_C_CHAR;
            stype = SQL_VARCHAR;
            size = 1;
            p = (SQLPOINTER) "";
            break;
        }
        Check(SQLBindParameter(h, (SQLUSMALLINT)(i + 1), SQL_PARAM_INPUT, ctype, stype, size, 0, p,
                               v.kind == 3 || v.kind == 4 ? (SQLLEN)v.bytes.size() : 0, &lengths[i]),
              m_pDatabase, h);
    }
}

// Writes the pending record in four steps: find the changed fields, build the statement, run it,
// and bring the copied rows in line. The first result column serves as the key of an UPDATE, so a
// query meant for editing must select the key first.
void CRecordset::WriteRow(bool insert)
{
    // Collect the fields to write: marked with SetFieldNull, or changed since AddNew/Edit.
    m_storeValues.clear();
    m_storeTypes.clear();
    RunFieldPass(CFieldExchange::Store);
    std::vector<size_t> fields;
    for (size_t i = 0; i < m_storeValues.size() && i < m_fieldName.size(); i++) {
        bool changed = i < m_fieldSnapshot.size() && !SameCell(m_storeValues[i], m_fieldSnapshot[i]);
        if (m_fieldDirty[i] || changed) {
            // A new value ends the NULL state by itself, while a field marked with SetFieldNull
            // keeps what was set there.
            if (!m_fieldDirty[i])
                m_fieldNull[i] = 0;
            fields.push_back(i);
        }
    }
    if (m_strTableName.IsEmpty())
        AfxThrowDBException(SQL_ERROR, m_pDatabase, SQL_NULL_HSTMT, "更新するテーブルが分かりません。");
    std::vector<Cell> values;
    std::vector<SWORD> types;
    CString sql;
    if (insert) {
        sql = "INSERT INTO " + m_strTableName;
        // A column list cannot be empty, so a new record with no field set takes this form.
        if (fields.empty()) {
            sql += " DEFAULT VALUES";
        } else {
            CString names, marks;
            for (size_t k = 0; k < fields.size(); k++) {
                if (k) {
                    names += ",";
                    marks += ",";
                }
                names += m_pDatabase->QuoteIdentifier(m_fieldName[fields[k]]);
                marks += "?";
            }
            sql += " (" + names + ") VALUES (" + marks + ")";
        }
    } else {
        // Nothing changed, so no statement is sent and the edit simply ends.
        if (fields.empty()) {
            m_nEditMode = 0;
            return;
        }
        if (m_columns.empty())
            AfxThrowDBException(SQL_ERROR, m_pDatabase, SQL_NULL_HSTMT, "キー列がありません。");
        sql = "UPDATE " + m_strTableName + " SET ";
        for (size_t k = 0; k < fields.size(); k++) {
            if (k)
                sql += ",";
            sql += m_pDatabase->QuoteIdentifier(m_fieldName[fields[k]]) + "=?";
        }
        sql += " WHERE " + m_pDatabase->QuoteIdentifier(m_columns[0].name) + "=?";
    }
    for (size_t k : fields) {
        // A field marked NULL is sent as NULL whatever its member holds.
        Cell v = m_fieldNull[k] ? Cell() : m_storeValues[k];
        values.push_back(v);
        types.push_back(m_storeTypes[k]);
    }
    if (!insert) {
        // The key goes last, matching the question mark in WHERE. It comes from the copied row, so
        // the record is still found when the key field itself was changed.
        values.push_back(m_rows[m_lCur][0]);
        types.push_back(m_columns[0].sqlType);
    }
    HSTMT h = SQL_NULL_HSTMT;
    RETCODE rc = SQLAllocHandle(SQL_HANDLE_STMT, m_pDatabase->m_hdbc, &h);
    if (!SQL_SUCCEEDED(rc))
        AfxThrowDBException(rc, m_pDatabase, SQL_NULL_HSTMT);
    try {
        std::vector<SQLLEN> lengths;
        std::vector<Cell> bound = values; // binding may convert texts for the driver
        BindParams(h, bound, lengths, types);
        rc = SQLExecDirect(h, (SQLCHAR*)m_pDatabase->ToDriver(sql).c_str(), SQL_NTS);
        // SQL_NO_DATA means that no row had the key any more. For a write that is an error, raised
        // with a text of its own.
        if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO)
            AfxThrowDBException(rc == SQL_NO_DATA ? SQL_ERROR : rc, m_pDatabase, h,
                                rc == SQL_NO_DATA ? "更新するレコードがありません。" : nullptr);
    } catch (...) {
        SQLFreeHandle(SQL_HANDLE_STMT, h);
        throw;
    }
    SQLFreeHandle(SQL_HANDLE_STMT, h);

    // Keep the copy in step with the table.
    std::vector<Cell>* row;
    if (insert) {
        // The new row goes to the end of the copy and the current position stays. Columns that
        // were not written are NULL in the copy.
        m_rows.emplace_back(m_columns.size());
        m_deleted.push_back(0);
        row = &m_rows.back();
    } else {
        row = &m_rows[m_lCur];
    }
    for (size_t k = 0; k < fields.size(); k++) {
        int col = m_fieldColumn[fields[k]];
        if (col >= 0)
            (*row)[col] = values[k];
    }
    // An integer key that was not supplied is taken to be numbered by the database. It is asked
    // for on the same connection, and without it a later Edit of this row would have no key to
    // look for. If the query fails, the key stays NULL.
    if (insert && !m_columns.empty() && IsIntegerType(m_columns[0].sqlType) && (*row)[0].kind == 0) {
        HSTMT q = SQL_NULL_HSTMT;
        if (SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, m_pDatabase->m_hdbc, &q))) {
            const char* identity = m_pDatabase->IsSQLite() ? "SELECT last_insert_rowid()" : "SELECT @@IDENTITY";
            long long key = 0;
            SQLLEN ind = 0;
            if (SQL_SUCCEEDED(SQLExecDirect(q, (SQLCHAR*)identity, SQL_NTS)) && SQLFetch(q) == SQL_SUCCESS &&
                SQL_SUCCEEDED(SQLGetData(q, 1, SQL_C_SBIGINT, &key, 0, &ind)) && ind != SQL_NULL_DATA) {
                (*row)[0].kind = 1;
                (*row)[0].i = key;
            }
            SQLFreeHandle(SQL_HANDLE_STMT, q);
        }
    }
    m_nEditMode = 0;
}

// Ends AddNew or Edit by writing the record. After a failure the edit mode is gone as well, so
// AddNew or Edit must be called again before another try.
BOOL CRecordset::Update()
{
    FpMasked fp;
    ThrowIfClosed();
    if (m_nEditMode == 0)
        AfxThrowDBException(SQL_ERROR, m_pDatabase, SQL_NULL_HSTMT, "AddNew または Edit が呼ばれていません。");
    bool insert = m_nEditMode == 1;
    try {
        WriteRow(insert);
    } catch (...) {
        m_nEditMode = 0;
        throw;
    }
    return TRUE;
}

// Deletes the current row by its first column, which therefore has to be the key.
void CRecordset::Delete()
{
    FpMasked fp;
    ThrowIfClosed();
    if (m_dwOptions & readOnly)
        AfxThrowDBException(SQL_ERROR, m_pDatabase, SQL_NULL_HSTMT, "読み取り専用のレコードセットです。");
    if (IsEOF() || IsBOF() || IsDeleted() || m_columns.empty())
        AfxThrowDBException(SQL_ERROR, m_pDatabase, SQL_NULL_HSTMT, "現在のレコードがありません。");
    if (m_strTableName.IsEmpty())
        AfxThrowDBException(SQL_ERROR, m_pDatabase, SQL_NULL_HSTMT, "更新するテーブルが分かりません。");
    CString sql = "DELETE FROM " + m_strTableName + " WHERE " + m_pDatabase->QuoteIdentifier(m_columns[0].name) + "=?";
    // A copy of the key, because BindParams may convert texts in place and the stored row must
    // keep its own form.
    std::vector<Cell> values{m_rows[m_lCur][0]};
    std::vector<SWORD> types{m_columns[0].sqlType};
    HSTMT h = SQL_NULL_HSTMT;
    RETCODE rc = SQLAllocHandle(SQL_HANDLE_STMT, m_pDatabase->m_hdbc, &h);
    if (!SQL_SUCCEEDED(rc))
        AfxThrowDBException(rc, m_pDatabase, SQL_NULL_HSTMT);
    try {
        std::vector<SQLLEN> lengths;
        BindParams(h, values, lengths, types);
        rc = SQLExecDirect(h, (SQLCHAR*)m_pDatabase->ToDriver(sql).c_str(), SQL_NTS);
        // A row that is already gone from the table counts as deleted, unlike in WriteRow.
        if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO && rc != SQL_NO_DATA)
            AfxThrowDBException(rc, m_pDatabase, h);
    } catch (...) {
        SQLFreeHandle(SQL_HANDLE_STMT, h);
        throw;
    }
    SQLFreeHandle(SQL_HANDLE_STMT, h);
    // The row is only marked, so the positions of the others do not shift. Until the next Move the
    // members keep the values of the deleted row.
    m_deleted[m_lCur] = 1;
    m_nEditMode = 0;
}
