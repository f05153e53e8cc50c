/*
 * Fills the column list of the building-detail table once per object: the flag stops repeated
 * calls from adding columns twice, and ID comes first because the base takes it as key.
 */
#include "db/db_target_table.h"

const char* const DB_TARGET_TABLE_NAME = "建物詳細";

void DB_TARGET_TABLE_CLASS::DefineColumns()
{
    if (m_defined)
        return;
    m_defined = true;
    AddColumn("ID", SQL_C_SLONG, 1, DB_COLUMN_PRIMARY_KEY);
    AddColumn("post", SQL_C_CHAR, 0, DB_COLUMN_PLAIN, 8);
    AddColumn("jyuusyo", SQL_C_CHAR, 0, DB_COLUMN_PLAIN, 50);
    AddColumn("X", SQL_C_DOUBLE);
    AddColumn("Y", SQL_C_DOUBLE);
    AddColumn("b_link", SQL_C_UTINYINT);
    AddColumn("file_no", SQL_C_SSHORT);
    AddColumn("fe_no", SQL_C_SLONG);
}
