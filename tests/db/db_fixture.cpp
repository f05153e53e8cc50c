/*
 * Gives each test its own temporary directory and database file with two open connections to it,
 * and runs SQL on those connections through bare ODBC handles. SetUp has to open the connections
 * before RawQuery or RawExec can work: both allocate a statement on m_hdbc, convert the text with
 * ToDriver and free the statement before they return. RawQuery answers a failed statement with no
 * rows, so its caller sees the same as for an empty result.
 */
#include "db/db_fixture.h"
#include <shlobj.h>

std::vector<std::vector<std::string>> RawQuery(CDatabase& db, const std::string& sql)
{
    std::vector<std::vector<std::string>> rows;
    HSTMT h = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, db.m_hdbc, &h)))
        return rows;
    // Statements and texts in the driver's own encoding (UTF-8 for SQLite on the host).
    std::string statement = db.ToDriver(sql.c_str(), sql.size());
    if (SQL_SUCCEEDED(SQLExecDirect(h, (SQLCHAR*)statement.c_str(), SQL_NTS))) {
        SQLSMALLINT n = 0;
        SQLNumResultCols(h, &n);
        while (SQL_SUCCEEDED(SQLFetch(h))) {
            std::vector<std::string> row;
            for (SQLSMALLINT c = 1; c <= n; c++) {
                std::string value;
                char buffer[4096];
                SQLLEN ind = 0;
                SQLRETURN rc;
                bool isNull = false;
                while (SQL_SUCCEEDED(rc = SQLGetData(h, c, SQL_C_CHAR, buffer, sizeof buffer, &ind))) {
                    if (ind == SQL_NULL_DATA) {
                        isNull = true;
                        break;
                    }
                    // ind is the length still to come before this call, not the length delivered,
                    // and at most 4095 bytes fit beside the terminator. A value of 5000 bytes
                    // arrives as 4095 (ind 5000, success with info) and then 905 (ind 905, plain
                    // success), which ends the loop.
                    size_t got = (ind == SQL_NO_TOTAL || ind > (SQLLEN)sizeof buffer - 1) ? sizeof buffer - 1 : (size_t)ind;
                    value.append(buffer, got);
                    if (rc == SQL_SUCCESS)
                        break;
                }
                // Converted only once the pieces are joined, because a piece may end in the middle
                // of a multi-byte character.
                row.push_back(isNull ? "<NULL>" : db.FromDriver(value.data(), value.size()));
            }
            rows.push_back(row);
        }
    }
    SQLFreeHandle(SQL_HANDLE_STMT, h);
    return rows;
}

bool RawExec(CDatabase& db, const std::string& sql)
{
    HSTMT h = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, db.m_hdbc, &h)))
        return false;
    std::string statement = db.ToDriver(sql.c_str(), sql.size());
    SQLRETURN rc = SQLExecDirect(h, (SQLCHAR*)statement.c_str(), SQL_NTS);
    SQLFreeHandle(SQL_HANDLE_STMT, h);
    return SQL_SUCCEEDED(rc);
}

void DbFileTest::SetUp()
{
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    char name[64];
    static int counter = 0;
    sprintf(name, "kova_db_%lu_%d", GetCurrentProcessId(), ++counter);
    dir = std::string(temp) + name;
    CreateDirectoryA(dir.c_str(), nullptr);
    file = dir + "\\test.db";
    CString connect = DB_SQLiteConnectString(file.c_str(), "SyncPragma=OFF");
    ASSERT_EQ(DB_OpenConnection(DB_MainDatabase, connect), 0);
    ASSERT_EQ(DB_OpenConnection(DB_TargetDatabase, connect), 0);
}

void DbFileTest::TearDown()
{
    DB_MainDatabase.Close();
    DB_TargetDatabase.Close();
    DeleteFileA(file.c_str());
    std::string journal = file + "-journal";
    DeleteFileA(journal.c_str());
    RemoveDirectoryA(dir.c_str());
}
