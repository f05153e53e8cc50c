// RoadGM alignment reader.
#include "data/roadgm_reader.h"

#include <float.h>
#include <limits.h>

#include "sys/sys_text.h"
#include "survey3d/geo_2d.h"

namespace {

// Reads a RoadGM road alignment document into the ROADGM_DATA owned by a ROADGM_READER.
// ROADGM_InitReader comes first, then ROADGM_ReadDocument walks the root's children and hands each
// known section to its own function, which loops over its children in the same way through
// ForChildren. All of them share one forward-moving XML reader, so an element's attributes must be
// taken before the next node is read. Numbers that are not given are stored as DBL_MAX, INT_MAX or
// -1, which keeps them apart from a real 0.
template <class T>
T& AppendNew(CArray<T, const T&>& a)
{
    INT_PTR n = a.GetSize();
    a.SetSize(n + 1);
    return a[n];
}

// Children of the element whose start tag was just read, by the reader's qualified end tag.
template <class F>
void ForChildren(ROADGM_READER* r, const char* name, bool emptyTag, F handler)
{
    // The end tag is compared with its prefix: with prefix "rg" and name "PVI" the loop ends at
    // "rg:PVI".
    CString end = ROADGM_QualifiedName(r, name);
    XML_ForChildren(r->reader, end, emptyTag, handler);
}

bool IsEmptyTag(const TB_XML_CLASS* x) { return XML_IsEmptyTag(x); }

// The element's text in the ANSI code page (converted when the file is UTF-8 or ISO-8859-1).
CString TextOf(TB_XML_CLASS* x, const CString& raw) { return XML_ToAnsi(x, raw); }

// The text of the element whose start tag was just read: the next node when it is the element's
// text, else empty.
CString ReadElementValue(TB_XML_CLASS* x)
{
    // An empty tag has no content, so reading on would consume a node that belongs to what follows
    // it.
    if (IsEmptyTag(x))
        return CString();
    if (XML_NextNode(x) == XML_NODE_ELEMENT)
        return TextOf(x, x->text);
    return CString();
}

// Compares element names with the reader's prefix put in front, so the handlers can use bare
// names. The match is exact, including upper and lower case.
class Names {
public:
    explicit Names(const ROADGM_READER* r) : r_(r) {}
    bool Is(const CString& element, const char* name) const { return element == ROADGM_QualifiedName(r_, name); }

private:
    const ROADGM_READER* r_;
};

void ReadProjectInfo(ROADGM_READER* r, bool emptyTag)
{
    TB_XML_CLASS* x = r->reader;
    ROADGM_PROJECT_INFO& p = r->data->project;
    Names n(r);
    ForChildren(r, "ProjectInfo", emptyTag, [&](const CString& e) {
        if (n.Is(e, "ProjectName")) p.ProjectName = ReadElementValue(x);
        else if (n.Is(e, "CreateDate")) p.CreateDate = ReadElementValue(x);
        else if (n.Is(e, "ProjectPhase")) p.ProjectPhase = ReadElementValue(x);
        else if (n.Is(e, "Note")) p.Note = ReadElementValue(x);
        else if (n.Is(e, "Company")) p.Company = ReadElementValue(x);
        else if (n.Is(e, "Person")) p.Person = ReadElementValue(x);
    });
}

void ReadElementPnts(ROADGM_READER* r, ROADGM_HORIZONTAL* h, bool emptyTag)
{
    TB_XML_CLASS* x = r->reader;
    Names n(r);
    ForChildren(r, "ElementPnts", emptyTag, [&](const CString& e) {
        if (!n.Is(e, "ElementPnt"))
            return;
        ROADGM_ELEMENT_PNT& p = AppendNew(h->elementPnts);
        ROADGM_InitElementPnt(&p);
        p.Name = XMLV_Text(x, "Name");
        p.x = XMLV_Real(x, "x", 6);
        p.y = XMLV_Real(x, "y", 6);
        p.E = XMLV_Real(x, "E", 4);
        p.Note = XMLV_Text(x, "Note");
    });
}

// Sets the values a geometry has when its attributes do not apply: a Line, for instance, keeps
// DBL_MAX in the radii. Direction 1 is also what ROADGM_IsNotClockwise gives for a missing
// attribute.
void InitParam(ROADGM_GM_PARAM* p)
{
    p->Name.Empty();
    p->direction = 1;
    p->Radius = p->StartRadius = p->EndRadius = p->A = p->Length = DBL_MAX;
}

// Appends one entry for each GmElement, even when no known geometry is found inside; such an entry
// keeps the kind ROADGM_UNKNOWN. The element's own attributes are read first because XML_NextNode
// then moves on to the Line, Curve or Clothoid.
void ReadGmElement(ROADGM_READER* r, ROADGM_HORIZONTAL* h, bool emptyTag)
{
    TB_XML_CLASS* x = r->reader;
    Names n(r);
    ROADGM_GM_ELEMENT& g = AppendNew(h->gmElements);
    g.Name = XMLV_Text(x, "Name");
    g.StartElementPnt = XMLV_Text(x, "StartElementPnt");
    g.EndElementPnt = XMLV_Text(x, "EndElementPnt");
    g.kind = ROADGM_UNKNOWN;
    InitParam(&g.param);
    if (emptyTag)
        return;
    int t = XML_NextNode(x);
    if (t != XML_NODE_START && t != XML_NODE_END)
        return;
    if (!XML_IsElementNode(x))
        return;  // the geometry element's own end tag: no parameters
    // This refers to the reader's own field, not a copy, so no further node may be read until the
    // comparisons below are done.
    const CString& e = x->elementName;
    bool childEmpty = IsEmptyTag(x);
    if (n.Is(e, "Line")) {
        g.kind = ROADGM_LINE;
        g.param.Name = XMLV_Text(x, "Name");
        g.param.Length = XMLV_Real(x, "Length", 4);
    } else if (n.Is(e, "Curve")) {
        g.kind = ROADGM_CURVE;
        g.param.Name = XMLV_Text(x, "Name");
        g.param.direction = ROADGM_IsNotClockwise(XML_FindAttribute(x, "Direction"));
        g.param.Radius = XMLV_Real(x, "Radius", 4);
        g.param.Length = XMLV_Real(x, "Length", 4);
    } else if (n.Is(e, "Clothoid")) {
        g.kind = ROADGM_CLOTHOID;
        g.param.Name = XMLV_Text(x, "Name");
        g.param.direction = ROADGM_IsNotClockwise(XML_FindAttribute(x, "Direction"));
        g.param.StartRadius = XMLV_Real(x, "StartRadius", 4);
        g.param.EndRadius = XMLV_Real(x, "EndRadius", 4);
        g.param.A = XMLV_Real(x, "A", 4);
        g.param.Length = XMLV_Real(x, "Length", 4);
    }
    // The rest of the geometry element (its end tag) is passed over by the caller's loop.
    (void)childEmpty;
}

void ReadHorizontal(ROADGM_READER* r, ROADGM_HORIZONTAL* h, bool emptyTag)
{
    TB_XML_CLASS* x = r->reader;
    Names n(r);
    // These attributes belong to the Horizontal tag and have to be read before ForChildren
    // advances the reader to the children.
    h->Name = XMLV_Text(x, "Name");
    h->StartStationNO = XMLV_Int(x, "StartStationNO", INT_MAX);
    h->StartAddDist = XMLV_Real(x, "StartAddDist", 4);
    h->CumulativeDist = XMLV_Real(x, "CumulativeDist", 4);
    h->EndStationNO = XMLV_Int(x, "EndStationNO", INT_MAX);
    h->EndAddDist = XMLV_Real(x, "EndAddDist", 4);
    h->Length = XMLV_Real(x, "Length", 4);
    h->method = XMLV_Text(x, "Method") == "要素法" ? 1 : 0;
    h->Note = XMLV_Text(x, "Note");
    ForChildren(r, "Horizontal", emptyTag, [&](const CString& e) {
        bool empty = IsEmptyTag(x);
        if (n.Is(e, "StationEquation")) {
            // Main and Sub hold a single pair, so with several Interval elements the last one read
            // stays.
            ForChildren(r, "StationEquation", empty, [&](const CString& s) {
                if (n.Is(s, "Interval")) {
                    h->Main = XMLV_Real(x, "Main", 4);
                    h->Sub = XMLV_Real(x, "Sub", 4);
                }
            });
        } else if (n.Is(e, "ElementPnts")) {
            ReadElementPnts(r, h, empty);
        } else if (n.Is(e, "GmElement")) {
            ReadGmElement(r, h, empty);
        } else if (n.Is(e, "PIs") || n.Is(e, "IntermediatePnts") || n.Is(e, "Superelevation")) {
            // Runs through these sections with a handler that does nothing, so their contents do
            // not reach the Horizontal handler. ForChildren adds the prefix itself, so it is cut
            // off here first: with prefix "rg", Mid(3) turns "rg:PIs" into "PIs". Without a prefix
            // the cut starts at 0.
            ForChildren(r, e.Mid(r->prefix.IsEmpty() ? 0 : r->prefix.GetLength() + 1), empty,
                        [](const CString&) {});
        }
    });
}

void ReadVertical(ROADGM_READER* r, ROADGM_ALIGNMENT* a, bool emptyTag)
{
    TB_XML_CLASS* x = r->reader;
    Names n(r);
    ROADGM_VERTICAL& v = AppendNew(a->verticals);
    v.Name = XMLV_Text(x, "Name");
    v.RefHorizontalName = XMLV_Text(x, "RefHorizontalName");
    v.StartStationNO = XMLV_Int(x, "StartStationNO", INT_MAX);
    v.StartAddDist = XMLV_Real(x, "StartAddDist", 4);
    v.CumulativeDist = XMLV_Real(x, "CumulativeDist", 4);
    v.EndStationNO = XMLV_Int(x, "EndStationNO", INT_MAX);
    v.EndAddDist = XMLV_Real(x, "EndAddDist", 4);
    v.Length = XMLV_Real(x, "Length", 4);
    v.Note = XMLV_Text(x, "Note");
    ForChildren(r, "Vertical", emptyTag, [&](const CString& e) {
        if (!n.Is(e, "PVI"))
            return;
        bool empty = IsEmptyTag(x);
        ROADGM_PVI& p = AppendNew(v.pvis);
        CString type = XMLV_Text(x, "PVIType");
        // 0 is the start point, 1 an intermediate point, and 2 covers every other text, a missing
        // type included.
        p.type = type == "始点" ? 0 : (type == "中間点" ? 1 : 2);
        // Set before the inner loop because a PVI without a PVIPnt child would otherwise hold
        // values nobody assigned.
        p.StationNO = INT_MAX;
        p.AddDist = p.CumulativeDist = p.E = p.VCL = p.VCR = DBL_MAX;
        ForChildren(r, "PVI", empty, [&](const CString& c) {
            if (!n.Is(c, "PVIPnt"))
                return;
            p.StationNO = XMLV_Int(x, "StationNO", INT_MAX);
            p.AddDist = XMLV_Real(x, "AddDist", 4);
            p.CumulativeDist = XMLV_Real(x, "CumulativeDist", 4);
            p.E = XMLV_Real(x, "E", 4);
            p.VCL = XMLV_Real(x, "VCL", 4);
            p.VCR = XMLV_Real(x, "VCR", 4);
        });
    });
}

// An Alignment that has no Horizontal child keeps these marks, so "not given" can be told from a
// station or length of 0.
void InitHorizontal(ROADGM_HORIZONTAL* h)
{
    h->Name.Empty();
    h->StartStationNO = h->EndStationNO = INT_MAX;
    h->StartAddDist = h->CumulativeDist = h->EndAddDist = h->Length = DBL_MAX;
    h->method = 0;
    h->Note.Empty();
    h->Main = h->Sub = DBL_MAX;
}

void ReadAlignments(ROADGM_READER* r, bool emptyTag)
{
    TB_XML_CLASS* x = r->reader;
    Names n(r);
    ROADGM_ROAD& road = r->data->road;
    ROADGM_ALIGNMENT* current = NULL;
    ForChildren(r, "Alignments", emptyTag, [&](const CString& e) {
        bool empty = IsEmptyTag(x);
        if (n.Is(e, "Alignment")) {
            // Alignment opens no loop of its own, so the Horizontal and Vertical elements that
            // follow come to this same handler and go to the alignment read last; before the first
            // one, current is null and they are ignored. Appending may move the array's elements,
            // so the pointer is renewed with each append and must not be kept beyond the next.
            current = &AppendNew(road.alignments);
            current->Name = XMLV_Text(x, "Name");
            current->RefCRS = XMLV_Text(x, "RefCRS");
            InitHorizontal(&current->horizontal);
        } else if (current && n.Is(e, "Horizontal")) {
            ReadHorizontal(r, &current->horizontal, empty);
        } else if (current && n.Is(e, "Vertical")) {
            ReadVertical(r, current, empty);
        }
    });
}

}  // namespace

