// Statement texts of the table objects, and the quoting of names and search texts.
#include <gtest/gtest.h>
#include "db/db_table.h"
#include "db/db_target_table.h"

namespace {

// flag TRUE quotes an owner before the dot as well, while FALSE leaves a plain owner bare.
// expected is the exact text for the dialect.
struct QuoteCase {
    const char* name;
    BOOL flag;
    DB_DIALECT dialect;
    const char* expected;
};

// A comma splits a list and a dot splits owner from table, outer blanks go, and an empty item at
// the end is dropped, so "A,B," gives two names. Quotes already present are taken off and set
// again in the dialect's own form, which is how [targ_kind] comes out in double quotes for SQLite.
TEST(DbQuote, NamesListsOwnersAndHostileNames)
{
    const QuoteCase cases[] = {
        {"owner.table", TRUE, DB_DIALECT_ACCESS, "[owner].[table]"},
        {"owner.table", FALSE, DB_DIALECT_ACCESS, "owner.[table]"},
        {"[x]", TRUE, DB_DIALECT_ACCESS, "[x]"},
        {"[x]", FALSE, DB_DIALECT_ACCESS, "[x]"},
        {"[owner].table", TRUE, DB_DIALECT_ACCESS, "[owner].[table]"},
        {"ID, Name", TRUE, DB_DIALECT_ACCESS, "[ID],[Name]"},
        {"A,B", FALSE, DB_DIALECT_ACCESS, "[A],[B]"},
        {"A,B,", FALSE, DB_DIALECT_ACCESS, "[A],[B]"},
        {"  targ_kind \t", FALSE, DB_DIALECT_ACCESS, "[targ_kind]"},
        {"建物詳細", FALSE, DB_DIALECT_ACCESS, "[建物詳細]"},
        // A closing bracket inside a name is doubled; a trail byte 0x5D of a double-byte
        // character (ゾ is 83 5D) is not.
        {"a]b", FALSE, DB_DIALECT_ACCESS, "[a]]b]"},
        {"ゾーン", FALSE, DB_DIALECT_ACCESS, "[ゾーン]"},
        // Something that only looks quoted is quoted as a whole.
        {"[a] ; DROP TABLE t", FALSE, DB_DIALECT_ACCESS, "[[a]] ; DROP TABLE t]"},
        // An owner part that is not a plain name is quoted even without the flag.
        {"x; DROP TABLE y --.t", FALSE, DB_DIALECT_ACCESS, "[x; DROP TABLE y --].[t]"},
        {"targ_kind", FALSE, DB_DIALECT_SQLITE, "\"targ_kind\""},
        {"[targ_kind]", FALSE, DB_DIALECT_SQLITE, "\"targ_kind\""},
        {"a\"b", FALSE, DB_DIALECT_SQLITE, "\"a\"\"b\""},
        {"owner.table", TRUE, DB_DIALECT_SQLITE, "\"owner\".\"table\""},
        {"ID, Name", TRUE, DB_DIALECT_SQLITE, "\"ID\",\"Name\""},
    };
    for (const QuoteCase& c : cases) {
        EXPECT_STREQ((const char*)DB_QuoteName(c.name, c.flag, c.dialect), c.expected)
            << c.name << " flag " << c.flag << " dialect " << c.dialect;
    }
}

TEST(DbQuote, LikePatternsTakeWildcardsLiterally)
{
    struct LikeCase {
        const char* text;
        DB_DIALECT dialect;
        const char* expected;
    };
    // Access switches a wildcard off by setting it in brackets, so 100%_[x] becomes
    // 100[%][_][[]x]. For SQLite a ! goes before it, and a ! in the text is doubled, so 100%_!
    // becomes 100!%!_!!. The quote in O'Brien stays single, because the result is a pattern and
    // not a quoted SQL literal.
    const LikeCase cases[] = {
        {"abc", DB_DIALECT_ACCESS, "%abc%"},
        {"100%_[x]", DB_DIALECT_ACCESS, "%100[%][_][[]x]%"},
        {"100%_!", DB_DIALECT_SQLITE, "%100!%!_!!%"},
        {"O'Brien", DB_DIALECT_SQLITE, "%O'Brien%"},
        // 表 is 95 5C: its trail byte is no escape.
        {"表", DB_DIALECT_SQLITE, "%表%"},
    };
    for (const LikeCase& c : cases)
        EXPECT_STREQ((const char*)DB_LikeContains(c.text, c.dialect), c.expected) << c.text;
    // The ! has no special meaning in SQLite unless the statement declares it, so a pattern and
    // its clause must be made for the same dialect.
    EXPECT_STREQ((const char*)DB_LikeEscapeClause(DB_DIALECT_SQLITE), " ESCAPE '!'");
    EXPECT_STREQ((const char*)DB_LikeEscapeClause(DB_DIALECT_ACCESS), "");
}

// A table with every type word and every attribute kind.
class AllTypesTable : public DB_TABLE_CLASS {
public:
    void DefineColumns() override
    {
        // Without this check a second call would add each column again and double them in the
        // CREATE statement.
        if (m_defined)
            return;
        m_defined = true;
        AddColumn("ID", SQL_C_SLONG, 1, DB_COLUMN_PRIMARY_KEY);
        AddColumn("flag", SQL_C_BIT);
        AddColumn("b", SQL_C_UTINYINT, 0, DB_COLUMN_INDEXED);
        AddColumn("s", SQL_C_SSHORT, 0, DB_COLUMN_UNIQUE);
        AddColumn("l", SQL_C_SLONG);
        AddColumn("f", SQL_C_FLOAT);
        AddColumn("d", SQL_C_DOUBLE);
        AddColumn("name", SQL_C_CHAR, 0, DB_COLUMN_PLAIN, 20);
        AddColumn("memo", SQL_C_CHAR);
        // -1 is SQL_LONGVARCHAR and gives the same word as SQL_C_CHAR without a length; with a
        // length, as for name, the column becomes a VARCHAR.
        AddColumn("memo2", -1);
        AddColumn("bin", SQL_C_BINARY, 0, DB_COLUMN_PLAIN, 16);
        AddColumn("blob", SQL_C_BINARY);
        AddColumn("when", SQL_C_TIMESTAMP);
    }
};

TEST(DbSql, CreateTableWordsAndIndexes)
{
    AllTypesTable t;
    // No database is attached, so the dialect is set by hand and the texts are built without a
    // connection.
    t.Init("all_types", nullptr);
    t.SetDialect(DB_DIALECT_ACCESS);
    EXPECT_STREQ((const char*)t.CreateTableSql(),
                 "CREATE TABLE [all_types] ([ID] AUTOINCREMENT(1,1) PRIMARY KEY,[flag] BIT,[b] BYTE,[s] SMALLINT,"
                 "[l] INTEGER,[f] SINGLE,[d] FLOAT,[name] VARCHAR(20),[memo] LONGTEXT,[memo2] LONGTEXT,[bin] BINARY(16),"
                 "[blob] LONGBINARY,[when] DATETIME)");
    CStringArray idx;
    t.CreateIndexSql(idx);
    // Only b and s asked for an index. The primary key gets no entry here.
    ASSERT_EQ(idx.GetSize(), 2);
    EXPECT_STREQ((const char*)idx[0], "CREATE INDEX [idx_b] ON [all_types] ([b])");
    EXPECT_STREQ((const char*)idx[1], "CREATE UNIQUE INDEX [idx_s] ON [all_types] ([s])");

    AllTypesTable lite;
    lite.Init("all_types", nullptr);
    lite.SetDialect(DB_DIALECT_SQLITE);
    EXPECT_STREQ((const char*)lite.CreateTableSql(),
                 "CREATE TABLE \"all_types\" (\"ID\" INTEGER PRIMARY KEY AUTOINCREMENT,\"flag\" BIT,\"b\" TINYINT,"
                 "\"s\" SMALLINT,\"l\" INTEGER,\"f\" REAL,\"d\" FLOAT,\"name\" VARCHAR(20),\"memo\" TEXT,\"memo2\" TEXT,"
                 "\"bin\" VARBINARY(16),\"blob\" BLOB,\"when\" DATETIME)");
    // A type that has no word gives an empty text and not a default type.
    EXPECT_TRUE(DB_TypeWord(SQL_C_WCHAR, 0).IsEmpty());
}

TEST(DbSql, KeyedStatements)
{
    DB_TARGET_TABLE_CLASS t;
    t.Init(DB_TARGET_TABLE_NAME, nullptr);
    t.SetDialect(DB_DIALECT_ACCESS);
    // The ids go into the IN list in the order given, unsorted.
    const long ids[] = {3, 1, 20};
    EXPECT_STREQ((const char*)t.SelectAllSql(), "SELECT * FROM [建物詳細]");
    EXPECT_STREQ((const char*)t.SelectInSql(3, ids), "SELECT * FROM [建物詳細] WHERE [ID] IN (3,1,20)");
    EXPECT_STREQ((const char*)t.SelectByIdSql(-7), "SELECT * FROM [建物詳細] WHERE [ID]=-7 ORDER BY [ID]");
    EXPECT_STREQ((const char*)t.UpdateIntSql(5, "fe_no", 42), "UPDATE [建物詳細] SET [fe_no]=42 WHERE [ID]=5");
    // A number is written into the statement itself, while a text leaves a ? to be bound later.
    // That keeps the quotes and the length of the text out of the SQL.
    EXPECT_STREQ((const char*)t.UpdateTextSql(5, "post"), "UPDATE [建物詳細] SET [post]=? WHERE [ID]=5");
    EXPECT_STREQ((const char*)t.ReadKeysSql(), "SELECT [ID] FROM [建物詳細] ORDER BY [ID]");
    // A hostile column name stays one name.
    EXPECT_STREQ((const char*)t.UpdateIntSql(5, "x]=1;DROP TABLE t;--", 0),
                 "UPDATE [建物詳細] SET [x]]=1;DROP TABLE t;--]=0 WHERE [ID]=5");
}

} // namespace
