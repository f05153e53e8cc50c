// Control-data reader (TSFormControlData) and the management-section group records.
#include "data/neighbour_calls.h"
#include "data/ctrl_data.h"
#include "data/cd_group.h"

#include <float.h>
#include <limits.h>

namespace {

template <class T>
T& AppendNew(CArray<T, const T&>& a)
{
    INT_PTR n = a.GetSize();
    a.SetSize(n + 1);
    return a[n];
}

// Sets the field to the value of the first listed text that equals the attribute; leaves it as
// it is when none does.
void SetEnum(unsigned char* field, const CString& text, const char* const* names, int count)
{
    for (int i = 0; i < count; ++i)
        if (names[i] && text == names[i]) {
            *field = (unsigned char)i;
            return;
        }
}

#define ENUM(field, text, table) SetEnum(&(field), (text), (table), (int)(sizeof(table) / sizeof((table)[0])))

const char* const kStationTypes[] = {"NO", "SP", "STA", "距離標"};
const char* const kLocations[] = {"Center", "Left", "Right"};
const char* const kComponentTypes[] = {"Roadbed", "Slope", "Berm", "Other"};
const char* const kDataTypes[] = {"WithHeight", "Percent", "Rate"};
const char* const kExistence[] = {"true", "false", ""};
const char* const kControlItems[] = {"SlopeLength", "Width", "Height", "Length", "Thickness", "Depth", "XSectArea", "tArea"};
const char* const kTargetPntTypes[] = {"Shoulder Toe", NULL, "Inner Outer", "Left Right", "TargPnt", "Upper Lower", "Lower Upper", ""};
const char* const kClassifications[] = {"FormControl", "QualityInspection", "bySupervisor", "byInspector", "ExtraFormControl", "Any"};
const char* const kSetupTypes[] = {"既知点設置", "後方公会法", "ローカライズあり", "ローカライズなし"};
const char* const kRefTypes[] = {"2D", "BM", "3D"};

short ShortAttr(TB_XML_CLASS* x, const char* name)
{
    int v = XMLV_Int(x, name, -1);
    return (v < -32768 || v > 32767) ? -1 : (short)v;
}

// The text of the element whose start tag was just read, split at blanks; 0 pieces when the next
// node is not the element's text.
int ReadTextPieces(TB_XML_CLASS* x, CStringArray* pieces)
{
    pieces->RemoveAll();
    if (XML_IsEmptyTag(x))
        return 0;
    if (XML_NextNode(x) != XML_NODE_ELEMENT)
        return 0;
    return XML_SplitBlanks(x->text, pieces);
}

void ReadPointText(TB_XML_CLASS* x, double* X, double* Y, double* Z)
{
    CStringArray p;
    if (ReadTextPieces(x, &p) != 3)
        return;
    *X = XMLV_PieceReal(x, x->elementName, p[0], 6);
    *Y = XMLV_PieceReal(x, x->elementName, p[1], 6);
    *Z = XMLV_PieceReal(x, x->elementName, p[2], 4);
}

void ReadComposedPnt(TB_XML_CLASS* x, CTRL_BUILD_FORM* form)
{
    CTRL_COMPOSED_PNT& c = AppendNew(form->composedPnts);
    c.code = XMLV_Text(x, "code");
    ENUM(c.location, XMLV_Text(x, "location"), kLocations);
    ENUM(c.componentType, XMLV_Text(x, "componentType"), kComponentTypes);
    c.seriesPnt = XMLV_Text(x, "seriesPnt").IsEmpty() ? 1 : 0;
    ENUM(c.dataType, XMLV_Text(x, "dataType"), kDataTypes);
    ENUM(c.existence, XMLV_Text(x, "existence"), kExistence);
    c.step = c.change = DBL_MAX;
    CStringArray p;
    if (ReadTextPieces(x, &p) == 2) {
        c.step = XMLV_PieceReal(x, x->elementName, p[0], 4);
        c.change = XMLV_PieceReal(x, x->elementName, p[1], 4);
    }
}

void ReadXSection(TB_XML_CLASS* x, CTRL_XSECTION_GROUP* group, bool emptyTag)
{
    CTRL_XSECTION& s = AppendNew(group->xSections);
    s.name = XMLV_Text(x, "name");
    s.cumulativeDist = XMLV_Real(x, "cumulativeDist", 4);
    s.xSectChg = XMLV_Text(x, "xSectChg").IsEmpty() ? 0 : 1;
    s.controlSect = XMLV_Text(x, "controlSect").IsEmpty() ? 0 : 1;
    s.directionAngle = XMLV_Text(x, "directionAngle");
    s.targetPntID = XMLV_Text(x, "targetPntID");
    // Build forms: one entry per "tsf:BuildForm", with its composed points.
    XML_ForChildren(x, "tsf:XSection", emptyTag, [&](const CString& e) {
        if (e != "tsf:BuildForm")
            return;
        CTRL_BUILD_FORM& f = AppendNew(s.buildForms);
        f.name = XMLV_Text(x, "name");
        f.xSectType = XMLV_Text(x, "xSectType");
        XML_ForChildren(x, "tsf:BuildForm", XML_IsEmptyTag(x), [&](const CString& c) {
            if (c == "tsf:ComposedPnt")
                ReadComposedPnt(x, &f);
        });
    });
}

void ReadFormCtrlTarget(TB_XML_CLASS* x, CTRL_XSECTION_GROUP* group, bool emptyTag)
{
    CTRL_FORM_CTRL_TARGET& t = AppendNew(group->formCtrlTargets);
    ENUM(t.controlItem, XMLV_Text(x, "controlItem"), kControlItems);
    t.targetScope = XMLV_Text(x, "targetScope");
    t.targetRegio = XMLV_Text(x, "targetRegio");
    ENUM(t.targetPntType, XMLV_Text(x, "targetPntType"), kTargetPntTypes);
    XML_ForChildren(x, "tsf:FormCtrlTarget", emptyTag, [&](const CString& e) {
        if (e != "tsf:FormCtrlTargetPnt")
            return;
        CTRL_TARGET_PNT& p = AppendNew(t.targetPnts);
        p.cumulativeDist = XMLV_Real(x, "cumulativeDist", 4);
        p.buildFormName = XMLV_Text(x, "buildFormName");
        p.code = XMLV_Text(x, "code");
        p.xSectChg = XMLV_Text(x, "xSectChg") == "true" ? 1 : 0;
    });
}

void ReadXSections(TB_XML_CLASS* x, SECTION_GROUP_RECORD* g, bool emptyTag)
{
    CTRL_XSECTION_GROUP& group = AppendNew(g->xSectionGroups);
    group.refAlign = XMLV_Text(x, "refAlign");
    group.refVertical = XMLV_Text(x, "refVertical");
    group.alignment = XMLV_Text(x, "alignment").IsEmpty() ? 1 : 0;
    group.projectPhase = XMLV_Text(x, "projectPhase");
    XML_ForChildren(x, "tsf:XSections", emptyTag, [&](const CString& e) {
        bool empty = XML_IsEmptyTag(x);
        if (e == "tsf:XSection")
            ReadXSection(x, &group, empty);
        else if (e == "tsf:FormCtrlTarget")
            ReadFormCtrlTarget(x, &group, empty);
    });
}

void ReadMeasurePnt(TB_XML_CLASS* x, CTRL_MEASURE_GROUP* group)
{
    CTRL_MEASURE_PNT& m = AppendNew(group->measurePnts);
    m.pntName = XMLV_Text(x, "pntName");
    m.controlSect = XMLV_Real(x, "controlSect", 4);
    m.xSectChg = XMLV_Text(x, "xSectChg") == "true" ? 1 : 0;
    m.targetPnt = XMLV_Text(x, "targetPnt");
    m.cumulativeDist = XMLV_Real(x, "cumulativeDist", 4);
    m.buildFormName = XMLV_Text(x, "buildFormName");
    m.cLOffset = XMLV_Real(x, "cLOffset", 4);
    m.timeStamp = XMLV_Text(x, "timeStamp");
    m.prism = XMLV_Text(x, "prismMethod") == "Prism" ? 0 : 1;
    m.surveySets = XMLV_Text(x, "surveySets");
    m.satNum = ShortAttr(x, "satNum");
    m.rms = XMLV_Real(x, "rms", 4);
    m.epocNum = ShortAttr(x, "epocNum");
    m.desc = XMLV_Text(x, "desc");
    m.X = m.Y = m.Z = DBL_MAX;
    ReadPointText(x, &m.X, &m.Y, &m.Z);
}

void ReadMeasurePnts(TB_XML_CLASS* x, SECTION_GROUP_RECORD* g, bool emptyTag)
{
    CTRL_MEASURE_GROUP& group = AppendNew(g->measureGroups);
    ENUM(group.classification, XMLV_Text(x, "classification"), kClassifications);
    group.operator_name = XMLV_Text(x, "operator_name");
    group.refAlign = XMLV_Text(x, "refAlign");
    group.desc = XMLV_Text(x, "desc");
    XML_ForChildren(x, "tsf:MeasurePnts", emptyTag, [&](const CString& e) {
        if (e == "tsf:MeasurePnt")
            ReadMeasurePnt(x, &group);
    });
}

void ReadSurveySets(TB_XML_CLASS* x, SECTION_GROUP_RECORD* g, bool emptyTag)
{
    CTRL_SURVEY_SET& s = AppendNew(g->surveySets);
    s.name = XMLV_Text(x, "name");
    s.equipmentType = XMLV_Text(x, "equipmentType");
    ENUM(s.setupType, XMLV_Text(x, "setupType"), kSetupTypes);
    s.timeStamp = XMLV_Text(x, "timeStamp");
    s.desc = XMLV_Text(x, "desc");
    s.position.setHeight = s.position.X = s.position.Y = s.position.Z = DBL_MAX;
    XML_ForChildren(x, "tsf:SurveySets", emptyTag, [&](const CString& e) {
        if (e == "tsf:SurveyPosition") {
            s.position.pntName = XMLV_Text(x, "pntName");
            s.position.setHeight = XMLV_Real(x, "setHeight", 4);
            ReadPointText(x, &s.position.X, &s.position.Y, &s.position.Z);
        } else if (e == "tsf:SurveyRefPnt") {
            CTRL_REF_PNT& p = AppendNew(s.refPnts);
            ENUM(p.refType, XMLV_Text(x, "refType"), kRefTypes);
            p.pntName = XMLV_Text(x, "pntName");
            p.targetHeight = XMLV_Real(x, "targetHeight", 4);
        }
    });
}

void ReadControlPoints(TB_XML_CLASS* x, SECTION_GROUP_RECORD* g, bool emptyTag)
{
    g->controlPoints.refCRS = XMLV_Text(x, "refCRS");
    XML_ForChildren(x, "tsf:ControlPoints", emptyTag, [&](const CString& e) {
        if (e != "tsf:ControlPoint")
            return;
        CTRL_CONTROL_POINT& p = AppendNew(g->controlPoints.points);
        p.name = XMLV_Text(x, "name");
        p.x = XMLV_Real(x, "x", 6);
        p.y = XMLV_Real(x, "y", 6);
        p.E = XMLV_Real(x, "E", 4);
        p.cls = XMLV_Text(x, "class");
        p.note = XMLV_Text(x, "note");
    });
}

}  // namespace

