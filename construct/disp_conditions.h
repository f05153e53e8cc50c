// Display conditions of the registered data: the layer tables of point clouds, surfaces and
// management sections, the general display parameters, and the table of point-cloud layers.
#pragma once
#include <windows.h>
#include <vector>
#include "mfc/afx.h"
#include "ui/dlg_layout.h"

class REGISTERED_DATA_CLASS;

// Colours of the data object are 0x40BBGGRR; the swatches hold plain COLORREFs.
inline COLORREF DISP_SwatchOf(unsigned int colour) { return (COLORREF)(colour & 0x00FFFFFF); }
inline unsigned int DISP_ColourOf(COLORREF swatch) { return 0x40000000u | (unsigned int)(swatch & 0x00FFFFFF); }

// The tables show at most this many rows; more layers scroll inside the table.
const int DISP_TABLE_ROWS = 25;
// Height of a table row in dialog units.
const int DISP_ROW_UNITS = 13;

// Captions of the dialogs.
#define DISP_POINT_TITLE "点群の表示条件設定"
#define DISP_SURFACE_TITLE "登録面の表示条件設定"
#define DISP_SECTION_TITLE "TSFormedData 管理断面の表示条件設定"
#define DISP_PARAMS_TITLE "表示ﾊﾟﾗﾒｰﾀ設定"
#define DISP_LAYER_INFO_TITLE "点群レイヤ情報表示"

// One cell of a table row, for the rows a table dialog describes.
struct DISP_CELL {
    enum Kind { TEXT_EDIT, CHECK, COMBO, SWATCH, STATIC_TEXT } kind;
    void* variable;       // CString, BYTE, BYTE, COLORREF; STATIC_TEXT: none
    int width;
    const DLG_STRINGS* list;  // COMBO
    CString text;             // STATIC_TEXT
    DWORD style;              // STATIC_TEXT alignment
};

// The scrolling table of a layer dialog: one row of cells per layer, at most DISP_TABLE_ROWS
// rows high.
class DISP_TABLE_CLASS : public DLG_LAYOUT_CLASS {
public:
    std::vector<std::vector<DISP_CELL>> rows;
    std::vector<std::vector<UINT>> ids;  // control id of each cell, after the layout
    int DescribeRows() override;
};

// The common part of the three layer dialogs: a top block the derived dialog describes, the table
// and the buttons "更　新" and "ｷｬﾝｾﾙ". 更新 validates every control and ends with 1; ｷｬﾝｾﾙ ends
// with 0. Nothing is written to the data object by the dialog itself: the command copies the
// working values back after 1.
class DISP_LAYER_DIALOG : public DLG_LAYOUT_CLASS {
public:
    DISP_TABLE_CLASS table;
    UINT okId = 0, cancelId = 0;
    int DescribeRows() override;
    void OnButtonClicked(int id) override;
    void OnCancel() override;

protected:
    virtual void DescribeTop() = 0;
    virtual void DescribeHeaders() = 0;
    BYTE dummy = 0;
};

// The working copies of the point-cloud dialog.
struct DISP_POINT_ROW {
    CString name;
    BYTE shown;
    BYTE colourKind;
    COLORREF colour;
};
class DISP_POINT_DIALOG : public DISP_LAYER_DIALOG {
public:
    explicit DISP_POINT_DIALOG(REGISTERED_DATA_CLASS* d);
    // Copies the working values into the data object; true when anything changed.
    bool Apply(REGISTERED_DATA_CLASS* d) const;
    BYTE mode, shown, colourKind;
    COLORREF colour;
    std::vector<DISP_POINT_ROW> layers;
    UINT modeId = 0, shownId = 0, kindId = 0, colourId = 0;

protected:
    void DescribeTop() override;
    void DescribeHeaders() override;
};

struct DISP_SURFACE_ROW {
    int entry;  // index of the surface entry
    CString name;
    BYTE shown, tinLines, outline;
    COLORREF colour, tinLineColour, outlineColour;
};
class DISP_SURFACE_DIALOG : public DISP_LAYER_DIALOG {
public:
    explicit DISP_SURFACE_DIALOG(REGISTERED_DATA_CLASS* d);
    bool Apply(REGISTERED_DATA_CLASS* d) const;
    BYTE mode, shown, tinLines, outline;
    COLORREF colour, tinLineColour, outlineColour;
    std::vector<DISP_SURFACE_ROW> layers;
    UINT modeId = 0, shownId = 0, tinLinesId = 0, outlineId = 0;

protected:
    void DescribeTop() override;
    void DescribeHeaders() override;
};

struct DISP_SECTION_ROW {
    CString name;
    BYTE shown;
};
class DISP_SECTION_DIALOG : public DISP_LAYER_DIALOG {
public:
    explicit DISP_SECTION_DIALOG(REGISTERED_DATA_CLASS* d);
    bool Apply(REGISTERED_DATA_CLASS* d) const;
    BYTE mode, information, centreLine, sectionLines;
    COLORREF planColours[4];  // IP polygon, straight, circular curve, clothoid
    COLORREF sectionLineColour;
    std::vector<DISP_SECTION_ROW> layers;
    UINT modeId = 0, informationId = 0, centreLineId = 0, sectionLinesId = 0;

protected:
    void DescribeTop() override;
    void DescribeHeaders() override;
};

// The surfaces that a table lists: those with triangles, in entry order.
std::vector<int> DISP_RegisteredSurfaces(REGISTERED_DATA_CLASS* d);

// ---- the general display parameters ----
class DISP_PARAMS_DIALOG : public DLG_LAYOUT_CLASS {
public:
    explicit DISP_PARAMS_DIALOG(REGISTERED_DATA_CLASS* d);
    int DescribeRows() override;
    void OnButtonClicked(int id) override;
    void OnCancel() override;
    int OnControlsBound(int rowCount) override;
    // The edited records; the command compares them with the data object's.
    BYTE background;  // 0 white, 1 black
    BYTE pointKind, pointSymbol, invalidDisplay, invalidSymbol;
    float pointSize, invalidSize;
    COLORREF pointColour, invalidColour;
    float widths[8];
    COLORREF colours[10];
    BYTE tinLineFlag, outlineFlag;
    float tinLineWidth, outlineWidth;
    COLORREF tinLineColour, outlineColour;
    UINT whiteId = 0, blackId = 0, pointSizeId = 0, invalidSizeId = 0, okId = 0, cancelId = 0;
    UINT widthIds[8] = {};
    UINT tinLineWidthId = 0, outlineWidthId = 0, tinLineFlagId = 0, outlineFlagId = 0;

private:
    BYTE dummy = 0;
};
// Copies the dialog's values into the data object: 1 when anything changed (and the display of
// invalidated points in *invalidChanged), 0 when every value is as it was.
int DISP_ApplyParameters(const DISP_PARAMS_DIALOG& dlg, REGISTERED_DATA_CLASS* d, bool* invalidChanged);

// ---- the table of point-cloud layers ----
struct POINT_LAYER_INFO_ROW {
    CString name;
    long count;
    BYTE rgbIndex;        // 0 "付き", 1 "無し"
    BYTE intensityIndex;
};
std::vector<POINT_LAYER_INFO_ROW> DISP_BuildLayerInfoRows(REGISTERED_DATA_CLASS* d);
// "全登録点数 ： %s 点" with the total of the rows, thousands separated.
CString DISP_TotalPointsText(const std::vector<POINT_LAYER_INFO_ROW>& rows);