// Prefix "rg" and name "Line" give "rg:Line"; with an empty prefix the name is used alone, without
// a colon.
CString ROADGM_QualifiedName(const ROADGM_READER* r, const char* name)
{
    if (r->prefix.IsEmpty())
        return CString(name);
    return r->prefix + ":" + name;
}

// Only "CW" and "cw" give 0. Null and any other spelling, "Cw" included, give 1.
unsigned char ROADGM_IsNotClockwise(const char* direction)
{
    if (direction && (strcmp(direction, "CW") == 0 || strcmp(direction, "cw") == 0))
        return 0;
    return 1;
}

// The no-number mark is returned unrounded, so callers can test for it with an exact comparison.
// With 4 decimals, 12.34567 becomes 12.3457.
double XMLV_TextReal(const char* text, int decimals)
{
    int status = 0;
    double v = IMP_TextToDouble(text, &status);
    if (status != 0 || v == DBL_MAX)
        return DBL_MAX;
    return GEO_RoundDecimals(v, decimals);
}

// A missing attribute and a blank one both give DBL_MAX without an error; text that cannot be read
// as a number gives DBL_MAX and also sets the number error on the XML reader.
double XMLV_Real(TB_XML_CLASS* x, const char* name, int decimals)
{
    const char* v = XML_FindAttribute(x, name);
    if (!v)
        return DBL_MAX;
    double r = XMLV_TextReal(v, decimals);
    if (r == DBL_MAX && !XMLV_IsBlank(v)) {
        // Written, but no number: the file is damaged, and the reading stops with the value.
        CString what;
        what.Format("%s=\"%s\"", name, v);
        XML_SetNumberError(x, what);
    }
    return r;
}

