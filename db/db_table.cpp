// The SQL statements of the table objects.
#include "db/db_table.h"
#include "mfc/sjis.h"
#include "sys/msg_box.h"

namespace {

// True for a non-empty name made of letters, digits, underscores, half-width katakana (0xA1 to
// 0xDF) and double-byte characters. DB_QuoteName lets such an owner name stand without quotes; an
// empty name is refused.
bool IsPlainIdentifier(const CString& s)
{
    if (s.IsEmpty())
        return false;
    const unsigned char* p = (const unsigned char*)(const char*)s;
    for (size_t i = 0; p[i]; i++) {
        unsigned char c = p[i];
        if (SJIS_IsLeadByte(c)) {
            // A lead byte at the very end has no second byte, so the name is cut short and not
            // plain.
            if (!p[i + 1])
                return false;
            i++;
            continue;
        }
        if (!(isalnum(c) || c == '_' || (c >= 0xA1 && c <= 0xDF)))
            return false;
    }
    return true;
}

// A name standing in one well-formed pair of brackets ("]]" inside is a "]"): its inner name.
bool BracketedName(const CString& s, CString* inner)
{
    int n = s.GetLength();
    if (n < 2 || s[0] != '[')
        return false;
    const char* p = s;
    CString out;
    for (int i = 1; i < n; i++) {
        // The second byte of a Shift-JIS character can have the value of "[" or "]" (0x5B, 0x5D).
        // Copying both bytes together keeps it from being taken for a bracket.
        if (SJIS_IsLeadByte((unsigned char)p[i]) && i + 1 < n) {
            out += p[i];
            out += p[++i];
            continue;
        }
        // "[a]]b]" gives a]b. In "[a].[b]" the first single "]" is not the last character, so the
        // whole is not one bracketed name and the caller has to split it at the dot.
        if (p[i] == ']') {
            if (i + 1 < n && p[i + 1] == ']') {
                out += ']';
                i++;
                continue;
            }
            if (i != n - 1)
                return false;
            if (inner)
                *inner = out;
            // "[]" is well formed but names nothing, so it counts as not bracketed.
            return !out.IsEmpty();
        }
        out += p[i];
    }
    return false;
}

// Wraps the name in the quotes of the dialect and doubles the closing character inside it, so that
// the name cannot end its own quoting: a]b becomes [a]]b], and on SQLite a"b becomes "a""b". An
// opening bracket inside needs no doubling.
CString QuoteOne(const CString& name, DB_DIALECT dialect)
{
    char open = dialect == DB_DIALECT_SQLITE ? '"' : '[';
    char close = dialect == DB_DIALECT_SQLITE ? '"' : ']';
    CString out(open);
    const char* s = name;
    for (size_t i = 0; s[i]; i++) {
        // A second byte equal to "]" belongs to its character; doubling it would change the name.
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

// A part that is quoted unless it already stands in brackets.
CString QuotePart(const CString& part, DB_DIALECT dialect)
{
    CString inner;
    // SQLite gets the inner name quoted afresh, so [a]]b] becomes "a]b". The other dialect keeps
    // the part as it is, because quoting it again would make the brackets part of the name.
    if (BracketedName(part, &inner))
        return dialect == DB_DIALECT_SQLITE ? QuoteOne(inner, dialect) : part;
    return QuoteOne(part, dialect);
}

// Index of the last dot that stands outside brackets, or -1. For "[a.b].c" it is 5: the dot at 2
// belongs to the bracketed owner name.
int LastDot(const CString& s)
{
    int last = -1;
    const char* p = s;
    bool inBracket = false;
    for (int i = 0; p[i]; i++) {
        if (SJIS_IsLeadByte((unsigned char)p[i]) && p[i + 1]) {
            i++;
            continue;
        }
        if (p[i] == '[')
            inBracket = true;
        else if (p[i] == ']')
            inBracket = false;
        else if (p[i] == '.' && !inBracket)
            last = i;
    }
    return last;
}

} // namespace

// Tries brackets first, then double quotes. A name that fits neither form comes back trimmed but
// otherwise unchanged, quotes included.
CString DB_UnquotedName(const CString& nameIn)
{
    CString name = nameIn;
    name.Trim();
    CString inner;
    if (BracketedName(name, &inner))
        return inner;
    // "..." with "" inside for a double quote.
    const int n = name.GetLength();
    // Three characters are the least that can hold a name between two quotes, so a bare pair of
    // quotes is returned as it stands.
    if (n < 3 || name[0] != '"' || name[n - 1] != '"')
        return name;
    const char* p = name;
    CString out;
    for (int i = 1; i < n - 1; i++) {
        if (SJIS_IsLeadByte((unsigned char)p[i]) && i + 1 < n - 1) {
            out += p[i];
            out += p[++i];
            continue;
        }
        if (p[i] == '"') {
            // A quote inside has to be followed by its double, and that double may not be the
            // closing quote. "a""b" gives a"b, while "a"b" is no well-formed name and is returned
            // whole.
            if (p[i + 1] != '"' || i + 1 == n - 1)
                return name;
            i++;
        }
        out += p[i];
    }
    return out;
}

// Quotes the parts between commas one by one and drops empty ones: "ID,,Name" gives [ID],[Name].
// The parts hold no comma, so the call back into DB_QuoteName cannot come here again.
CString DB_QuoteNameList(const CString& names, DB_DIALECT dialect)
{
    CString out;
    int start = 0;
    for (;;) {
        int comma = names.Find(',', start);
        CString part = comma < 0 ? names.Mid(start) : names.Mid(start, comma - start);
        part.Trim();
        if (!part.IsEmpty()) {
            if (!out.IsEmpty())
                out += ",";
            out += DB_QuoteName(part, TRUE, dialect);
        }
        if (comma < 0)
            break;
        start = comma + 1;
    }
    return out;
}

// Sorts a name into one of four cases: a list, one bracketed name, a name without an owner, or
// owner and table. On the Access-like dialect "a.b" gives [a].[b] with the flag and a.[b] without
// it.
CString DB_QuoteName(const CString& nameIn, BOOL flag, DB_DIALECT dialect)
{
    CString name = nameIn;
    name.Trim();
    if (name.Find(',') >= 0)
        return DB_QuoteNameList(name, dialect);
    // This has to come before the dot search. "[a.b]" has no dot outside its brackets and would
    // otherwise be quoted a second time as a plain name.
    if (BracketedName(name, nullptr))
        return QuotePart(name, dialect);
    int dot = LastDot(name);
    if (dot < 0)
        return QuoteOne(name, dialect);
    CString owner = name.Left(dot);
    CString table = name.Mid(dot + 1);
    CString out;
    // With the flag, a name that starts with a bracket still goes to the bracket test below, so
    // that "[a].b" gives [a].[b] and not a doubly quoted owner.
    if (flag && name[0] != '[') {
        out = QuoteOne(owner, dialect);
    } else if (BracketedName(owner, nullptr)) {
        out = QuotePart(owner, dialect);
    } else if (IsPlainIdentifier(owner)) {
        // Without the flag a plain owner name stands as it is.
        out = owner;
    } else {
        out = QuoteOne(owner, dialect);
    }
    return out + "." + (table.IsEmpty() ? QuoteOne(table, dialect) : QuotePart(table, dialect));
}

// Length 0 chooses the long type: SQL_C_CHAR gives VARCHAR for length 8, but LONGTEXT (TEXT on
// SQLite) for 0. The empty result of the default case is what makes CreateTable refuse a column.
CString DB_TypeWord(short cType, int length, DB_DIALECT dialect)
{
    bool lite = dialect == DB_DIALECT_SQLITE;
    switch (cType) {
    case SQL_C_BIT: return "BIT";
    case SQL_C_UTINYINT: return lite ? "TINYINT" : "BYTE";
    case SQL_C_SSHORT: return "SMALLINT";
    case SQL_C_SLONG: return "INTEGER";
    case SQL_C_FLOAT: return lite ? "REAL" : "SINGLE";
    case SQL_C_DOUBLE: return "FLOAT";
    case SQL_C_CHAR:
        if (length > 0)
            return "VARCHAR";
        return lite ? "TEXT" : "LONGTEXT";
    case -1: return lite ? "TEXT" : "LONGTEXT";
    case SQL_C_BINARY:
        if (length > 0)
            return lite ? "VARBINARY" : "BINARY";
        return lite ? "BLOB" : "LONGBINARY";
    case SQL_C_TIMESTAMP: return "DATETIME";
    default: return CString();
    }
}

// Builds the value for a bound LIKE marker. The text "50%" becomes %50!%% on SQLite and %50[%]% on
// the Access-like dialect. The SQLite form works only together with DB_LikeEscapeClause, which
// names "!" as the escape character.
CString DB_LikeContains(const CString& text, DB_DIALECT dialect)
{
    CString out = "%";
    const char* s = text;
    for (size_t i = 0; s[i]; i++) {
        char c = s[i];
        // The second byte of a double-byte character can equal "_" or "[", and escaping it would
        // tear the character apart.
        if (SJIS_IsLeadByte((unsigned char)c) && s[i + 1]) {
            out += c;
            out += s[++i];
            continue;
        }
        if (dialect == DB_DIALECT_SQLITE) {
            // The escape character is escaped too, so a "!" in the text is searched for as itself.
            if (c == '%' || c == '_' || c == '!')
                out += '!';
            out += c;
        } else {
            if (c == '%' || c == '_' || c == '[') {
                out += '[';
                out += c;
                out += ']';
            } else {
                out += c;
            }
        }
    }
    out += "%";
    return out;
}

CString DB_LikeEscapeClause(DB_DIALECT dialect) { return dialect == DB_DIALECT_SQLITE ? " ESCAPE '!'" : ""; }

// ---- DB_TABLE_CLASS ----

DB_TABLE_CLASS::DB_TABLE_CLASS() {}

// The table owns the set in m_current. Sets obtained directly from OpenSql are not tracked here
// and have to be released by whoever opened them. The connection is left alone.
DB_TABLE_CLASS::~DB_TABLE_CLASS()
{
    CloseCurrentSet();
}

// The connection is kept as a plain pointer, so it has to outlive the table object and any set
// opened through it.
void DB_TABLE_CLASS::Init(LPCTSTR name, CDatabase* db)
{
    m_name = name;
    m_db = db;
}

// A dialect given to SetDialect wins, even when there is a connection; otherwise the connection
// decides.
DB_DIALECT DB_TABLE_CLASS::Dialect() const { return m_dialectSet ? m_dialect : DB_GetDialect(m_db); }

// Both arrays grow together, so index i means the same column in m_columns and m_attrs. The order
// matters: KeyColumn takes the first column as the key, and DeleteIdsByScan reads the key from
// field 0.
void DB_TABLE_CLASS::AddColumn(LPCTSTR name, short cType, BYTE autoIncrement, BYTE kind, BYTE length)
{
    DB_COLUMN_DEF d;
    d.name = name;
    d.cType = cType;
    d.autoIncrement = autoIncrement;
    m_columns.Add(d);
    DB_COLUMN_ATTR a;
    a.kind = kind;
    a.length = length;
    m_attrs.Add(a);
}

// With no columns defined, KeyColumn falls back to "ID" and the existence checks return 0. Many
// methods call DefineColumns again, so an override has to tolerate repeated calls without adding
// its columns twice.
void DB_TABLE_CLASS::DefineColumns() {}

CString DB_TABLE_CLASS::QuotedTable(BOOL flag) const { return DB_QuoteName(m_name, flag, Dialect()); }
CString DB_TABLE_CLASS::QuotedColumn(const CString& name) const { return DB_QuoteName(name, TRUE, Dialect()); }

int DB_TABLE_CLASS::Run(const CString& sql, BOOL showError, const CStringArray* params)
{
    // Recorded before it runs, so a failing statement is in the list too. Bound texts are not
    // recorded, just their markers.
    m_statements.Add(sql);
    return DB_ExecuteSQL(m_db, sql, showError, params);
}

int DB_TABLE_CLASS::Create()
{
    DefineColumns();
    return CreateTable();
}

int DB_TABLE_CLASS::Drop()
{
    CString sql;
    // The error display is turned off here and in DeleteAll, so a caller that cares has to look at
    // the result.
    sql.Format("DROP TABLE %s", (const char*)QuotedTable());
    return Run(sql, FALSE);
}

int DB_TABLE_CLASS::DeleteAll()
{
    CString sql;
    sql.Format("DELETE FROM %s", (const char*)QuotedTable(TRUE));
    return Run(sql, FALSE);
}

// Joins the definitions in column order. A long integer key with auto-increment and a text of
// length 8 give "[ID] AUTOINCREMENT(1,1) PRIMARY KEY,[post] VARCHAR(8)" on the Access-like
// dialect.
CString DB_TABLE_CLASS::CreateTableSql()
{
    DefineColumns();
    DB_DIALECT d = Dialect();
    CString defs;
    for (INT_PTR i = 0; i < m_columns.GetSize(); i++) {
        const DB_COLUMN_DEF& c = m_columns[i];
        const DB_COLUMN_ATTR& a = m_attrs[i];
        CString word = DB_TypeWord(c.cType, a.length, d);
        CString def;
        CString name = QuotedColumn(c.name);
        if (a.kind == DB_COLUMN_PRIMARY_KEY && c.autoIncrement) {
            // SQLite accepts AUTOINCREMENT only on a column declared INTEGER PRIMARY KEY, so the
            // type word of the column is not used here.
            if (d == DB_DIALECT_SQLITE)
                def.Format("%s INTEGER PRIMARY KEY AUTOINCREMENT", (const char*)name);
            else
                def.Format("%s AUTOINCREMENT(%ld,%ld) PRIMARY KEY", (const char*)name, 1L, 1L);
        } else if (a.kind == DB_COLUMN_PRIMARY_KEY) {
            def.Format("%s %s PRIMARY KEY", (const char*)name, (const char*)word);
        } else {
            def.Format("%s %s", (const char*)name, (const char*)word);
            // These words come from DB_TypeWord only for a length above 0, so "(0)" is never
            // written. The long types take no length.
            if (word == "VARCHAR" || word == "BINARY" || word == "VARBINARY")
                def.AppendFormat("(%d)", (int)a.length);
        }
        if (i)
            defs += ",";
        defs += def;
    }
    CString sql;
    sql.Format("CREATE TABLE %s", (const char*)QuotedTable());
    return sql + " (" + defs + ")";
}

// Empties the output first, then adds one statement for each indexed or unique column. An indexed
// column post gets an index named idx_post. A primary key is skipped, as the key constraint
// already brings its own index.
CStringArray& DB_TABLE_CLASS::CreateIndexSql(CStringArray& out)
{
    DefineColumns();
    out.RemoveAll();
    for (INT_PTR i = 0; i < m_columns.GetSize(); i++) {
        BYTE kind = m_attrs[i].kind;
        if (kind != DB_COLUMN_INDEXED && kind != DB_COLUMN_UNIQUE)
            continue;
        CString sql;
        sql.Format("%s %s ON %s (%s)", kind == DB_COLUMN_INDEXED ? "CREATE INDEX" : "CREATE UNIQUE INDEX",
                   (const char*)QuotedColumn("idx_" + m_columns[i].name), (const char*)QuotedTable(TRUE),
                   (const char*)QuotedColumn(m_columns[i].name));
        out.Add(sql);
    }
    return out;
}

int DB_TABLE_CLASS::CreateTable()
{
    DefineColumns();
    // All types are checked before any SQL runs, so a column with a bad type leaves the database
    // as it was.
    for (INT_PTR i = 0; i < m_columns.GetSize(); i++) {
        if (DB_TypeWord(m_columns[i].cType, m_attrs[i].length, Dialect()).IsEmpty()) {
            CString text;
            text.Format("列の型が正しくありません。\n\nTable: %s\nField: %s\nType: %d", (const char*)m_name,
                        (const char*)m_columns[i].name, (int)m_columns[i].cType);
            MSG_ErrorBox(text, "SQLExecｴﾗｰ");
            return SQL_ERROR;
        }
    }
    // A nonzero result ends the work here, because indexes need the table to exist.
    int result = Run(CreateTableSql(), TRUE);
    if (result != 0)
        return result;
    CStringArray indexes;
    CreateIndexSql(indexes);
    // The results of the index statements do not enter the return value; it reports on the table
    // alone.
    for (INT_PTR i = 0; i < indexes.GetSize(); i++)
        Run(indexes[i], TRUE);
    return result;
}

// Returns a set object even when opening fails, so callers test IsOpen and not the pointer. The
// caller owns it and releases it with CloseSet. Mode 1 opens it read-only; any other mode allows
// records to be changed and deleted.
DB_RECORDSET_CLASS* DB_TABLE_CLASS::OpenSql(LPCTSTR sql, int mode, UINT openType)
{
    // The set is constructed with this table as an argument, so the column list has to be filled
    // before that.
    DefineColumns();
    DB_RECORDSET_CLASS* set = new DB_RECORDSET_CLASS(m_db, *this);
    m_statements.Add(sql);
    set->DB_RecordsetOpen(openType, sql, mode == 1 ? CRecordset::readOnly : CRecordset::none, TRUE);
    m_bOpenFailed = set->m_bOpenFailed;
    return set;
}

DB_RECORDSET_CLASS* DB_TABLE_CLASS::OpenCurrent(LPCTSTR sql, int mode, UINT openType)
{
    // The old set is deleted here, so a pointer got earlier from OpenCurrent or Current is no
    // longer valid afterwards.
    CloseCurrentSet();
    m_current = OpenSql(sql, mode, openType);
    return m_current;
}

CString DB_TABLE_CLASS::SelectAllSql() const
{
    CString sql;
    sql.Format("SELECT * FROM %s", (const char*)QuotedTable());
    return sql;
}

DB_RECORDSET_CLASS* DB_TABLE_CLASS::SelectAll(int mode) { return OpenCurrent(SelectAllSql(), mode); }

// The ids 4, 7 and 9 give "WHERE [ID] IN (4,7,9)". n has to be at least 1, since 0 would leave the
// brackets empty.
CString DB_TABLE_CLASS::SelectInSql(int n, const long* ids)
{
    DefineColumns();
    CString sql = SelectAllSql();
    sql.AppendFormat(" WHERE %s IN (", (const char*)QuotedColumn(KeyColumn()));
    for (int i = 0; i < n; i++) {
        if (i)
            sql += ",";
        sql.AppendFormat("%ld", ids[i]);
    }
    sql += ")";
    return sql;
}

// 0 can mean no match or a failed open. A caller that has to tell them apart checks the current
// set, as DeleteIdsBatched does.
long DB_TABLE_CLASS::SelectIn(int n, const long* ids, int mode)
{
    DB_RECORDSET_CLASS* set = OpenCurrent(SelectInSql(n, ids), mode);
    return set->IsOpen() ? set->DB_CountRecords() : 0;
}

CString DB_TABLE_CLASS::SelectByIdSql(long id)
{
    DefineColumns();
    CString key = QuotedColumn(KeyColumn());
    CString sql = SelectAllSql();
    sql.AppendFormat(" WHERE %s=%ld ORDER BY %s", (const char*)key, id, (const char*)key);
    return sql;
}

// Returns 0 only when exactly one record matches; a failed open, no record and several records all
// give 1. On success the cursor stands on the record, and the set stays open so that the fields
// can be read through Current.
int DB_TABLE_CLASS::SelectById(long id, int mode)
{
    DB_RECORDSET_CLASS* set = OpenCurrent(SelectByIdSql(id), mode);
    if (!set->IsOpen())
        return 1;
    long count = set->DB_CountRecords();
    if (count == 1)
        set->MoveFirst();
    return count == 1 ? 0 : 1;
}

// Counts through a read-only set that replaces the current one, so an earlier selection is lost.
long DB_TABLE_CLASS::CountAll()
{
    DB_RECORDSET_CLASS* set = OpenCurrent(SelectAllSql(), 1);
    return set->IsOpen() ? set->DB_CountRecords() : 0;
}

// Closes the set but keeps the object, so Current stays usable as a pointer. CloseCurrentSet also
// deletes it.
void DB_TABLE_CLASS::CloseCurrent()
{
    if (m_current && m_current->IsOpen())
        m_current->Close();
}

int DB_TABLE_CLASS::DeleteIds(const CArray<long, long>& ids)
{
    // Ten ids still go through IN lists; from eleven on, one pass over the whole table is made.
    // The scan leaves its own set as the current one, while the batched way puts the former set
    // back.
    return ids.GetSize() > 10 ? DeleteIdsByScan(ids) : DeleteIdsBatched(ids);
}

int DB_TABLE_CLASS::DeleteById(long id, int mode)
{
    // The caller's set is put aside and m_current cleared before selecting, because OpenCurrent
    // would otherwise delete it. It is put back at the end whatever the result.
    DB_RECORDSET_CLASS* saved = m_current;
    m_current = nullptr;
    int result = 1;
    if (SelectById(id, mode) == 0 && DeleteRecords(m_current) == 1)
        result = 0;
    CloseCurrentSet();
    m_current = saved;
    return result;
}

int DB_TABLE_CLASS::DeleteIdsBatched(const CArray<long, long>& ids)
{
    DB_RECORDSET_CLASS* saved = m_current;
    m_current = nullptr;
    int result = 0;
    // Works in groups of at most 50 ids, which bounds the statement length: 120 ids are taken as
    // 50, 50 and 20. Ids without a record are no error. A failure stops the loop and does not undo
    // the groups before it.
    for (INT_PTR start = 0; start < ids.GetSize(); start += 50) {
        int n = (int)(ids.GetSize() - start < 50 ? ids.GetSize() - start : 50);
        SelectIn(n, ids.GetData() + start);
        if (!m_current->IsOpen() || DeleteRecords(m_current) < 0) {
            result = 1;
            break;
        }
    }
    CloseCurrentSet();
    m_current = saved;
    return result;
}

int DB_TABLE_CLASS::DeleteIdsByScan(const CArray<long, long>& ids)
{
    // The ids go into a hash table so that testing a row does not mean searching the whole list.
    // Duplicate ids collapse into one entry.
    CMap<long, long, BYTE, BYTE> set;
    set.InitHashTable((UINT)(ids.GetSize() + 10));
    for (INT_PTR i = 0; i < ids.GetSize(); i++)
        set.SetAt(ids[i], 1);
    DB_RECORDSET_CLASS* rs = SelectAll(0);
    if (!rs->IsOpen())
        return 1;
    try {
        for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext()) {
            long key = 0;
            BYTE mark;
            // Field 0 has to be the key. A row whose key cannot be read is left in place.
            if (rs->DB_GetLong(0, key) == 0 && set.Lookup(key, mark))
                rs->Delete();
        }
    } catch (CDBException* e) {
        // The text is copied out first, because Delete frees the exception object that holds it.
        CString text = e->m_strError;
        e->Delete();
        DB_ShowAccessError(text);
        return 1;
    }
    return 0;
}

// The statement has to select the records to remove; they are then deleted through the set. It
// uses its own set, so the current one is untouched. The result is the number deleted, 0 when the
// open fails and -1 on a database error.
long DB_TABLE_CLASS::DeleteBySql(LPCTSTR sql)
{
    DB_RECORDSET_CLASS* set = OpenSql(sql, 0);
    long n = set->IsOpen() ? DeleteRecords(set) : 0;
    CloseSet(set);
    return n;
}

long DB_TABLE_CLASS::DeleteRecords(DB_RECORDSET_CLASS* set)
{
    if (!set || !set->IsOpen())
        return 0;
    long count = 0;
    try {
        set->MoveFirst();
        while (!set->IsEOF()) {
            set->Delete();
            count++;
            // After Delete the set stands on a deleted record, and MFC requires a move before the
            // next operation.
            set->MoveNext();
        }
    } catch (CDBException* e) {
        CString text = e->m_strError;
        e->Delete();
        DB_ShowAccessError(text);
        // Records deleted before the error are not counted in the result; -1 just marks the
        // failure.
        return -1;
    }
    return count;
}

long DB_TABLE_CLASS::CountCurrent() { return m_current && m_current->IsOpen() ? m_current->DB_CountRecords() : 0; }
void DB_TABLE_CLASS::MoveFirst()
{
    if (m_current && m_current->IsOpen())
        m_current->MoveFirst();
}
void DB_TABLE_CLASS::MoveNext()
{
    if (m_current && m_current->IsOpen())
        m_current->MoveNext();
}
// Without a set this is TRUE, so a loop that runs until the end stops at once.
BOOL DB_TABLE_CLASS::IsEOF() { return !m_current || m_current->IsEOF(); }

// n counts from 1, while the current number c counts from 0. With c = 4, the fifth record, n = 4
// steps back, n = 5 stays, n = 6 steps forward, and any other number is reached by absolute
// position.
void DB_TABLE_CLASS::GoToRecord(long n)
{
    if (!m_current || !m_current->IsOpen())
        return;
    DB_RECORDSET_CLASS* s = m_current;
    long c = s->GetCurrentRecordNumber();
    // Relative steps need a known, live position. At the end of the set, on a deleted record, with
    // an unknown number or with n of 0 or below, the absolute move is used.
    if (n > 0 && !s->IsEOF() && !s->IsDeleted() && c >= 0) {
        if (c == n)
            s->MovePrev();
        else if (c + 1 == n)
            s->Move(0);
        else if (c + 2 == n)
            s->MoveNext();
        else
            s->SetAbsolutePosition(n);
        return;
    }
    s->SetAbsolutePosition(n);
}

void DB_TABLE_CLASS::CloseCurrentSet()
{
    CloseSet(m_current);
    // Clearing the pointer keeps the destructor or the next OpenCurrent from deleting the set
    // twice.
    m_current = nullptr;
}

// Takes over the set and deletes it, open or not; null is accepted.
void DB_TABLE_CLASS::CloseSet(DB_RECORDSET_CLASS* set)
{
    if (!set)
        return;
    if (set->IsOpen())
        set->Close();
    delete set;
}

// Gives for example "UPDATE [t] SET [post]=? WHERE [ID]=5". The text itself stays out of the
// statement and is bound by UpdateText.
CString DB_TABLE_CLASS::UpdateTextSql(long id, LPCTSTR column)
{
    DefineColumns();
    CString sql;
    sql.Format("UPDATE %s SET %s=? WHERE %s=%ld", (const char*)QuotedTable(TRUE), (const char*)QuotedColumn(column),
               (const char*)QuotedColumn(KeyColumn()), id);
    return sql;
}

int DB_TABLE_CLASS::UpdateText(long id, LPCTSTR column, LPCTSTR text)
{
    CStringArray params;
    // A null text is sent as an empty string.
    params.Add(text ? text : "");
    return Run(UpdateTextSql(id, column), TRUE, &params);
}

CString DB_TABLE_CLASS::UpdateIntSql(long id, LPCTSTR column, int value)
{
    DefineColumns();
    CString sql;
    sql.Format("UPDATE %s SET %s=%d WHERE %s=%d", (const char*)QuotedTable(TRUE), (const char*)QuotedColumn(column), value,
               (const char*)QuotedColumn(KeyColumn()), (int)id);
    return sql;
}

int DB_TABLE_CLASS::UpdateInt(long id, LPCTSTR column, int value) { return Run(UpdateIntSql(id, column, value), TRUE); }

CString DB_TABLE_CLASS::ReadKeysSql()
{
    DefineColumns();
    CString key = QuotedColumn(KeyColumn());
    CString sql;
    sql.Format("SELECT %s FROM %s ORDER BY %s", (const char*)key, (const char*)QuotedTable(TRUE), (const char*)key);
    return sql;
}

// Replaces the contents of keys with the keys in ascending order. It reads through a local
// forward-only set, so the current set keeps its position. Rows whose key cannot be read are left
// out, and a failed open gives 0 with an empty array.
long DB_TABLE_CLASS::ReadKeys(CArray<long, long>& keys)
{
    // The growth step of 2048 keeps a long key list from being reallocated for every few entries.
    keys.SetSize(0, 2048);
    DB_RECORDSET_CLASS set(m_db);
    CString sql = ReadKeysSql();
    m_statements.Add(sql);
    if (!set.DB_RecordsetOpen(CRecordset::forwardOnly, sql, CRecordset::readOnly, TRUE))
        return 0;
    for (; !set.IsEOF(); set.MoveNext()) {
        long key = 0;
        if (set.DB_GetLong(0, key) == 0)
            keys.Add(key);
    }
    set.Close();
    return (long)keys.GetSize();
}

int DB_TABLE_CLASS::TableExists()
{
    DefineColumns();
    // A table without defined columns is reported as missing, without asking the database.
    return m_columns.GetSize() ? DB_TableExists(m_db, m_name) : 0;
}

int DB_TABLE_CLASS::ColumnExists(LPCTSTR column)
{
    DefineColumns();
    return m_columns.GetSize() ? DB_ColumnExists(m_db, m_name, column) : 0;
}
