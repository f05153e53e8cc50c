// The dialog "＜ 削除する計画Dataレイヤを選択 ＞" that the deletion commands of the layers share:
// a drop-down list of the layer names and the buttons "選択レイヤのみ削除", "全レイヤを削除" and
// " 中 止 ", each removal confirmed with "%s計画レイヤを削除します" (Yes/No).
#pragma once
#include "ui/dlg_layout.h"

const int CONSTRUCT_DELETE_ALL = -100;

// The index of the layer to remove, CONSTRUCT_DELETE_ALL for all of them, or -1 when the user
// stopped (or answered No).
int CONSTRUCT_ChooseLayerToDelete(const DLG_STRINGS& names);
