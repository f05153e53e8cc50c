// The record set, the table objects and the table readers on a real SQLite database file
// through Wine's odbc32, unixODBC and the SQLite3 ODBC driver.
#include <float.h>
#include "db/db_fixture.h"
#include "db/db_records.h"
#include "db/db_table.h"
#include "db/db_target_table.h"

namespace {

const char* const kCaption = "ﾃﾞｰﾀﾍﾞｰｽｱｸｾｽ障害発生";

bool AnyBoxContains(FakeMessageBoxes& boxes, const char* text)
{
    for (const BoxRecord& b : boxes.Boxes()) {
        if (b.text.find(text) != std::string::npos)
            return true;
    }
    return false;
}

// Appends a building record through the record set and returns its new key.
long AppendBuilding(DB_RECORDSET_CLASS& set, const char* post, const char* address, double x, double y, long fileNo, long feNo)
{
    // The values go into the bound fields by name, and DB_AppendRecord then writes them as one
    // record. ID is left alone here and read after the append, so the result is the number the
    // database gave. A refused append returns -1.
    set.ValueOf("post")->s = post;
    set.ValueOf("jyuusyo")->s = address;
    set.ValueOf("X")->d = x;
    set.ValueOf("Y")->d = y;
    set.ValueOf("b_link")->l = 1;
    set.ValueOf("file_no")->l = fileNo;
    set.ValueOf("fe_no")->l = feNo;
    if (set.DB_AppendRecord(nullptr, "") != 0)
        return -1;
    return set.ValueOf("ID")->l;
}

class DbOdbcTest : public DbFileTest {};

TEST_F(DbOdbcTest, TableCreatedFilledReadUpdatedAndDeletedWithAutoNumberedKeys)
{
    FakeMessageBoxes boxes;
    DB_TARGET_TABLE_CLASS table;
    table.Init(DB_TARGET_TABLE_NAME, &DB_TargetDatabase);
    ASSERT_EQ(table.Create(), 0);
    EXPECT_EQ(table.TableExists(), 1);
    EXPECT_EQ(table.ColumnExists("jyuusyo"), 1);
    EXPECT_EQ(table.ColumnExists("nothing"), 0);

    DB_RECORDSET_CLASS* set = table.SelectAll(0);
    ASSERT_TRUE(set->IsOpen());
    EXPECT_EQ(set->DB_CountRecords(), 0);
    EXPECT_EQ(AppendBuilding(*set, "100-0001", "東京都千代田区", 1.5, 2.5, 3, 40), 1);
    EXPECT_EQ(AppendBuilding(*set, "100-0002", "大阪府", -10.25, 1e6, 4, 41), 2);
    EXPECT_EQ(AppendBuilding(*set, "100-0003", "ゾーン表", 0, 0, 5, 42), 3);
    EXPECT_EQ(boxes.Count(), 0u);

    // What the file holds, read with plain ODBC.
    auto rows = RawQuery(DB_TargetDatabase, "SELECT ID, post, jyuusyo, X, Y, file_no, fe_no FROM \"建物詳細\" ORDER BY ID");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"1", "100-0001", "東京都千代田区", "1.5", "2.5", "3", "40"}));
    EXPECT_EQ(rows[1][3], "-10.25");
    EXPECT_EQ(rows[2][2], "ゾーン表");
    // The file holds the texts as UTF-8 (東 is E6 9D B1), as other SQLite tools expect.
    rows = RawQuery(DB_TargetDatabase, "SELECT hex(jyuusyo), hex(name) FROM \"建物詳細\", sqlite_master WHERE ID = 1 AND type = 'table' AND name NOT LIKE 'sqlite%'");
    // The join pairs the one record with ID 1 with the one user table, so exactly one row is due.
    // The filter on the name drops sqlite_sequence, which SQLite adds to a file with AUTOINCREMENT
    // keys.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].substr(0, 6), "E69DB1");
    EXPECT_EQ(rows[0][1], "E5BBBAE789A9E8A9B3E7B4B0"); // 建物詳細

    // Texts with quotes, brackets and wildcards, and a very long text, arrive as they are.
    ASSERT_EQ(table.UpdateText(2, "jyuusyo", "O'Brien [x] 100% _a_"), 0);
    // With its last character, three bytes in UTF-8, the text needs at least 25 reads of 4095
    // bytes in RawQuery. The double-byte end makes a cut or a wrong split at the end of the text
    // visible.
    std::string longText(100000, 'x');
    longText += "終";
    ASSERT_EQ(table.UpdateText(3, "jyuusyo", longText.c_str()), 0);
    ASSERT_EQ(table.UpdateInt(1, "fe_no", 77), 0);
    rows = RawQuery(DB_TargetDatabase, "SELECT jyuusyo, fe_no FROM \"建物詳細\" ORDER BY ID");
    EXPECT_EQ(rows[0][1], "77");
    EXPECT_EQ(rows[1][0], "O'Brien [x] 100% _a_");
    EXPECT_TRUE(rows[2][0] == longText) << rows[2][0].size();
    // The table itself is still there: nothing in the texts ran as SQL.
    EXPECT_EQ(table.CountAll(), 3);

    // Read back by key, text of any length included.
    EXPECT_EQ(table.SelectById(3), 0);
    CString text;
    EXPECT_EQ(table.Current()->DB_GetText(table.Current()->DB_FieldIndex("jyuusyo"), text), 0);
    EXPECT_TRUE(std::string((const char*)text) == longText) << text.GetLength();
    // 0 means the record was found and 1 that no record has the key; a missing key is no error and
    // shows no box.
    EXPECT_EQ(table.SelectById(99), 1);

    CArray<long, long> keys;
    EXPECT_EQ(table.ReadKeys(keys), 3);
    EXPECT_EQ(keys[0], 1);
    EXPECT_EQ(keys[2], 3);

    EXPECT_EQ(table.DeleteById(2), 0);
    EXPECT_EQ(table.DeleteById(2), 1);
    rows = RawQuery(DB_TargetDatabase, "SELECT ID FROM \"建物詳細\" ORDER BY ID");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], "1");
    EXPECT_EQ(rows[1][0], "3");
    EXPECT_EQ(boxes.Count(), 0u);
}

