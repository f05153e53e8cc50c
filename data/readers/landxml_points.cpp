#include "data/readers/landxml_points.h"

#include <math.h>
#include <omp.h>
#include <stdlib.h>
#include <string.h>

#include "data/point_layer.h"
#include "data/readers/imp_registry.h"

namespace {

// The current line from the scan position on, or null when the file has ended.
const char* Rest(LANDXML_POINT_READER* r) { return r->line + r->scanPosition; }

bool NextLine(LANDXML_POINT_READER* r) { return IMP_TextFileNextLine(r) != NULL; }

void ReadUnits(LANDXML_POINT_READER* r)
{
    for (;;) {
        const char* hit = strstr(r->line, "linearUnit=");
        if (hit) {
            const char* v = hit + strlen("linearUnit=");
            char quote = (*v == '"' || *v == '\'') ? *v++ : 0;
            char unit[64];
            size_t n = 0;
            while (v[n] && n + 1 < sizeof unit && (quote ? v[n] != quote : (v[n] != ' ' && v[n] != '/' && v[n] != '>')))
                ++n;
            memcpy(unit, v, n);
            unit[n] = 0;
            r->unitFactor = LANDXML_FindLinearUnit(unit);
            return;
        }
        if (strstr(r->line, "</Units>"))
            return;
        if (!NextLine(r))
            return;
    }
}

// Finds the next CgPoint start tag from the scan position on, across lines. 1 found (the scan
// position after its ">"; *empty set for a self-closing tag), 0 end of the list or of the file.
int FindPointTag(LANDXML_POINT_READER* r, bool* empty)
{
    for (;;) {
        const char* s = Rest(r);
        const char* a = strstr(s, "<CgPoint ");
        const char* b = strstr(s, "<CgPoint>");
        const char* tag = a && (!b || a < b) ? a : b;
        const char* end = strstr(s, "</CgPoints>");
        if (end && (!tag || end < tag)) {
            r->scanPosition = (end - r->line) + 11;
            return 0;
        }
        if (tag) {
            r->scanPosition = tag - r->line + 8;
            // The tag may carry its attributes over several lines.
            for (;;) {
                const char* gt = strchr(Rest(r), '>');
                if (gt) {
                    *empty = gt > r->line && gt[-1] == '/';
                    r->scanPosition = gt - r->line + 1;
                    return 1;
                }
                if (!NextLine(r))
                    return 0;
            }
        }
        if (!NextLine(r))
            return 0;
    }
}

// A coordinate of a point: a whole number field that is finite. A bad one is noted with its
// line (the first only) and the point is not stored.
bool PieceNumber(LANDXML_POINT_READER* r, const char* piece, double* v)
{
    int status = 0;
    *v = IMP_TextToDouble(piece, &status);
    if (status == 0 && isfinite(*v))
        return true;
    if (r->badLine == 0) {
        r->badLine = r->lineCount;
        r->badText = r->line;
    }
    return false;
}

// Reads one point; false at the end of the list or at a coordinate that is not a number.
bool ReadCgPoint(LANDXML_POINT_READER* r, CArray<DXYZ, const DXYZ&>* points)
{
    bool empty = false;
    if (!FindPointTag(r, &empty))
        return false;
    if (empty)
        return true;
    double v[3];
    int found = 0;
    for (;;) {
        const char* s = Rest(r);
        while (*s == ' ' || *s == '\t')
            ++s;
        r->scanPosition = s - r->line;
        if (*s == 0) {
            if (!NextLine(r))
                break;
            continue;
        }
        if (strncmp(s, "</CgPoint>", 10) == 0) {
            r->scanPosition += 10;
            break;
        }
        if (*s == '<')
            break;  // other markup ends the point's text (a file cut inside a point)
        const char* e = s;
        while (*e && *e != ' ' && *e != '\t' && *e != '<')
            ++e;
        if (found < 3) {
            char piece[64];
            size_t n = (size_t)(e - s) < sizeof piece - 1 ? (size_t)(e - s) : sizeof piece - 1;
            memcpy(piece, s, n);
            piece[n] = 0;
            if (!PieceNumber(r, piece, &v[found++]))
                return false;
        }
        r->scanPosition = e - r->line;
    }
    if (found == 3) {
        // LandXML writes northing, easting, elevation: x is the easting, as for surfaces.
        DXYZ p = {v[1], v[0], v[2]};
        points->Add(p);
    }
    return true;
}

long ReadCgPoints(LANDXML_POINT_READER* r, CArray<DXYZ, const DXYZ&>* points)
{
    INT_PTR growth = 1024;
    points->SetSize(points->GetSize(), growth);
    while (r->badLine == 0 && ReadCgPoint(r, points)) {
        // Grow by a growing step: millions of points must not mean millions of copies.
        INT_PTR n = points->GetSize();
        if (n > growth * 8) {
            growth = n / 4;
            points->SetSize(n, growth);
        }
    }
    return (long)points->GetSize();
}

// Takes the points read from this file to metres, once the file's "Units" (before or after the
// lists) are known.
void ScaleToMetres(LANDXML_POINT_READER* r, CArray<DXYZ, const DXYZ&>* points, long first)
{
    double f = r->unitFactor;
    if (f == 1.0)
        return;
    DXYZ* p = points->GetData();
    long n = (long)points->GetSize();
#pragma omp parallel for schedule(static)
    for (long i = first; i < n; ++i) {
        p[i].x *= f;
        p[i].y *= f;
        p[i].z *= f;
    }
}

}  // namespace