// An empty string counts as blank. The text must not be null; XMLV_Real returns before this call
// when the attribute is missing.
bool XMLV_IsBlank(const char* text)
{
    for (; *text; ++text)
        if (*text != ' ' && *text != '\t' && *text != '\r' && *text != '\n')
            return false;
    return true;
}

// Unlike XMLV_Real, this makes no exception for blank text: a piece that yields no number sets the
// error, with the element name in the message.
double XMLV_PieceReal(TB_XML_CLASS* x, const char* element, const char* piece, int decimals)
{
    double r = XMLV_TextReal(piece, decimals);
    if (r == DBL_MAX) {
        CString what;
        what.Format("<%s> %s", element, piece);
        XML_SetNumberError(x, what);
    }
    return r;
}

// Unreadable text gives the same result as a missing attribute and sets no error. The caller picks
// a mark outside its valid range, such as -1 for the design speed.
int XMLV_Int(TB_XML_CLASS* x, const char* name, int absent)
{
    const char* v = XML_FindAttribute(x, name);
    if (!v)
        return absent;
    int status = 0;
    int n = IMP_TextToInt(v, &status);
    return status == 0 ? n : absent;
}

CString XMLV_Text(TB_XML_CLASS* x, const char* name) { return XML_GetAttribute(x, name); }