// Thirty records are split so that each call removes its own part: ids 1 to 10 by one IN list, 11
// to 21 by a select of the whole table, and 22 to 30 in batches. The first recorded statement
// tells which way DeleteIds took, so the list of statements is emptied before each call.
TEST_F(DbOdbcTest, DeletingIdListsUsesOneInListUpToTenAndAScanAbove)
{
    FakeMessageBoxes boxes;
    DB_TARGET_TABLE_CLASS table;
    table.Init(DB_TARGET_TABLE_NAME, &DB_MainDatabase);
    ASSERT_EQ(table.Create(), 0);
    DB_RECORDSET_CLASS* set = table.SelectAll(0);
    for (int i = 1; i <= 30; i++)
        ASSERT_EQ(AppendBuilding(*set, "p", "a", i, i, 1, i), i);

    CArray<long, long> ten, eleven;
    for (long id = 1; id <= 10; id++)
        ten.Add(id);
    for (long id = 11; id <= 21; id++)
        eleven.Add(id);
    table.m_statements.RemoveAll();
    EXPECT_EQ(table.DeleteIds(ten), 0);
    ASSERT_GE(table.m_statements.GetSize(), 1);
    EXPECT_STREQ((const char*)table.m_statements[0], "SELECT * FROM \"建物詳細\" WHERE \"ID\" IN (1,2,3,4,5,6,7,8,9,10)");
    table.m_statements.RemoveAll();
    EXPECT_EQ(table.DeleteIds(eleven), 0);
    ASSERT_GE(table.m_statements.GetSize(), 1);
    EXPECT_STREQ((const char*)table.m_statements[0], "SELECT * FROM \"建物詳細\"");
    auto rows = RawQuery(DB_MainDatabase, "SELECT ID FROM \"建物詳細\" ORDER BY ID");
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_EQ(rows.front()[0], "22");
    EXPECT_EQ(rows.back()[0], "30");

    // Batches of at most 50 in one IN list each.
    CArray<long, long> many;
    // Nine ids that exist and a hundred that do not make 109, so the batches hold 50, 50 and 9 and
    // three IN lists are due. Ids without a record do not make the call fail.
    for (long id = 22; id <= 30; id++)
        many.Add(id);
    for (long id = 1000; id < 1100; id++)
        many.Add(id);
    table.m_statements.RemoveAll();
    EXPECT_EQ(table.DeleteIdsBatched(many), 0);
    int inLists = 0;
    for (INT_PTR i = 0; i < table.m_statements.GetSize(); i++)
        inLists += table.m_statements[i].Find(" IN (") >= 0;
    EXPECT_EQ(inLists, 3);
    EXPECT_TRUE(RawQuery(DB_MainDatabase, "SELECT ID FROM \"建物詳細\"").empty());
    EXPECT_EQ(boxes.Count(), 0u);
}

