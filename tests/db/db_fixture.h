// A SQLite database file per test, opened through the SQLite3 ODBC driver as the program's
// main and target connections, and a plain ODBC reader that checks what the tables hold
// without going through the classes under test.
#pragma once
#include <windows.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "db/db_class.h"
#include "support/fake_msgbox.h"

// Rows of a query as texts ("<NULL>" for NULL), read with SQLExecDirect/SQLFetch/SQLGetData.
std::vector<std::vector<std::string>> RawQuery(CDatabase& db, const std::string& sql);
// Runs a statement with plain ODBC; true on success.
bool RawExec(CDatabase& db, const std::string& sql);

class DbFileTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string dir;
    std::string file;
};
