// The settings dialog of the 3D view and its list texts.
#pragma once
#include <string>
#include "view3d/gl_view.h"

// Modal dialog over the view's settings; 1 after " 更 新 " (the settings are stored), 0 after
// " ｷｬﾝｾﾙ ". The camera's view angle is shown in whole degrees.
int GL3D_SettingsDialog(GL_VIEW_CLASS* view);
// A budget as its list text: the value / 10000, or "詳細" for no limit.
std::string GL3D_BudgetText(int budget);
// A list text as a budget: "詳細" no limit, a positive count times 10000 (no limit beyond what
// 32 bits hold); 0 for text that is not a positive number.
int GL3D_ReadBudget(const char* text, int* budget);
