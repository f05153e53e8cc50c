// LandXML surface reader.
#include "data/landxml_reader.h"

#include <limits.h>
#include <string.h>

#include "sys/sys_gui_thread.h"
#include "sys/msg_box.h"
#include "data/readers/landxml_points.h"

namespace {

const unsigned char kPalette[16][3] = {
    {180, 180, 180}, {255, 180, 0}, {255, 0, 180}, {0, 255, 180}, {255, 0, 0},   {0, 255, 0},
    {0, 0, 255},     {255, 255, 0}, {255, 0, 255}, {0, 255, 255}, {180, 0, 0},   {0, 180, 0},
    {0, 0, 180},     {180, 180, 0}, {180, 0, 180}, {0, 180, 180},
};

const char kCaption[] = "LandXML入力エラー";

// The message with the current line of the file: "%s\n\n行：%d\n[ %s ]".
void ShowError(LANDXML_READER* r, const char* what, int line)
{
    CString lineText(r->xml.line ? r->xml.line : "");
    if (lineText.GetLength() > 200)
        lineText = lineText.Left(200) + "...";
    r->errorText.Format("%s\n\n行：%d\n[ %s ]", what, line, (const char*)lineText);
    MSG_Box(APP_BoxOwner(), r->errorText, kCaption, MB_OK | MB_ICONHAND | MB_TASKMODAL);
}

void ShowError(LANDXML_READER* r, const char* what) { ShowError(r, what, r->xml.lineCount); }

// The progress window follows the reading position, every 1024 nodes.
void Step(LANDXML_READER* r)
{
    if ((++r->stepCounter & 1023) == 0)
        r->target->StepProgress(IMP_TextFileGetPosition(&r->xml));
}

void FreeSurfaces(LANDXML_READER* r)
{
    for (INT_PTR i = 0; i < r->surfaces.GetSize(); ++i)
        delete r->surfaces[i];
    r->surfaces.RemoveAll();
}

// The numbers of the element whose start tag was just read: its text split at blanks, each piece
// copied NUL-terminated into its own slot. The count of pieces (counting stops after max + 1);
// 0 when the next node is not the element's text.
const int kPieceBytes = 64;
int ReadNumberPieces(TB_XML_CLASS* x, char (*pieces)[kPieceBytes], int max)
{
    if (XML_IsEmptyTag(x))
        return 0;
    if (XML_NextNode(x) != XML_NODE_ELEMENT)
        return 0;
    const char* p = x->text;
    int n = 0;
    for (;;) {
        while (*p == ' ' || *p == '\t')
            ++p;
        if (!*p || n > max)
            break;
        const char* s = p;
        while (*p && *p != ' ' && *p != '\t')
            ++p;
        if (n < max) {
            size_t len = (size_t)(p - s);
            if (len >= (size_t)kPieceBytes)
                len = kPieceBytes - 1;  // too long for a number: it will not parse
            memcpy(pieces[n], s, len);
            pieces[n][len] = 0;
            if ((size_t)(p - s) >= (size_t)kPieceBytes)
                pieces[n][0] = 'x';
        }
        ++n;
    }
    return n;
}

void ReadPoints(LANDXML_READER* r, LANDXML_SURFACE* s)
{
    TB_XML_CLASS* x = &r->xml;
    if (XML_IsEmptyTag(x))
        return;
    char pieces[4][kPieceBytes];
    for (;;) {
        Step(r);
        int k = XML_NextUntilEnd(x, "Pnts");
        if (k == 2)
            break;
        if (k != 0 || x->elementName != "P")
            continue;
        int status = 0;
        const char* idText = XML_FindAttribute(x, "id");
        int id = idText ? IMP_TextToInt(idText, &status) : INT_MAX;
        // LandXML order: northing, easting, elevation.
        bool ok = ReadNumberPieces(x, pieces, 3) == 3;
        double v[3] = {0, 0, 0};
        for (int i = 0; ok && i < 3; ++i) {
            v[i] = IMP_TextToDouble(pieces[i], &status);
            ok = status == 0;
        }
        if (!ok) {
            // A point without three numbers is left out; faces that name it are reported.
            if (r->badPointBoxes++ == 0) {
                CString what;
                what.Format("点の座標が正しくありません。\n点番号：%d", id);
                ShowError(r, what);
            }
            continue;
        }
        // In the file's unit: taken to metres once the whole file (and its "Units", wherever they
        // stand) has been read.
        DXYZ p = {v[1], v[0], v[2]};
        r->pointMap.SetAt(id, (long)s->points.GetSize());
        s->points.Add(p);
    }
}

void ReadFaces(LANDXML_READER* r, LANDXML_SURFACE* s)
{
    TB_XML_CLASS* x = &r->xml;
    if (XML_IsEmptyTag(x))
        return;
    char pieces[3][kPieceBytes];
    for (;;) {
        Step(r);
        int k = XML_NextUntilEnd(x, "Faces");
        if (k == 2)
            break;
        if (k != 0 || x->elementName != "F")
            continue;
        int status = 0;
        const char* invisible = XML_FindAttribute(x, "i");
        if (invisible && IMP_TextToInt(invisible, &status) == 1 && status == 0)
            continue;  // an invisible face
        if (ReadNumberPieces(x, pieces, 3) < 3)
            continue;  // a face without three point numbers
        long corner[3];
        bool ok = true;
        for (int i = 0; ok && i < 3; ++i) {
            int number = IMP_TextToInt(pieces[i], &status);
            if (status != 0 || !r->pointMap.Lookup(number, corner[i])) {
                ok = false;
                // One box per file: a damaged file with many such faces stays usable.
                if (r->missingPointBoxes++ == 0) {
                    CString what;
                    what.Format("面の構成点番号が存在しません。\n点番号：%d", number);
                    ShowError(r, what);
                }
            }
        }
        if (!ok)
            continue;
        LANDXML_FACE f = {(int)corner[0], (int)corner[1], (int)corner[2]};
        s->faces.Add(f);
    }
}

void ReadSurface(LANDXML_READER* r, const CString& name)
{
    TB_XML_CLASS* x = &r->xml;
    LANDXML_SURFACE* s = new LANDXML_SURFACE;
    s->name = name;
    s->points.SetSize(0, 100000);
    s->faces.SetSize(0, 100000);
    r->surfaces.Add(s);
    r->pointMap.RemoveAll();
    r->pointMap.InitHashTable(1000000);
    if (XML_IsEmptyTag(x))
        return;
    for (;;) {
        Step(r);
        int k = XML_NextUntilEnd(x, "Surface");
        if (k == 2)
            break;
        if (k != 0)
            continue;
        if (x->elementName == "Pnts")
            ReadPoints(r, s);
        else if (x->elementName == "Faces")
            ReadFaces(r, s);
    }
}

void ReadSurfaces(LANDXML_READER* r)
{
    TB_XML_CLASS* x = &r->xml;
    if (XML_IsEmptyTag(x))
        return;
    for (;;) {
        Step(r);
        int k = XML_NextUntilEnd(x, "Surfaces");
        if (k == 2)
            break;
        if (k != 0 && !XML_IsEmptyTag(x))
            continue;
        if (x->elementName != "Surface")
            continue;
        CString name = XML_GetAttribute(x, "name");
        CString desc = XML_GetAttribute(x, "desc");
        CString full = desc.IsEmpty() ? name : (name.IsEmpty() ? desc : desc + "_" + name);
        ReadSurface(r, full);
    }
}

// Header elements are read past: "Application" and "Units" with their contents. Of "Units" the
// linear unit of "Metric" or "Imperial" is kept: the surfaces' coordinates are taken to metres.
bool ReadHeader(LANDXML_READER* r)
{
    TB_XML_CLASS* x = &r->xml;
    const CString& e = x->elementName;
    if (e == "Project" || e == "CoordinateSystem")
        return true;
    if (e == "Application" || e == "Units") {
        CString end = e;
        bool units = e == "Units";
        XML_ForChildren(x, end, XML_IsEmptyTag(x), [&](const CString& child) {
            if (!units || (child != "Metric" && child != "Imperial"))
                return;
            CString unit = XML_GetAttribute(x, "linearUnit");
            if (!unit.IsEmpty())
                r->unitFactor = LANDXML_FindLinearUnit(unit);
        });
        return true;
    }
    return false;
}

// Registers one surface with its library object; false when the library kept no triangle.
bool RegisterTin(LANDXML_READER* r, LANDXML_SURFACE* s, int index)
{
    LANDXML_TARGET* t = r->target;
    t->RecreateLibrary(index);
    t->SetEntry(index, r->fileName, s->name, LANDXML_PaletteColour(r, index));
    t->Open();
    t->AddPointStart();
    const unsigned char* rgb = r->palette[r->colorIndex];
    const INT_PTR F = s->faces.GetSize();
    const LANDXML_FACE* faces = s->faces.GetData();
    const DXYZ* pts = s->points.GetData();
    // Face k owns the points 3k, 3k + 1 and 3k + 2. A refused point would shift every later
    // face, so the surface then gets no triangles (and is reported).
    bool refused = false;
    for (INT_PTR k = 0; k < F && !refused; ++k) {
        const int c[3] = {faces[k].a, faces[k].b, faces[k].c};
        for (int i = 0; i < 3 && !refused; ++i)
            refused = t->AddPoint(pts[c[i]].x, pts[c[i]].y, pts[c[i]].z, rgb) != 0;
    }
    t->AddPointEnd();
    if (refused)
        return false;
    // Orientation by majority: all triangles keep or all change their order so that most run
    // counter-clockwise in plan.
    CByteArray degenerate;
    degenerate.SetSize(F);
    INT_PTR counterClockwise = 0;
    for (INT_PTR k = 0; k < F; ++k) {
        const DXYZ& p0 = pts[faces[k].a];
        const DXYZ& p1 = pts[faces[k].b];
        const DXYZ& p2 = pts[faces[k].c];
        auto same = [](const DXYZ& a, const DXYZ& b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
        if (same(p0, p1) || same(p1, p2) || same(p0, p2)) {
            degenerate[k] = 1;
            continue;
        }
        double o = (p1.y - p0.y) * (p0.x - p2.x) + (p2.y - p0.y) * (p1.x - p0.x);
        if (o > 0)
            ++counterClockwise;
    }
    const bool keep = counterClockwise > F / 2;
    t->AddTinStart();
    for (INT_PTR k = 0; k < F; ++k) {
        if (degenerate[k])
            continue;
        int b = (int)(3 * k);
        if (keep)
            t->AddTin(b, b + 1, b + 2);
        else
            t->AddTin(b, b + 2, b + 1);
    }
    t->AddTinEnd();
    return t->GetTinCount() > 0;
}

}  // namespace

void LANDXML_InitPalette(LANDXML_READER* r) { memcpy(r->palette, kPalette, sizeof kPalette); }

unsigned LANDXML_PaletteColour(const LANDXML_READER* r, int i)
{
    if (i < 0 || i >= 16)
        return 0;
    return 0x40000000u | ((unsigned)r->palette[i][2] << 16) | ((unsigned)r->palette[i][1] << 8) | r->palette[i][0];
}

void LANDXML_InitReader(LANDXML_READER* r, LANDXML_TARGET* target)
{
    r->target = target;
    LANDXML_InitPalette(r);
    r->pointMap.InitHashTable(17);
    r->faceCount = 0;
    r->colorIndex = 0;
    r->fileName = NULL;
    r->missingPointBoxes = 0;
    r->badPointBoxes = 0;
    r->stepCounter = 0;
    r->unitFactor = 1.0;
}

void LANDXML_FreeReader(LANDXML_READER* r)
{
    FreeSurfaces(r);
    r->pointMap.RemoveAll();
}

int LANDXML_ReadFile(LANDXML_READER* r, int append, const char* fileName)
{
    LANDXML_InitPalette(r);
    r->faceCount = 0;
    r->colorIndex = append ? 1 : 0;
    r->missingPointBoxes = r->badPointBoxes = 0;
    r->stepCounter = 0;
    r->unitFactor = 1.0;
    FreeSurfaces(r);
    TB_XML_CLASS* x = &r->xml;
    XML_Construct(x);
    if (IMP_TextFileOpen(x, fileName) != 0)
        return 0;
    r->fileName = fileName;
    XML_CheckDeclaration(x);
    r->target->OpenProgress("LandXML登録中...", IMP_TextFileGetSize(x));

    short root = XML_FindRoot(x, "LandXML");
    if (root != XML_ROOT_LANDXML) {
        r->target->CloseProgress();
        if (XML_GetError(x) != XML_ERR_NONE)
            ShowError(r, XML_DescribeError(x), x->errorLine);
        else
            ShowError(r, "LandXMLタグが存在しません。");
        return 0;
    }
    bool complete = false;
    for (;;) {
        Step(r);
        int k = XML_NextUntilEnd(x, "LandXML");
        if (k == 2) {
            complete = XML_GetError(x) == XML_ERR_NONE && x->nodeType == XML_NODE_END;
            break;
        }
        if (k == 0 && !ReadHeader(r) && x->elementName == "Surfaces")
            ReadSurfaces(r);
    }
    if (!complete) {
        // A damaged or cut file registers nothing.
        r->target->CloseProgress();
        CString what = XML_GetError(x) != XML_ERR_NONE ? XML_DescribeError(x) : CString(XML_ErrorDescription(XML_ERR_UNTERMINATED));
        ShowError(r, what, XML_GetError(x) != XML_ERR_NONE ? x->errorLine : x->lineCount);
        FreeSurfaces(r);
        return 0;
    }

    // The coordinates in metres: "Units" may stand before or after the surfaces.
    const double f = r->unitFactor;
    if (f != 1.0)
        for (INT_PTR i = 0; i < r->surfaces.GetSize(); ++i) {
            DXYZ* p = r->surfaces[i]->points.GetData();
            for (INT_PTR k = 0, n = r->surfaces[i]->points.GetSize(); k < n; ++k)
                p[k] = DXYZ{p[k].x * f, p[k].y * f, p[k].z * f};
        }
    bool failed = false;
    for (INT_PTR i = 0; i < r->surfaces.GetSize(); ++i) {
        LANDXML_SURFACE* s = r->surfaces[i];
        // A surface without faces adds nothing and leaves the entries as they are.
        if (s->faces.GetSize() == 0)
            continue;
        int index = append ? r->target->AppendSurface() : 0;
        if (!RegisterTin(r, s, index)) {
            r->target->CloseProgress();
            CString what;
            what.Format("面[ %s ]のTINを登録できませんでした。", (const char*)s->name);
            r->errorText = what;
            MSG_Box(APP_BoxOwner(), what, kCaption, MB_OK | MB_ICONHAND | MB_TASKMODAL);
            failed = true;
            if (append)
                r->target->RemoveSurface(index);
            continue;
        }
        r->faceCount += (int)s->faces.GetSize();
        if (r->colorIndex < 15)
            ++r->colorIndex;
        // The surface's arrays are not needed once its TIN is registered.
        s->points.RemoveAll();
        s->faces.RemoveAll();
    }
    r->target->CloseProgress();
    if (r->faceCount == 0 && !failed) {
        // A file read to its end that holds no surface with faces: said, not passed over.
        r->errorText = "TIN情報がありませんでした";
        MSG_Box(APP_BoxOwner(), r->errorText, kCaption, MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
    }
    return r->faceCount;
}