void ROADGM_InitProjectInfo(ROADGM_PROJECT_INFO* p)
{
    p->ProjectName.Empty();
    p->Company.Empty();
    p->Person.Empty();
    p->CreateDate.Empty();
    p->ProjectPhase.Empty();
    p->Note.Empty();
}

void ROADGM_InitCrs(ROADGM_CRS* c)
{
    c->CRSName.Empty();
    c->GeodeticDatum.Empty();
    c->StdName.Empty();
    c->DifferToTP = DBL_MAX;
    c->HorizontalCoordinateSystem.Empty();
    c->VerticalCoordinateSystem.Empty();
    c->Remark.Empty();
}

void ROADGM_InitRoad(ROADGM_ROAD* r)
{
    r->RouteName.Empty();
    r->Classification.Empty();
    r->DesignSpeed = -1;
    r->TrafficVolume = INT_MAX;
    r->alignments.RemoveAll();
}

// The Free functions reset the contents to the initial state; the structure itself stays allocated
// and can be filled again.
void ROADGM_FreeProjectInfo(ROADGM_PROJECT_INFO* p) { ROADGM_InitProjectInfo(p); }
void ROADGM_FreeCrs(ROADGM_CRS* c) { ROADGM_InitCrs(c); }
void ROADGM_FreeRoad(ROADGM_ROAD* r) { ROADGM_InitRoad(r); }