// The select gives kind before ID while the field array lists ID before kind. Value counts in the
// order of the array, so Value(0) is the ID; a binding by position would put the kind text there.
TEST_F(DbOdbcTest, FieldsBindByNameWhateverTheColumnOrder)
{
    FakeMessageBoxes boxes;
    ASSERT_TRUE(RawExec(DB_TargetDatabase, "CREATE TABLE targ_kind (ID SMALLINT, kind VARCHAR(50))"));
    ASSERT_TRUE(RawExec(DB_TargetDatabase, "INSERT INTO targ_kind VALUES (1, '建物'), (2, '橋')"));
    const DB_COLUMN_ITEM fields[] = {{"ID", SQL_C_SSHORT, 0}, {"kind", SQL_C_CHAR, 0}};
    DB_RECORDSET_CLASS set(&DB_TargetDatabase, 2, fields);
    ASSERT_TRUE(set.DB_RecordsetOpen(CRecordset::dynaset, "SELECT kind, ID FROM targ_kind ORDER BY ID", CRecordset::readOnly, TRUE));
    EXPECT_EQ(set.Value(0).l, 1);
    EXPECT_STREQ((const char*)set.Value(1).s, "建物");
    set.MoveNext();
    EXPECT_EQ(set.Value(0).l, 2);
    EXPECT_STREQ((const char*)set.Value(1).s, "橋");
    // DB_FieldIndex counts in the order of the select instead, where ID is column 1. It is
    // case-sensitive and gives -1 for an unknown name.
    EXPECT_EQ(set.DB_FieldIndex("ID"), 1);
    EXPECT_EQ(set.DB_FieldIndex("id"), -1);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(DbOdbcTest, MissingTableColumnWrongTypeAndLostConnectionEndTheOperationInOrder)
{
    ASSERT_TRUE(RawExec(DB_TargetDatabase, "CREATE TABLE targ_kind (ID SMALLINT, kind VARCHAR(50), n INTEGER)"));
    ASSERT_TRUE(RawExec(DB_TargetDatabase, "INSERT INTO targ_kind VALUES (1, 'a', 5)"));
    // what names the case in a failure message, opens tells whether the set must end up open, and
    // text is a part of the one box the case must show.
    struct Case {
        const char* what;
        const char* sql;
        DB_COLUMN_ITEM fields[2];
        bool opens;
        const char* text;
    };
    // The wrong type is the one case here that leaves the set open: kind is text and bound as a
    // double, which gives a box but no failed open. The missing table, the missing column and the
    // bad statement all end with the set closed and m_bOpenFailed at 1.
    const Case cases[] = {
        {"missing table", "SELECT * FROM nothing_here", {{"ID", SQL_C_SSHORT, 0}, {"kind", SQL_C_CHAR, 0}}, false, "no such table"},
        {"missing column", "SELECT * FROM targ_kind", {{"ID", SQL_C_SSHORT, 0}, {"name", SQL_C_CHAR, 0}}, false,
         "ﾌｨｰﾙﾄﾞ名がDBに存在しません。"},
        {"wrong type", "SELECT * FROM targ_kind", {{"ID", SQL_C_SSHORT, 0}, {"kind", SQL_C_DOUBLE, 0}}, true,
         "ﾌｨｰﾙﾄﾞの型を [ 倍精度浮動小数点型 ] に変更してください。"},
        {"bad statement", "SELEC * FROM targ_kind", {{"ID", SQL_C_SSHORT, 0}, {"kind", SQL_C_CHAR, 0}}, false, "syntax error"},
    };
    for (const Case& c : cases) {
        FakeMessageBoxes boxes;
        DB_RECORDSET_CLASS set(&DB_TargetDatabase, 2, c.fields);
        BOOL open = set.DB_RecordsetOpen(CRecordset::dynaset, c.sql, CRecordset::readOnly, TRUE);
        EXPECT_EQ(!!open, c.opens) << c.what;
        EXPECT_EQ(!!set.IsOpen(), c.opens) << c.what;
        EXPECT_EQ(set.m_bOpenFailed, c.opens ? 0 : 1) << c.what;
        ASSERT_EQ(boxes.Count(), 1u) << c.what;
        EXPECT_EQ(boxes.Boxes()[0].caption, kCaption) << c.what;
        EXPECT_EQ(boxes.Boxes()[0].type & (MB_ICONHAND | MB_TASKMODAL), (UINT)(MB_ICONHAND | MB_TASKMODAL));
        EXPECT_TRUE(AnyBoxContains(boxes, c.text)) << c.what << ": " << boxes.Boxes()[0].text;
    }
    // The wrong type is reported with the current type as the driver names it.
    {
        FakeMessageBoxes boxes;
        const DB_COLUMN_ITEM fields[] = {{"n", SQL_C_CHAR, 0}, {"kind", SQL_C_SLONG, 0}};
        DB_RECORDSET_CLASS set(&DB_TargetDatabase, 2, fields);
        EXPECT_TRUE(set.DB_RecordsetOpen(CRecordset::dynaset, "SELECT * FROM targ_kind", CRecordset::readOnly, TRUE));
        EXPECT_TRUE(AnyBoxContains(boxes, "現在のﾌｨｰﾙﾄﾞ：[ テキスト型 ]"));
        EXPECT_TRUE(AnyBoxContains(boxes, "[ 長整数型 ]"));
    }
    // A lost connection: the driver's link is cut under the program's feet.
    {
        FakeMessageBoxes boxes;
        // The ODBC handle is disconnected directly, without CDatabase::Close, so the CDatabase
        // object is not told. This block has to stay last, as later steps could not use the target
        // connection.
        SQLDisconnect(DB_TargetDatabase.m_hdbc);
        const DB_COLUMN_ITEM fields[] = {{"ID", SQL_C_SSHORT, 0}};
        DB_RECORDSET_CLASS set(&DB_TargetDatabase, 1, fields);
        EXPECT_FALSE(set.DB_RecordsetOpen(CRecordset::dynaset, "SELECT * FROM targ_kind", CRecordset::readOnly, TRUE));
        EXPECT_EQ(boxes.Count(), 1u);
        EXPECT_NE(DB_ExecuteSQL(&DB_TargetDatabase, "DELETE FROM targ_kind", FALSE), 0);
        EXPECT_FALSE(DB_TableReadable(&DB_TargetDatabase, "targ_kind"));
    }
}

// Record 1 holds NULL in s and record 2 an empty text, and the two must be told apart: DB_GetText
// gives -1 for the first and 0 for the second. Both empty the caller's string, which starts as
// "old" to show it.
TEST_F(DbOdbcTest, TextsNullsEmptiesAndCounts)
{
    FakeMessageBoxes boxes;
    ASSERT_TRUE(RawExec(DB_MainDatabase, "CREATE TABLE t (ID INTEGER, s VARCHAR(10), r FLOAT, b BLOB)"));
    ASSERT_TRUE(RawExec(DB_MainDatabase, "INSERT INTO t VALUES (1, NULL, 2.5, x'00FF10'), (2, '', -2.5, NULL)"));
    DB_RECORDSET_CLASS set(&DB_MainDatabase);
    ASSERT_TRUE(set.DB_RecordsetOpen(CRecordset::dynaset, "SELECT * FROM t ORDER BY ID", CRecordset::readOnly, TRUE));
    CString text = "old";
    EXPECT_EQ(set.DB_GetText(1, text), -1);
    EXPECT_TRUE(text.IsEmpty());
    long value = 0;
    EXPECT_EQ(set.DB_GetLong(2, value), 0);
    EXPECT_EQ(value, 3); // 2.5 rounded half away from zero
    CByteArray bytes;
    EXPECT_EQ(set.DB_GetBinary(3, bytes), 0);
    // The value is 00 FF 10, and all three bytes must arrive, so the leading zero byte is not
    // taken for an end.
    ASSERT_EQ(bytes.GetSize(), 3);
    EXPECT_EQ(bytes[1], 0xFF);
    EXPECT_EQ(set.DB_GetBinary(1, bytes), -1);
    set.MoveNext();
    text = "old";
    EXPECT_EQ(set.DB_GetText(1, text), 0);
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(set.DB_GetLong(2, value), 0);
    EXPECT_EQ(value, -3);
    EXPECT_EQ(set.DB_GetLong(3, value), -1);
    EXPECT_EQ(set.DB_CountRecords(), 2);

    DB_RECORDSET_CLASS empty(&DB_MainDatabase);
    ASSERT_TRUE(empty.DB_RecordsetOpen(CRecordset::dynaset, "SELECT * FROM t WHERE ID > 5", CRecordset::readOnly, TRUE));
    EXPECT_EQ(empty.DB_CountRecords(), 0);
    EXPECT_TRUE(empty.IsEOF());
    EXPECT_EQ(empty.Null_Field_Check(0), -1);
    EXPECT_EQ(boxes.Count(), 1u);

    // Table names match without regard to case, so T finds t. The fixture opens only the main and
    // target connections, so a lookup on DB_SpareDatabase gives 0 although the file holds a table
    // t.
    EXPECT_EQ(DB_TableExists(&DB_MainDatabase, "T"), 1);
    EXPECT_EQ(DB_ColumnExists(&DB_MainDatabase, "T", "r"), 1);
    EXPECT_EQ(DB_TableExists(&DB_MainDatabase, "u"), 0);
    EXPECT_EQ(DB_TableExists(&DB_MainDatabase, ""), 0);
    EXPECT_EQ(DB_TableExists(&DB_SpareDatabase, "t"), 0);
}

TEST_F(DbOdbcTest, QuotedNamesAreLookedUpAsTheNameItself)
{
    FakeMessageBoxes boxes;
    ASSERT_TRUE(RawExec(DB_MainDatabase, "CREATE TABLE a (ID INTEGER, r FLOAT)"));
    // Outer blanks and one pair of brackets or double quotes are taken off before the lookup,
    // which ignores the case of the table name. Without a closing mark there is no pair: [a does
    // not match, and in [a]] the doubled bracket stands for one inside the name, so nothing closes
    // it. [] leaves no name at all. A missing table gives 0 for its columns too.
    const struct {
        const char* table;
        const char* column;
        int table_exists, column_exists;
    } cases[] = {
        {"a", "r", 1, 1},       {"[a]", "r", 1, 1},   {"[a]", "[r]", 1, 1},   {" [a] ", "r", 1, 1},
        {"\"a\"", "\"r\"", 1, 1}, {"[A]", "r", 1, 1},   {"[b]", "r", 0, 0},     {"[a]", "[s]", 1, 0},
        {"[]", "r", 0, 0},      {"[a", "r", 0, 0},    {"\"a", "r", 0, 0},     {"[a]]", "r", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + c.column);
        EXPECT_EQ(DB_TableExists(&DB_MainDatabase, c.table), c.table_exists);
        EXPECT_EQ(DB_ColumnExists(&DB_MainDatabase, c.table, c.column), c.column_exists);
    }
    // A table object named in brackets works on the table and finds it.
    DB_TARGET_TABLE_CLASS table;
    table.Init((CString("[") + DB_TARGET_TABLE_NAME + "]"), &DB_TargetDatabase);
    ASSERT_EQ(table.Create(), 0);
    EXPECT_EQ(table.TableExists(), 1);
    EXPECT_EQ(table.ColumnExists("jyuusyo"), 1);
    // count(*) gives one row for a table that exists, even an empty one, and RawQuery gives none
    // when the statement fails. One row thus proves that the table is called 建物詳細 without the
    // brackets.
    EXPECT_EQ(RawQuery(DB_TargetDatabase, "SELECT count(*) FROM \"建物詳細\"").size(), 1u) << "the table itself";
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(DbOdbcTest, LoneLeadByteInAValueIsRefusedAndNothingChanges)
{
    FakeMessageBoxes boxes;
    DB_TARGET_TABLE_CLASS table;
    table.Init(DB_TARGET_TABLE_NAME, &DB_TargetDatabase);
    ASSERT_EQ(table.Create(), 0);
    DB_RECORDSET_CLASS* set = table.SelectAll(0);
    ASSERT_TRUE(set->IsOpen());
    ASSERT_EQ(AppendBuilding(*set, "100-0001", "東京都", 1.5, 2.5, 3, 40), 1);
    table.CloseCurrent();
    const std::string query = "SELECT ID, post, jyuusyo, hex(jyuusyo) FROM \"建物詳細\" ORDER BY ID";
    // hex(jyuusyo) is part of the snapshot, so a change in the stored bytes shows even if the
    // texts read alike.
    const auto before = RawQuery(DB_TargetDatabase, query);
    ASSERT_EQ(before.size(), 1u);

    // A lead byte at the end, before a byte that cannot follow it, and before the end of a text
    // of any length.
    const std::vector<std::string> texts = {"東京\x93", "\x93\x0A東京", "ab\x81", std::string(9000, 'x') + "\xE0"};
    // In Shift_JIS 93, 81 and E0 begin a double-byte character, and the byte after them must be 40
    // or higher. 0A is below that, so 93 0A is as broken as a 93 at the end.
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 12));
        size_t shown = boxes.Count();
        EXPECT_NE(table.UpdateText(1, "jyuusyo", text.c_str()), 0) << "an update through a bound text";
        ASSERT_EQ(boxes.Count(), shown + 1);
        EXPECT_NE(boxes.Boxes().back().text.find("2バイト文字の1バイト目だけがあります"), std::string::npos)
            << boxes.Boxes().back().text;

        set = table.SelectAll(0);
        ASSERT_TRUE(set->IsOpen());
        EXPECT_EQ(AppendBuilding(*set, "100-0002", text.c_str(), 0, 0, 4, 41), -1) << "an append through the record set";
        table.CloseCurrent();
        EXPECT_EQ(boxes.Count(), shown + 2);
        EXPECT_EQ(RawQuery(DB_TargetDatabase, query), before) << "the table is unchanged";
    }
    // Whole double-byte texts and half-width kana go through as they are.
    ASSERT_EQ(table.UpdateText(1, "jyuusyo", "大阪府ｵｵｻｶ\x81\x40"), 0);
    // 81 40 is a whole character, the full-width space, though its second byte is an @ on its own.
    // Half-width kana are single bytes from A1 to DF, so they must not be taken for lead bytes.
    auto rows = RawQuery(DB_TargetDatabase, "SELECT jyuusyo FROM \"建物詳細\" WHERE ID = 1");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "大阪府ｵｵｻｶ\x81\x40");
}

