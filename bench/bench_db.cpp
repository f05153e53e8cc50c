// The database layer on a SQLite file through the ODBC driver: 100,000 records appended
// through the record set, every one read back by key, and deleted by id lists (IN batches of 50
// and the full scan with a hash set); then 10,000 appends committed one by one. Prints the rates.
#include <windows.h>
#include <cstdio>
#include "db/db_target_table.h"
#include "app/app_shell.h"

namespace {
double Now()
{
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return double(c.QuadPart) / f.QuadPart;
}
}  // namespace

int main()
{
    // The layers start as in the program: every hook table installed.
    APP_InstallAllHooks();
    char folder[MAX_PATH];
    GetTempPathA(sizeof folder, folder);
    char path[MAX_PATH];
    snprintf(path, sizeof path, "%sbench_db_%lu.db", folder, GetCurrentProcessId());
    DeleteFileA(path);
    if (DB_OpenConnection(DB_MainDatabase, DB_SQLiteConnectString(path, "SyncPragma=OFF")) != 0)
        return 1;
    const int kRecords = 100000;
    DB_TARGET_TABLE_CLASS table;
    table.Init(DB_TARGET_TABLE_NAME, &DB_MainDatabase);
    if (table.Create() != 0)
        return 1;

    // Appends in one transaction (one INSERT and one key read-back each).
    DB_RECORDSET_CLASS* set = table.SelectAll(0);
    double t0 = Now();
    DB_MainDatabase.BeginTrans();
    for (int i = 0; i < kRecords; i++) {
        set->ValueOf("post")->s = "100-0001";
        set->ValueOf("jyuusyo")->s.Format("東京都千代田区%d", i);
        set->ValueOf("X")->d = i * 0.5;
        set->ValueOf("Y")->d = -i * 0.25;
        set->ValueOf("b_link")->l = 1;
        set->ValueOf("file_no")->l = i % 100;
        set->ValueOf("fe_no")->l = i;
        if (set->DB_AppendRecord(nullptr, "") != 0)
            return 1;
    }
    DB_MainDatabase.CommitTrans();
    double t1 = Now();
    printf("append   %6d records   %7.2f s   %9.0f records/s\n", kRecords, t1 - t0, kRecords / (t1 - t0));

    CArray<long, long> keys;
    t0 = Now();
    long n = table.ReadKeys(keys);
    t1 = Now();
    printf("key list %6ld keys      %7.2f s   %9.0f keys/s\n", n, t1 - t0, n / (t1 - t0));

    const int kLookups = (int)n;
    t0 = Now();
    int found = 0;
    for (int i = 0; i < kLookups; i++)
        found += table.SelectById(keys[(long long)i * 7919 % n]) == 0;
    t1 = Now();
    printf("by key   %6d lookups   %7.2f s   %9.0f lookups/s (found %d)\n", kLookups, t1 - t0, kLookups / (t1 - t0), found);

    // Deleting by id lists: 10,000 ids in IN batches of 50, then the rest by scans.
    CArray<long, long> batch;
    for (long i = 0; i < 10000; i++)
        batch.Add(keys[i]);
    t0 = Now();
    table.DeleteIdsBatched(batch);
    t1 = Now();
    printf("delete   %6d ids (IN batches of 50) %7.2f s   %9.0f ids/s\n", (int)batch.GetSize(), t1 - t0,
           batch.GetSize() / (t1 - t0));
    CArray<long, long> rest;
    for (long i = 10000; i < n; i++)
        rest.Add(keys[i]);
    t0 = Now();
    DB_MainDatabase.BeginTrans();
    table.DeleteIds(rest);
    DB_MainDatabase.CommitTrans();
    t1 = Now();
    printf("delete   %6d ids (scan with a hash set) %7.2f s   %9.0f ids/s\n", (int)rest.GetSize(), t1 - t0,
           rest.GetSize() / (t1 - t0));
    printf("left     %6ld records\n", table.CountAll());

    // Appends with the driver committing each statement (no transaction).
    set = table.SelectAll(0);
    const int kSingle = 10000;
    t0 = Now();
    for (int i = 0; i < kSingle; i++) {
        set->ValueOf("jyuusyo")->s.Format("大阪府%d", i);
        set->ValueOf("fe_no")->l = i;
        if (set->DB_AppendRecord(nullptr, "") != 0)
            return 1;
    }
    t1 = Now();
    printf("append   %6d records, one commit each %7.2f s   %9.0f records/s\n", kSingle, t1 - t0, kSingle / (t1 - t0));
    table.CloseCurrentSet();
    DB_MainDatabase.Close();
    DeleteFileA(path);
    return 0;
}