double LANDXML_FindLinearUnit(const char* unit)
{
    static const struct {
        const char* name;
        double metres;
    } units[] = {{"meter", 1.0},           {"millimeter", 0.001}, {"centimeter", 0.01},
                 {"kilometer", 1000.0},    {"foot", 0.3048},      {"USSurveyFoot", 1200.0 / 3937.0},
                 {"inch", 0.0254},         {"mile", 1609.344}};
    for (const auto& u : units)
        if (strcmp(unit, u.name) == 0)
            return u.metres;
    return 1.0;
}

long LANDXML_ReadCgPointFile(LANDXML_POINT_READER* r, const char* fileName, CArray<DXYZ, const DXYZ&>* points)
{
    if (IMP_TextFileOpen(r, fileName) != 0)
        return -1;
    IMP_TextFileSetSeparators(r, " ");
    r->unitFactor = 1.0;
    r->badLine = 0;
    r->badText.Empty();
    long result = 0;
    const long first = (long)points->GetSize();
    while (NextLine(r)) {
        if (strstr(r->line, "<Units>"))
            ReadUnits(r);
        const char* list = strstr(r->line, "<CgPoints");
        if (list) {
            r->scanPosition = list - r->line + 9;
            result = ReadCgPoints(r, points);
            if (r->badLine)
                return -2;
        }
        if (strstr(r->line, "</LandXML>"))
            break;
    }
    ScaleToMetres(r, points, first);
    return result;
}

void LANDXML_FreeCgPointReader(LANDXML_POINT_READER* reader) { delete reader; }

long IMP_ReadLandXmlPoints(POINT_LAYER_RECORD* layer)
{
    CString& path = layer->request.filePath;
    CString ext = path.GetLength() >= 3 ? path.Right(3) : path;
    if (ext != "xml" && ext != "XML") {
        // Not an XML file by its name: said once, and nothing is read from it.
        IMP_ShowBox("入力不能な種別ファイルです", "警告", MB_ICONEXCLAMATION);
        return 0;
    }
    long old = layer->Count();
    LANDXML_POINT_READER* reader = new LANDXML_POINT_READER;
    long n = LANDXML_ReadCgPointFile(reader, path, &layer->P_array);
    int badLine = reader->badLine;
    CString badText = reader->badText;
    LANDXML_FreeCgPointReader(reader);
    if (n == -1) {
        IMP_ShowBox("ﾌｧｲﾙをｵｰﾌﾟﾝできません", "エラー確認", MB_ICONSTOP);
        return -1;
    }
    if (n < 0) {
        // The points this file added go again (the registration cuts the arrays back).
        CString text;
        badText.TrimRight();
        if (badText.GetLength() > 255)
            badText = badText.Left(255);
        text.Format("ファイルから入力したデータに誤りがあります。\n\n行番号: %d\nデータ行: %s", badLine,
                    (const char*)badText);
        IMP_ShowBox(text, "入力データエラー", MB_ICONSTOP);
        return -1;
    }
    // The points stand behind the layer's earlier ones; a file without a list adds none.
    long total = layer->Count();
    if (total > old)
        IMP_ResizePointArrays(layer, total);
    // The registration's count is what this file added.
    return total - old;
}