TEST_F(DbOdbcTest, ExecuteErrorsAreReportedAndNeverCountAsSuccess)
{
    FakeMessageBoxes boxes;
    EXPECT_EQ(DB_ExecuteSQL(&DB_MainDatabase, "CREATE TABLE ok (ID INTEGER)", TRUE), 0);
    // The same statement fails the second time because the table now exists. The last argument
    // decides about the box: TRUE shows one with the statement in it, while the failing DROP below
    // passes FALSE and leaves the count at 1.
    int rc = DB_ExecuteSQL(&DB_MainDatabase, "CREATE TABLE ok (ID INTEGER)", TRUE);
    EXPECT_NE(rc, 0);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "SQLExecｴﾗｰ");
    EXPECT_NE(boxes.Boxes()[0].text.find("SQL: CREATE TABLE ok (ID INTEGER)"), std::string::npos);
    EXPECT_NE(DB_ExecuteSQL(&DB_MainDatabase, "DROP TABLE missing", FALSE), 0);
    EXPECT_EQ(boxes.Count(), 1u);
}

TEST_F(DbOdbcTest, GoToRecordMovesByTheShortestStep)
{
    FakeMessageBoxes boxes;
    DB_TARGET_TABLE_CLASS table;
    table.Init(DB_TARGET_TABLE_NAME, &DB_MainDatabase);
    ASSERT_EQ(table.Create(), 0);
    DB_RECORDSET_CLASS* set = table.SelectAll(0);
    // fe_no is ten times the record's number, so the value read after a move tells which record
    // was reached: from 3 to 2 must read 20.
    for (int i = 1; i <= 6; i++)
        AppendBuilding(*set, "p", "a", i, i, 1, i * 10);
    table.SelectAll(1);
    // Records count from 1: the current one reloads, the one before and the one after are
    // single moves, others an absolute move.
    struct Step {
        long from, to, feNo;
    };
    const Step steps[] = {{1, 1, 10}, {1, 2, 20}, {1, 3, 30}, {1, 6, 60}, {3, 2, 20}, {3, 3, 30}, {4, 1, 10}};
    for (const Step& s : steps) {
        table.Current()->SetAbsolutePosition(s.from);
        table.GoToRecord(s.to);
        EXPECT_EQ(table.Current()->ValueOf("fe_no")->l, s.feNo) << s.from << " -> " << s.to;
    }
}