void CTRL_InitTextTriple(CTRL_TEXT_TRIPLE* t)
{
    t->createDate.Empty();
    t->changeDate.Empty();
    t->note.Empty();
}

void CTRL_FreeTextTriple(CTRL_TEXT_TRIPLE* t) { CTRL_InitTextTriple(t); }

void CTRL_FreeControlPointSet(CTRL_CONTROL_POINT_SET* s)
{
    s->refCRS.Empty();
    s->points.RemoveAll();
    s->points2.RemoveAll();
}

void CTRL_InitControlData(SECTION_GROUP_RECORD* g)
{
    g->fileInfo.RemoveAll();
    g->structureType.Empty();
    g->jobName.Empty();
    g->company.Empty();
    g->stationType = 0;
    CTRL_FreeControlPointSet(&g->controlPoints);
    g->xSectionGroups.RemoveAll();
    g->measureGroups.RemoveAll();
    g->surveySets.RemoveAll();
    g->quads.RemoveAll();
}

void CTRL_InitGroup(SECTION_GROUP_RECORD* g)
{
    g->reader = NULL;
    g->construction = NULL;
    g->roadGmReaders.RemoveAll();
    g->currentRoadGm = NULL;
    CTRL_InitControlData(g);
}

void CTRL_FreeControlData(SECTION_GROUP_RECORD* g)
{
    g->quads.RemoveAll();
    g->surveySets.RemoveAll();
    g->measureGroups.RemoveAll();
    g->xSectionGroups.RemoveAll();
    CTRL_FreeControlPointSet(&g->controlPoints);
    g->structureType.Empty();
    g->jobName.Empty();
    g->company.Empty();
    g->fileInfo.RemoveAll();
}

