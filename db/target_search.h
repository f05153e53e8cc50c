// The target-feature search dialog "目標地物検索": finds named target features by kind and by a
// part of their name in the target database, lists them, and centres the main plan view on the
// chosen one with its figure drawn highlighted.
//
// The search text reaches SQL only as a bound parameter of a LIKE pattern whose wildcards are
// escaped, so quotes, brackets, "%" and "_" in it are searched for as they are.
#pragma once
#include <cstdint>
#include "db/db_class.h"
#include "ui/dlg_base.h"

// Control ids of the dialog.
enum {
    TARGET_ID_SEARCH = 1003,
    TARGET_ID_CENTRE = 1004,
    TARGET_ID_KINDS = 1006,
    TARGET_ID_TEXT = 1007,
    TARGET_ID_RESULTS = 1008,
};

// Where the figures are: the feature texts and the building polygons (layer ids of the layer
// table) and the view of the main plan view.
extern uint32_t TARGET_FeatureLayer;
extern uint32_t TARGET_BuildingLayer;
extern short TARGET_PlanView;

// The WHERE condition of a search ("" when nothing is searched): kind -1 none, 1 buildings;
// a non-empty text becomes a LIKE on Name with the pattern put into params.
CString TARGET_SearchCondition(int kind, const CString& text, DB_DIALECT dialect, CStringArray& params);
// The statement of a search with that condition.
CString TARGET_SearchSql(const CString& condition, DB_DIALECT dialect);
// The highlight colour of a colour number or explicit colour.
int TARGET_HighlightColour(int colour);

class TARGET_SEARCH_DIALOG_CLASS : public DLG_BASE_CLASS {
public:
    TARGET_SEARCH_DIALOG_CLASS();
    ~TARGET_SEARCH_DIALOG_CLASS() override;
    int OnInitControls() override;
    void OnButtonClicked(int id) override;
    void OnListDblClk(int id) override;
    void OnCancel() override;

    void Search();
    void Centre();
    // The centred rectangle of the last successful centre (xmin, ymin, xmax, ymax).
    double lastRect[4] = {0, 0, 0, 0};

    DB_RECORDSET_CLASS* kinds = nullptr;
    DB_RECORDSET_CLASS* results = nullptr;

private:
    void CloseSets();
};

// The entry the program offers for the dialog (no menu row leads to it): builds the dialog from
// its template and creates it modelessly; returns its window, or null when the target database
// is not connected (after a message).
HWND TARGET_OpenSearchDialog(HWND owner, TARGET_SEARCH_DIALOG_CLASS** dialog = nullptr);