// The query works out 1e308 * 10, which is beyond a double and would raise an exception while
// overflow is unmasked. The open therefore has to run with the traps off and still hand back the
// word it found, which this test sets to an unusual value to make a change visible.
TEST_F(DbOdbcTest, AfterEveryOpenTheCallersControlWordIsBack)
{
    FakeMessageBoxes boxes;
    ASSERT_TRUE(RawExec(DB_MainDatabase, "CREATE TABLE t (ID INTEGER, r FLOAT)"));
    ASSERT_TRUE(RawExec(DB_MainDatabase, "INSERT INTO t VALUES (1, 1e308)"));
    unsigned saved = _controlfp(0, 0);
    // Old exception flags are cleared first, so none is pending when the masks come off.
    _clearfp();
    _controlfp(0x1, 0x8031F); // the GUI thread's word: only inexact masked
    DB_RECORDSET_CLASS set(&DB_MainDatabase);
    bool open = set.DB_RecordsetOpen(CRecordset::dynaset, "SELECT ID, r * 10 FROM t", CRecordset::readOnly, TRUE);
    unsigned after = _controlfp(0, 0) & 0x31F;
    // The saved word returns before the first check, so a failure is reported under the normal
    // settings.
    _controlfp(saved, 0xFFFFFFFF);
    EXPECT_TRUE(open);
    EXPECT_EQ(after, 0x1u);
}

