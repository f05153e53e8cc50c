// Repeated rows of a scrolling row dialog: every row has the controls of the dialog's row
// template, with packed ids (row, column).
#pragma once
#include "ui/dlg_base.h"

// Appends a column to the row template; the row step grows to hold it.
void DLG_AddRowColumn(DLG_BASE_CLASS* dlg, int valueType, int controlClass, DWORD exStyle, DWORD style, int gapBefore,
                      int yOffset, int width, int height);
// Inserts an empty row at the index: a new last row of controls is created and the contents of
// the rows from the index on move down by one.
void DLG_InsertRow(DLG_BASE_CLASS* dlg, int rowIndex);
// Deletes the row at the index: its items go, the contents of the later rows move up by one and
// the controls of the last row are destroyed.
void DLG_DeleteRow(DLG_BASE_CLASS* dlg, int rowIndex);