void ROADGM_InitElementPnt(ROADGM_ELEMENT_PNT* e)
{
    e->Name.Empty();
    e->x = e->y = e->E = DBL_MAX;
    e->Note.Empty();
}

void ROADGM_FreeElementPnt(ROADGM_ELEMENT_PNT* e) { ROADGM_InitElementPnt(e); }

// Allocates the reader and its data, to be released with ROADGM_FreeReader. The XML reader is only
// borrowed and must outlive this object's use. A null prefix means that element names carry none.
ROADGM_READER* ROADGM_InitReader(const char* prefix, TB_XML_CLASS* reader)
{
    ROADGM_READER* r = new ROADGM_READER;
    r->prefix = prefix ? prefix : "";
    r->reader = reader;
    r->data = new ROADGM_DATA;
    ROADGM_InitProjectInfo(&r->data->project);
    ROADGM_InitCrs(&r->data->crs);
    ROADGM_InitRoad(&r->data->road);
    return r;
}

// Deletes the data along with the reader, so results must be taken out before this call. Null is
// accepted, and the XML reader is left to its owner.
void ROADGM_FreeReader(ROADGM_READER* r)
{
    if (!r)
        return;
    delete r->data;
    delete r;
}

void ROADGM_ReadDocument(ROADGM_READER* r)
{
    TB_XML_CLASS* x = r->reader;
    Names n(r);
    // The false says that the root is not an empty tag: its start tag must already have been read
    // when this function is called.
    ForChildren(r, "RoadGmxml", false, [&](const CString& e) {
        bool empty = IsEmptyTag(x);
        if (n.Is(e, "ProjectInfo"))
            ReadProjectInfo(r, empty);
        else if (n.Is(e, "CRSs"))
            ROADGM_ReadCrss(r);
        else if (n.Is(e, "RoadGm"))
            ROADGM_ReadRoadGm(r);
    });
}

// Must be called while the reader still stands on the CRSs start tag, since the empty-tag test is
// made here. There is one record for the whole file, so a value that occurs again replaces the
// earlier one.
void ROADGM_ReadCrss(ROADGM_READER* r)
{
    TB_XML_CLASS* x = r->reader;
    ROADGM_CRS& c = r->data->crs;
    Names n(r);
    ForChildren(r, "CRSs", IsEmptyTag(x), [&](const CString& e) {
        if (n.Is(e, "CRS")) {
            c.CRSName = XMLV_Text(x, "CRSName");
        } else if (n.Is(e, "GeodeticDatum")) {
            c.GeodeticDatum = ReadElementValue(x);
        } else if (n.Is(e, "HorizontalCoordinateSystem")) {
            c.HorizontalCoordinateSystem = ReadElementValue(x);
        } else if (n.Is(e, "VerticalCoordinateSystem")) {
            c.VerticalCoordinateSystem = ReadElementValue(x);
        } else if (n.Is(e, "Remark")) {
            c.Remark = ReadElementValue(x);
        } else if (n.Is(e, "VerticalDatum")) {
            c.StdName = XMLV_Text(x, "StdName");
            c.DifferToTP = XMLV_Real(x, "DifferToTP", 4);
        }
    });
}

void ROADGM_ReadRoadGm(ROADGM_READER* r)
{
    TB_XML_CLASS* x = r->reader;
    ROADGM_ROAD& road = r->data->road;
    Names n(r);
    road.RouteName = XMLV_Text(x, "RouteName");
    road.Classification = XMLV_Text(x, "Classification");
    int speed = XMLV_Int(x, "DesignSpeed", -1);
    // The range is checked before the cast because a short would wrap: 70000 would turn into 4464,
    // a believable but false speed. Here it becomes -1, the mark for "not given".
    road.DesignSpeed = (speed < -32768 || speed > 32767) ? -1 : (short)speed;
    road.TrafficVolume = XMLV_Int(x, "TrafficVolume", INT_MAX);
    ForChildren(r, "RoadGm", IsEmptyTag(x), [&](const CString& e) {
        if (n.Is(e, "Alignments"))
            ReadAlignments(r, IsEmptyTag(x));
        else if (n.Is(e, "GmPntsGrp"))
            ForChildren(r, "GmPntsGrp", IsEmptyTag(x), [](const CString&) {});
        else if (n.Is(e, "ExVerticalSurfaceLines"))
            ForChildren(r, "ExVerticalSurfaceLines", IsEmptyTag(x), [](const CString&) {});
    });
}
