// The building-detail table "建物詳細" of the target features.
#pragma once
#include "db/db_table.h"

class DB_TARGET_TABLE_CLASS : public DB_TABLE_CLASS {
public:
    DB_TARGET_TABLE_CLASS() {}
    // Columns: ID (auto-increment primary key), post (8), jyuusyo (50), X, Y, b_link,
    // file_no, fe_no.
    void DefineColumns() override;
};

extern const char* const DB_TARGET_TABLE_NAME;
