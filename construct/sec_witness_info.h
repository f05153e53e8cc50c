// The information of one witness point: picked near its mark on the plan view, shown in a small
// dialog in the corner of the view with the point's name and coordinates, while the documents of
// its group are listed.
#pragma once
#include "ui/dlg_layout.h"

class REGISTERED_DATA_CLASS;
struct WITNESS_POINT;

// Asks for a pick on the plan view ("資料を確認したい立会点付近を") and finds the nearest point of the
// shown witness groups in plan (strictly nearer replaces, so the first met wins a tie). 0 after a
// pick, with the group and point index (-1 and -1 when no shown point exists); 1 when no group is
// registered (after the message "立会点データは登録されていません") or the pick was cancelled.
int SEC_FindNearestWitnessPoint(REGISTERED_DATA_CLASS* data, int* group, int* point);

// Zooms view 5 to +-10 around the point, shows the point's dialog in the upper right corner of
// the view's window and the documents of the group ("立会点資料") until that list is closed.
void SEC_ShowWitnessPointInfo(REGISTERED_DATA_CLASS* data, int group, const WITNESS_POINT* point);

// Menu 立会点 > 属性情報 (56230).
void SEC_WitnessPointInfo();

// The dialog "立会点情報": one line per row with the point's name and X, Y, Z.
class SEC_WITNESS_INFO_DIALOG_CLASS : public DLG_LAYOUT_CLASS {
public:
    explicit SEC_WITNESS_INFO_DIALOG_CLASS(const WITNESS_POINT* point);
    ~SEC_WITNESS_INFO_DIALOG_CLASS() override;
    int DescribeRows() override;
    int OnControlsBound(int rowCount) override;

    CString lines[4];
};

// The texts of the dialog's four rows for a point.
void SEC_FormatWitnessInfo(const WITNESS_POINT* point, CString lines[4]);