// ---- the table readers ----

TEST_F(DbOdbcTest, CodeTablesAndLandUseCodes)
{
    FakeMessageBoxes boxes;
    ASSERT_TRUE(RawExec(DB_MainDatabase, "CREATE TABLE \"ｔ_筆状態\" (ID SMALLINT, Item VARCHAR(20), f_color TINYINT, f_type TINYINT)"));
    ASSERT_TRUE(RawExec(DB_MainDatabase, "INSERT INTO \"ｔ_筆状態\" VALUES (-1, 'neg', 9, 9), (0, 'a', 3, 4), (7, 'b', 5, 6)"));
    DB_CODE_RECORD record;
    CByteArray result;
    // The result holds two bytes for each ID, type and then colour, up to the highest ID: (7 + 1)
    // * 2 = 16. ID -1 counts among the three records read but has no place in the array. An ID
    // without a record, such as 1, stays 0.
    EXPECT_EQ(DB_ReadCodeTable(record, 2, result), 3);
    ASSERT_EQ(result.GetSize(), 16); // ID 7 lands at its index though there are three records
    EXPECT_EQ(result[0], 4);         // type
    EXPECT_EQ(result[1], 3);         // colour
    EXPECT_EQ(result[14], 6);
    EXPECT_EQ(result[15], 5);
    EXPECT_EQ(result[2], 0);
    // A table that does not exist reads nothing and empties the result.
    EXPECT_EQ(DB_ReadCodeTable(record, 3, result), 0);
    EXPECT_EQ(result.GetSize(), 0);
    DB_CodeTableState.unavailable = 1;
    EXPECT_EQ(DB_ReadCodeTable(record, 2, result), 0);
    DB_CodeTableState.unavailable = 0;

    CArray<long, long> landUse;
    landUse.Add(99);
    EXPECT_EQ(DB_LoadLandUseCodes(landUse), 0); // no table: left as it was
    ASSERT_EQ(landUse.GetSize(), 1);
    EXPECT_EQ(landUse[0], 99);
    ASSERT_TRUE(RawExec(DB_MainDatabase, "CREATE TABLE \"z_現況地目\" (ID INTEGER, n_ID INTEGER)"));
    ASSERT_TRUE(RawExec(DB_MainDatabase, "INSERT INTO \"z_現況地目\" VALUES (-5, 1), (2, 20), (2000000000, 3), (4, 40)"));
    // Two of the four records count: -5 is negative and 2,000,000,000 is not accepted as an index.
    // The array then reaches the highest accepted ID, 4, and so has 5 entries, with n_ID stored at
    // index ID.
    EXPECT_EQ(DB_LoadLandUseCodes(landUse), 2);
    ASSERT_EQ(landUse.GetSize(), 5);
    EXPECT_EQ(landUse[2], 20);
    EXPECT_EQ(landUse[4], 40);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(DbOdbcTest, TargetInformationTables)
{
    FakeMessageBoxes boxes;
    ASSERT_TRUE(RawExec(DB_TargetDatabase, "CREATE TABLE targ_Info1 (ID INTEGER PRIMARY KEY AUTOINCREMENT, B_ID INTEGER, kind SMALLINT, Name VARCHAR(50), fe_kind SMALLINT)"));
    ASSERT_TRUE(RawExec(DB_TargetDatabase, "CREATE TABLE targ_Info2 (Key_ID INTEGER PRIMARY KEY AUTOINCREMENT, ID INTEGER, File_No SMALLINT, fe_No INTEGER)"));
    // No ID is given, so this record gets 1. In targ_Info2 the ID column is no key: two rows carry
    // 1, which is why two pairs come back below and the row for 2 is left out.
    ASSERT_TRUE(RawExec(DB_TargetDatabase, "INSERT INTO targ_Info1 (B_ID, kind, Name, fe_kind) VALUES (7, 3, '東京タワー', 1)"));
    ASSERT_TRUE(RawExec(DB_TargetDatabase, "INSERT INTO targ_Info2 (ID, File_No, fe_No) VALUES (1, 2, 300), (1, 4, 500), (2, 9, 9)"));
    long bId = 0, kind = 0, feKind = 0;
    EXPECT_TRUE(DB_ReadTargetInfo1(1, &bId, &kind, &feKind));
    EXPECT_EQ(bId, 7);
    EXPECT_EQ(kind, 3);
    EXPECT_EQ(feKind, 1);
    // Null pointers are allowed for values the caller does not want; the answer still tells
    // whether the record exists.
    EXPECT_TRUE(DB_ReadTargetInfo1(1, nullptr, nullptr, nullptr));
    EXPECT_FALSE(DB_ReadTargetInfo1(2, &bId, &kind, &feKind));
    CArray<DB_FIGURE_REF> pairs;
    EXPECT_EQ(DB_ReadTargetInfo2(1, pairs), 2);
    EXPECT_EQ(pairs[0].fileNo, 2);
    EXPECT_EQ(pairs[0].feNo, 300);
    EXPECT_EQ(pairs[1].fileNo, 4);
    EXPECT_EQ(pairs[1].feNo, 500);
    EXPECT_EQ(boxes.Count(), 0u);
}

} // namespace
