// The program's command vocabulary: the main menu, the sub-menus and the command table.
#include "app/app_shell.h"
#include "construct/construct_services.h"
#include "data/imp_command.h"
#include "data/registered_data.h"
#include "view3d/view3d_services.h"

namespace {
// Goes into the third and fourth fields of a CMD row. HEAD sets both itself, and SEP sets only the
// third.
const int kDefault = 255;
#define CMD(id, text) {id, text, kDefault, kDefault, nullptr}
// Heading and separator rows carry code -1. APP_FindCommand ends its search at id -1 before
// comparing, so such a row resolves to no handler.
#define HEAD(text) {-1, text, 6, 1, nullptr}
#define SEP {-1, "――――――", 1, kDefault, nullptr}

// A locked call: the menu rows are locked around the command.
template <void (*F)()>
void Locked()
{
    // The earlier state is not saved: the rows are enabled after F whatever they were before. A
    // command wrapped this way therefore should not run inside another one that still needs them
    // disabled.
    TEDIT_SetMenuEnabled(0);
    F();
    TEDIT_SetMenuEnabled(1);
}
// MENU_COMMAND handlers take no argument, so the argument becomes part of the type:
// LockedWith<SEC_ShowManagementSection, 1> is a plain void() function that passes 1, used for id
// 80112.
template <void (*F)(int), int A>
void LockedWith()
{
    TEDIT_SetMenuEnabled(0);
    F(A);
    TEDIT_SetMenuEnabled(1);
}

// Commands whose own subsystem lives elsewhere: the restore and save commands are called once
// they exist; until then these entries are empty.
void Empty() {}

// Runs without the menu lock. The pending window is deleted only when EVAL_ShowLegend returns
// non-zero.
void ShowLegend()
{
    if (EVAL_ShowLegend(DATA_Registered))
        EVAL_DeletePendingWindow();
}
// Reads DATA_Registered when the command runs, not when the table is built, so it follows the
// pointer as start-up and exit change it.
void Open3D() { GL3D_OpenView(DATA_Registered); }
}  // namespace

// Defined in app_startup.cpp and not declared in app_shell.h, so these signatures must be kept in
// step by hand.
extern void APP_SaveCommand();
extern void APP_RestoreCommand();
extern void APP_ClearAllCommand();

// 39 rows and the closing code 0 row fill the array exactly. A new row needs a larger size here,
// in app_shell.h and in the allocation and copy in APP_Run.
const MENU_ITEM APP_MainMenuItems[40] = {
    HEAD(" [ 点  群 ]"),
    CMD(41000, " 登   録"),
    CMD(41010, " 削   除"),
    CMD(41020, " 表示条件"),
    CMD(41030, " 点の情報"),
    CMD(41040, " ﾚｲﾔ 情報"),
    SEP,
    HEAD(" [面データ]"),
    CMD(56032, " 登   録"),
    CMD(56033, " 削   除"),
    CMD(56034, " 表示条件"),
    SEP,
    HEAD(" [管理断面]"),
    CMD(66100, " 登   録"),
    CMD(66110, " 削   除"),
    CMD(48600, " SPW計算"),
    CMD(66120, " 表示条件"),
    SEP,
    HEAD(" [ 立会点 ]"),
    CMD(56200, " 登   録"),
    CMD(56210, " 削   除"),
    CMD(56230, " 属性情報"),
    CMD(56240, " 表示条件"),
    SEP,
    HEAD(" [断面表示]"),
    CMD(80100, " 方向反転"),
    CMD(80110, " 管理断面"),
    CMD(80120, " 任意断面"),
    CMD(80130, " 立会断面"),
    SEP,
    CMD(56100, " 三次元描画"),
    SEP,
    CMD(45000, " 計    測"),
    CMD(59900, " 測地系変更 "),
    CMD(59910, " ﾃﾞｰﾀの保存 "),
    CMD(59920, " ﾃﾞｰﾀの復元 "),
    CMD(59990, " 完全初期化 "),
    CMD(56080, " 較差確認"),
    CMD(30000, " 終    了 "),
    {0, "", kDefault, kDefault, nullptr},
};