void CTRL_FreeGroup(SECTION_GROUP_RECORD* g)
{
    CD_FreeGroup(g);
    // Every reader of the group is owned by it, not only the last one.
    for (INT_PTR i = 0; i < g->roadGmReaders.GetSize(); ++i)
        ROADGM_FreeReader(g->roadGmReaders[i]);
    g->roadGmReaders.RemoveAll();
    g->currentRoadGm = NULL;
    g->reader = NULL;
    CTRL_FreeControlData(g);
}

void CTRL_DestroyGroup(SECTION_GROUP_RECORD* g)
{
    if (!g)
        return;
    CTRL_FreeGroup(g);
    delete g;
}

void CTRL_DeleteSectionGroup(SECTION_GROUP_RECORD* g) { CTRL_DestroyGroup(g); }

ROADGM_READER* CTRL_AddRoadGmReader(SECTION_GROUP_RECORD* g)
{
    ROADGM_READER* r = ROADGM_InitReader("rgm", g->reader);
    g->roadGmReaders.Add(r);
    g->currentRoadGm = r;
    return r;
}

void CTRL_ReadControlData(SECTION_GROUP_RECORD* g)
{
    TB_XML_CLASS* x = g->reader;
    XML_ForChildren(x, "tsf:TSFormControlData", false, [&](const CString& e) {
        bool empty = XML_IsEmptyTag(x);
        if (e == "tsf:FileInfo") {
            CTRL_TEXT_TRIPLE& t = AppendNew(g->fileInfo);
            t.createDate = XMLV_Text(x, "createDate");
            t.changeDate = XMLV_Text(x, "changeDate");
            t.note = XMLV_Text(x, "note");
        } else if (e == "tsf:StructureType") {
            g->structureType = XMLV_Text(x, "type");
            g->jobName = XMLV_Text(x, "jobName");
            g->company = XMLV_Text(x, "company");
            ENUM(g->stationType, XMLV_Text(x, "stationType"), kStationTypes);
        } else if (e == "rgm:CRSs") {
            ROADGM_ReadCrss(CTRL_AddRoadGmReader(g));
        } else if (e == "tsf:ControlPoints") {
            ReadControlPoints(x, g, empty);
        } else if (e == "rgm:RoadGm") {
            // Road data before any coordinate system gets a reader of its own.
            ROADGM_READER* r = g->currentRoadGm ? g->currentRoadGm : CTRL_AddRoadGmReader(g);
            ROADGM_ReadRoadGm(r);
        } else if (e == "tsf:XSections") {
            ReadXSections(x, g, empty);
        } else if (e == "tsf:MeasurePnts") {
            ReadMeasurePnts(x, g, empty);
        } else if (e == "tsf:SurveySets") {
            ReadSurveySets(x, g, empty);
        }
    });
}
