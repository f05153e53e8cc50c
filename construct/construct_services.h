// What the shell calls of the construction-data tools: the menu commands and the plan extent of
// the registered data.
#pragma once

class REGISTERED_DATA_CLASS;

void DISP_PointCloudConditions();
void DISP_SurfaceConditions();
void DISP_SectionConditions();
void DISP_WitnessPointConditions();
void DISP_PointCloudLayerInfo();
void DISP_DisplayParameters();
void MEAS_PointInfo();
void MEAS_Distance();
void MEAS_Area();
void EVAL_RegisterSurfaceModel();
void EVAL_DeleteSurfaceModel();
void EVAL_RunEvaluation();
// Non-zero when the caller is to delete the evaluation's pending window object.
short EVAL_ShowLegend(REGISTERED_DATA_CLASS* data);
void EVAL_DeletePendingWindow();
void ALIGN_RegisterControlData();
void ALIGN_DeleteControlData();
void ALIGN_RegisterWitnessPoints();
void ALIGN_DeleteWitnessPointGroups();
void SEC_ComputeStationOffset();
void SEC_WitnessPointInfo();
void SEC_ReverseDirection();
void SEC_ShowWitnessSection();
void SEC_MonitorParameters();
void SEC_ShowManagementSection(int mode);
void SEC_ShowArbitrarySection(int mode);
void CRS_ChangeDatumCommand();