namespace {
// Each sub-menu list must end with a code 0 row, since it carries no length.
const MENU_ITEM kMeasure[] = {CMD(45010, " 距 離"), CMD(45020, " 面 積"), {0, "", kDefault, kDefault, nullptr}};
const MENU_ITEM kSurface[] = {CMD(56032, " 登   録 "), CMD(56033, " 削   除 "), CMD(56037, " ﾚｲﾔ移動 "),
                              {0, "", kDefault, kDefault, nullptr}};
const MENU_ITEM kCompare[] = {CMD(56081, "規格値設定と評価実行"), CMD(56082, " 判例表示"),
                              {0, "", kDefault, kDefault, nullptr}};
const MENU_ITEM kManagement[] = {CMD(80111, "断面線ピック"), CMD(80112, "測点表から選択"),
                                 {0, "", kDefault, kDefault, nullptr}};
const MENU_ITEM kArbitrary[] = {CMD(80121, "ﾋﾟｯｸ点の測点"), CMD(80122, "累加距離指定"), CMD(80123, "任意２点ﾋﾟｯｸ"),
                                {0, "", kDefault, kDefault, nullptr}};
}  // namespace

// The keys are main menu codes. 45000, 56080, 80110 and 80120 have no handler of their own in
// APP_MenuCommandTable; the rows of their sub-menus, such as 45010, do.
const MENU_SUBMENU APP_SubmenuTable[] = {
    {45000, kMeasure}, {56030, kSurface}, {56080, kCompare}, {80110, kManagement}, {80120, kArbitrary}, {-1, nullptr},
};
const MENU_SUBMENU APP_Submenu2Table[] = {{-1, nullptr}};

// Order matters only between equal ids, where the earlier entry with a handler wins. 40 entries
// and the end mark fill the array, so an addition needs the size raised here and in app_shell.h.
const MENU_COMMAND APP_MenuCommandTable[41] = {
    {30000, APP_ConfirmExit},
    {41000, Locked<IMP_ImportPointFiles>},
    {41010, Locked<IMP_DeletePointLayers>},
    {41020, Locked<DISP_PointCloudConditions>},
    {41030, Locked<MEAS_PointInfo>},
    {41040, Locked<DISP_PointCloudLayerInfo>},
    {56032, Locked<EVAL_RegisterSurfaceModel>},
    {56033, Locked<EVAL_DeleteSurfaceModel>},
    {56034, Locked<DISP_SurfaceConditions>},
    {66100, Locked<ALIGN_RegisterControlData>},
    {66110, Locked<ALIGN_DeleteControlData>},
    {66120, Locked<DISP_SectionConditions>},
    {56200, Locked<ALIGN_RegisterWitnessPoints>},
    {56210, Locked<ALIGN_DeleteWitnessPointGroups>},
    {56230, Locked<SEC_WitnessPointInfo>},
    {56240, Locked<DISP_WitnessPointConditions>},
    {43000, Locked<DISP_DisplayParameters>},
    {45010, Locked<MEAS_Distance>},
    {45020, Locked<MEAS_Area>},
    {48600, Locked<SEC_ComputeStationOffset>},
    {49110, Empty},
    {56081, Locked<EVAL_RunEvaluation>},
    {56082, ShowLegend},
    {59900, Locked<CRS_ChangeDatumCommand>},
    {59910, Locked<APP_SaveCommand>},
    {59920, Locked<APP_RestoreCommand>},
    {59990, Locked<APP_ClearAllCommand>},
    {56100, Open3D},
    {56032, Locked<EVAL_RegisterSurfaceModel>},
    {56033, Locked<EVAL_DeleteSurfaceModel>},
    {56200, Locked<ALIGN_RegisterWitnessPoints>},
    {56210, Locked<ALIGN_RegisterWitnessPoints>},  // never reached: entry 14 matches first
    {80105, Locked<SEC_MonitorParameters>},
    {80100, Locked<SEC_ReverseDirection>},
    {80111, LockedWith<SEC_ShowManagementSection, 0>},
    {80112, LockedWith<SEC_ShowManagementSection, 1>},
    {80121, LockedWith<SEC_ShowArbitrarySection, 0>},
    {80122, LockedWith<SEC_ShowArbitrarySection, 1>},
    {80123, LockedWith<SEC_ShowArbitrarySection, 2>},
    {80130, Locked<SEC_ShowWitnessSection>},
    {-1, nullptr},
};

void (*APP_FindCommand(int id))()
{
    for (const MENU_COMMAND* c = APP_MenuCommandTable; c->id != -1; ++c)
        if (c->id == id && c->handler)
            return c->handler;
    // Reached for ids such as 45000 that only open a sub-menu, so the result must be tested before
    // it is called.
    return nullptr;
}

const MENU_ITEM* APP_FindSubmenu(const MENU_SUBMENU* table, int id)
{
    // The first matching id decides, even if its list is empty: 45000 gives kMeasure, whose first
    // row is 45010, while a list starting with the code 0 row gives null.
    for (const MENU_SUBMENU* s = table; s->id != -1; ++s)
        if (s->id == id)
            return (s->items && s->items[0].code != 0) ? s->items : nullptr;
    return nullptr;
}
