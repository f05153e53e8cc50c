// Control-data input: TSFormControlData and RoadGM files into management-section groups with
// their alignments, vertical profiles and sections; the datum and zone of the file; the deletion
// of groups.
#include "construct/cd_data.h"

#include <float.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "sys/sys_gui_thread.h"
#include "sys/msg_box.h"
#include "sys/sys_hooks.h"
#include "ui/progress.h"
#include "construct/crs_choice.h"
#include "construct/layer_delete.h"
#include "data/ctrl_data.h"
#include "data/ctrl_load.h"
#include "data/file_chooser.h"
#include "data/imp_command.h"
#include "data/neighbour_calls.h"
#include "data/registered_data.h"
#include "data/roadgm_reader.h"
#include "data/save_file.h"
#include "data/xml_control.h"
#include "glib/glib.h"
#include "glib/glib_cursor.h"
#include "glib/glib_device.h"
#include "glib/glib_group.h"
#include "seams/seams_data.h"
#include "survey3d/crs.h"
#include "survey3d/geo_2d.h"
#include "ui/dlg_layout.h"

namespace {

const double kPi = 3.14159265358979323846;
const double kLargest = 1e9;  // coordinates and lengths beyond this are not survey values

int Box(const char* text, const char* caption, UINT type) { return MSG_Box(APP_BoxOwner(), text, caption, type); }

// Negative values pass. DBL_MAX, which the reader leaves for an absent number, fails, so a value
// that may be absent has to be replaced or tested first, as CD_BuildVertical does with VCL.
bool Usable(double v) { return isfinite(v) && fabs(v) < kLargest; }

// The later of the two separators counts, so mixed paths work, and only the last extension goes:
// "a\b/c.d.xml" gives "c.d". A dot in first place is kept, so ".xml" stays as it is rather than
// becoming an empty name.
CString FileTitle(const char* path)
{
    CString p(path);
    int cut = p.ReverseFind('\\');
    int cut2 = p.ReverseFind('/');
    if (cut2 > cut)
        cut = cut2;
    CString name = cut >= 0 ? p.Mid(cut + 1) : p;
    int dot = name.ReverseFind('.');
    return dot > 0 ? name.Left(dot) : name;
}

// A file's lengths and element points agree within this (their rounding); beyond it the numbers
// cannot make the curve.
const double kFileRounding = 0.01;

// Zero and negative lengths count as absent, like DBL_MAX, so they skip the length checks instead
// of failing them.
inline bool Given(double length) { return length != DBL_MAX && isfinite(length) && length > 0; }

// Turn angle in radians from chord = 2R sin(turn / 2). With R 100 and chord 100 the ratio is 0.5,
// so the short arc turns 1.0472 (60 degrees) and the long one 5.2360 (300 degrees). The ratio is
// capped at 1 because rounded element points may lie slightly more than a diameter apart, where
// asin would give NaN.
double ArcTurnOf(const CD_ELEMENT& e, double chord, bool major)
{
    const double ratio = fmin(1.0, chord / (2.0 * e.R1));
    const double minor = 2.0 * asin(ratio);
    return major ? 2.0 * kPi - minor : minor;
}

// Needs p->x and p->y set beforehand. Positive curvature is clockwise. An arc's chord lies half
// the turn away from its start tangent, so the start azimuth is the chord's azimuth minus half the
// turn, signed: chord azimuth 0 and a clockwise turn of 60 degrees start at -30 and end at +30.
// ALIGN_FinishPart comes last because it works from the values set here.
void SetArc(ALIGN_PART* p, const CD_ELEMENT& e, const CD_POINT& s, const CD_POINT& t, bool major)
{
    const double chord = hypot(t.x - s.x, t.y - s.y);
    const double turn = ArcTurnOf(e, chord, major);
    const double k = (e.ccw ? -1.0 : 1.0) / e.R1;
    p->kind = ALIGN_PART_ARC;
    p->k0 = p->k1 = k;
    p->length = e.R1 * turn;
    p->azimuth = ALIGN_Azimuth(s.x, s.y, t.x, t.y) - (k > 0 ? 1.0 : -1.0) * turn / 2.0;
    ALIGN_FinishPart(p);
}

// Smallest angle between two directions, 0 to pi, whichever way round they are written: 0.1 and
// 6.2 differ by 6.1, which comes back as 0.1832.
double AzimuthGap(double a, double b)
{
    double d = fmod(fabs(a - b), 2.0 * kPi);
    return d > kPi ? 2.0 * kPi - d : d;
}

// The parts of the elements in order: 0, or 1 with the reason naming the element.
int BuildParts(const CD_ELEMENT* E, INT_PTR ne, const CD_POINT* P, CArray<ALIGN_PART, const ALIGN_PART&>* out,
               CString* problem)
{
    // Emptied first and filled only after the last check, so a failure leaves the caller an empty
    // list and not half a line.
    out->RemoveAll();
    std::vector<ALIGN_PART> parts;
    std::vector<int> open;  // arcs whose side of the chord only the neighbours can tell
    for (INT_PTR i = 0; i < ne; ++i) {
        const CD_ELEMENT& e = E[i];
        const CD_POINT& s = P[e.start];
        const CD_POINT& t = P[e.end];
        const double chord = hypot(t.x - s.x, t.y - s.y);
        ALIGN_PART p;
        // The straight branch sets no curvature and relies on k0 and k1 being zero from here.
        memset(&p, 0, sizeof p);
        // Straights without length are skipped below, so the index of a part can fall behind that
        // of its element. This field is the link back, used here for E[p.element] and in
        // CD_ConvertPlan to pair elements with parts.
        p.element = (int)i;
        p.x = s.x, p.y = s.y;
        // The kind is read from the numbers CD_ConvertPlan left: A and R1 both zero is a straight,
        // A alone zero an arc, the rest clothoids.
        if (e.A == 0 && e.R1 == 0) {
            if (Given(e.length) && fabs(e.length - chord) > kFileRounding) {
                problem->Format("直線 [ %s ] の長さ %.4f が要素点の間隔 %.4f と合いません", (const char*)e.name,
                                e.length, chord);
                return 1;
            }
            if (chord < 1e-9)
                continue;  // no length: nothing to follow
            p.kind = ALIGN_PART_STRAIGHT;
            p.length = chord;
            p.azimuth = ALIGN_Azimuth(s.x, s.y, t.x, t.y);
        } else if (e.A == 0) {
            // Written as a negated comparison so that NaN is refused too. Coinciding end points
            // are refused because they give the arc no chord direction. A chord slightly over the
            // diameter passes as rounding, and ArcTurnOf caps it.
            if (!(chord >= 1e-9) || chord > 2.0 * e.R1 + kFileRounding) {
                problem->Format("円曲線 [ %s ] の交点を求められません（半径 %.4f）", (const char*)e.name, e.R1);
                return 1;
            }
            if (Given(e.length)) {
                // The arc the length describes: the short one or the long one. The length must
                // give the chord of the element points (compared as chords: near half a circle
                // the rounding of the points moves the arc's length a lot, its chord hardly).
                const double shortArc = e.R1 * ArcTurnOf(e, chord, false), longArc = e.R1 * ArcTurnOf(e, chord, true);
                // With R 100 and chord 100 the candidates are 104.72 and 523.60. A length of
                // 523.60 picks the long arc, and its chord 200 * |sin(2.618)| = 100 agrees. A
                // length of 520 also picks the long arc, but its chord is about 103.1, so it is
                // refused.
                const bool major = fabs(longArc - e.length) < fabs(shortArc - e.length);
                const double lengthChord = 2.0 * e.R1 * fabs(sin(e.length / (2.0 * e.R1)));
                // The full-circle limit is needed besides the chord test: a length one whole turn
                // too long gives the same chord.
                if (e.length >= 2.0 * kPi * e.R1 || fabs(lengthChord - chord) > kFileRounding) {
                    problem->Format("円曲線 [ %s ] の長さ %.4f が半径と要素点に合いません（%.4f）", (const char*)e.name,
                                    e.length, major ? longArc : shortArc);
                    return 1;
                }
                SetArc(&p, e, s, t, major);
            } else {
                // The short arc is a provisional choice. The index stored is the place this part
                // takes when it is pushed at the end of the loop body.
                SetArc(&p, e, s, t, false);
                open.push_back((int)parts.size());
            }
        } else {
            // Radius 0 stands for the straight side, so its curvature is 0 and not a division by
            // zero.
            const double k0 = e.R1 > 0 ? 1.0 / e.R1 : 0.0, k1 = e.R2 > 0 ? 1.0 / e.R2 : 0.0;
            const double sign = e.ccw ? -1.0 : 1.0;
            if (k0 == k1) {
                problem->Format("クロソイド [ %s ] の始点と終点の半径が同じです（%.4f）", (const char*)e.name, e.R1);
                return 1;
            }
            p.kind = ALIGN_PART_CLOTHOID;
            p.k0 = sign * k0;
            p.k1 = sign * k1;
            // From A * A = R * L, applied to the change of curvature: A 100 from a straight to R
            // 200 gives 10000 * 0.005 = 50. Equal curvatures would give length 0, hence the
            // refusal above.
            p.length = e.A * e.A * fabs(k1 - k0);
            // Its shape from a start at the origin heading 0: the chord and its angle.
            ALIGN_PART local = p;
            local.x = local.y = local.azimuth = 0.0;
            ALIGN_FinishPart(&local);
            const double localChord = hypot(local.ex, local.ey);
            // A and the radii alone fix the length and the chord of the curve, so both can be held
            // against the file. Without this test the part would end somewhere other than at its
            // end point.
            if (!isfinite(localChord) || fabs(localChord - chord) > kFileRounding ||
                (Given(e.length) && fabs(e.length - p.length) > kFileRounding)) {
                problem->Format("クロソイド [ %s ] の長さ %.4f（A %.4f）が要素点と合いません", (const char*)e.name,
                                p.length, e.A);
                return 1;
            }
            // The trial curve started with heading 0, so atan2 gives the angle from its start
            // tangent to its chord. Taking that off the real chord's azimuth turns the curve so
            // that it ends at t.
            p.azimuth = ALIGN_Azimuth(s.x, s.y, t.x, t.y) - atan2(local.ey, local.ex);
        }
        ALIGN_FinishPart(&p);
        parts.push_back(p);
    }
    // An arc without a length takes the side on which it leaves or joins its neighbours' tangents.
    for (int j : open) {
        ALIGN_PART& p = parts[(size_t)j];
        const CD_ELEMENT& e = E[p.element];
        // A neighbour counts as fixed only if it was not itself left open. The list is not
        // shortened as arcs are settled, so the middle one of three open arcs in a row is refused,
        // while two in a row work when the first has a fixed part before it and the second one
        // after it.
        const bool fixedBefore = j > 0 && std::find(open.begin(), open.end(), j - 1) == open.end();
        const bool fixedAfter = j + 1 < (int)parts.size() && std::find(open.begin(), open.end(), j + 1) == open.end();
        if (!fixedBefore && !fixedAfter) {
            problem->Format("円曲線 [ %s ] は長さも前後の接線もなく、短い弧か長い弧か決められません", (const char*)e.name);
            return 1;
        }
        ALIGN_PART major = p;
        SetArc(&major, e, P[e.start], P[e.end], true);
        // The part before is preferred: its end heading against this arc's start heading.
        // Otherwise this arc's end heading is compared with the start of the part after. p still
        // holds the short arc here.
        const double minorGap = fixedBefore ? AzimuthGap(parts[(size_t)j - 1].eazimuth, p.azimuth)
                                            : AzimuthGap(parts[(size_t)j + 1].azimuth, p.eazimuth);
        const double majorGap = fixedBefore ? AzimuthGap(parts[(size_t)j - 1].eazimuth, major.azimuth)
                                            : AzimuthGap(parts[(size_t)j + 1].azimuth, major.eazimuth);
        // On a tie the short arc stays.
        if (majorGap < minorGap)
            p = major;
    }
    // Near half a circle the chord hardly tells the angle (a micrometre of rounding is
    // centimetres of arc): the turn follows from the tangent the arc leaves (or joins) its
    // neighbour on, else from the file's length.
    for (size_t j = 0; j < parts.size(); ++j) {
        ALIGN_PART& p = parts[j];
        if (p.kind != ALIGN_PART_ARC)
            continue;
        // The turn is recovered from the finished part. Only arcs within 0.2 radians of half a
        // circle go on; elsewhere the chord fixes the angle well enough.
        const double R = 1.0 / fabs(p.k0), sign = p.k0 > 0 ? 1.0 : -1.0;
        const double turn = p.length / R;
        if (fabs(turn - kPi) > 0.2)
            continue;
        const CD_ELEMENT& e = E[p.element];
        const double chordAz = ALIGN_Azimuth(P[e.start].x, P[e.start].y, P[e.end].x, P[e.end].y);
        // Brings an angle into -pi up to, but not including, pi, so that the doubled difference
        // below does not carry a stray full turn.
        auto wrapped = [](double a) { return a - 2.0 * kPi * floor(a / (2.0 * kPi) + 0.5); };
        // Stays -1 when the arc has no neighbour. That is far from any turn reaching this point,
        // so the length is tried next.
        double better = -1.0;
        // The turn is twice the angle between tangent and chord, and the sign makes it positive
        // for both directions: a clockwise arc leaving heading 0 with a chord at 1.56 turns 3.12.
        // Going forward matters, since the part before has already been refined when its end
        // heading is read.
        if (j > 0)
            better = 2.0 * sign * wrapped(chordAz - parts[j - 1].eazimuth);
        else if (j + 1 < parts.size())
            better = 2.0 * sign * wrapped(parts[j + 1].azimuth - chordAz);
        // The tangent is given up when it is 0.01 radians or more from the chord's answer, as at a
        // real kink in the line. The negated form also catches NaN.
        if (!(fabs(better - turn) < 0.01) && Given(e.length))
            better = e.length / R;
        // If neither the tangent nor the length comes this close, the part keeps the turn found
        // from its chord.
        if (fabs(better - turn) < 0.01) {
            if (Given(e.length) && fabs(R * better - e.length) > kFileRounding) {
                problem->Format("円曲線 [ %s ] の長さ %.4f が前後の接線と合いません（%.4f）", (const char*)e.name,
                                e.length, R * better);
                return 1;
            }
            p.length = R * better;
            // Same rule as in SetArc: the chord's azimuth less half the signed turn. It must
            // follow the new turn, or the arc would leave the direction of its end point.
            p.azimuth = chordAz - sign * better / 2.0;
            ALIGN_FinishPart(&p);
        }
    }
    for (const ALIGN_PART& p : parts)
        out->Add(p);
    return 0;
}

// Routes and sets of a group from its reader data; the sections of each cross-section group go
// to the set whose name the group refers to (else to the first set).
CD_GROUP* BuildRecord(SECTION_GROUP_RECORD* g, const char* file)
{
    // The record borrows from the group: crs and source point into the reader's data and
    // readerSections into the group's cross-sections. The group therefore has to outlive the
    // record, and those arrays must not be resized while it is in use.
    CD_GROUP* cg = new CD_GROUP;
    cg->dataName = FileTitle(file);
    cg->file = file;
    for (INT_PTR r = 0; r < g->roadGmReaders.GetSize(); ++r) {
        ROADGM_READER* reader = g->roadGmReaders[r];
        // Readers without alignments give no route. Each route thus has at least one set, which
        // the choice of the first set below depends on, but a route's index may differ from its
        // reader's.
        if (!reader || !reader->data || reader->data->road.alignments.GetSize() == 0)
            continue;
        CD_ROUTE* route = new CD_ROUTE;
        route->name = reader->data->road.RouteName;
        route->crs = &reader->data->crs;
        const ROADGM_ROAD& road = reader->data->road;
        for (INT_PTR a = 0; a < road.alignments.GetSize(); ++a) {
            const ROADGM_ALIGNMENT& al = road.alignments[a];
            CD_SET* set = new CD_SET;
            set->name = al.Name;
            set->source = &al;
            // An absent start distance counts as 0. The length is copied as it is, possibly
            // DBL_MAX; BuildSet sorts that out.
            set->startStation = al.horizontal.CumulativeDist == DBL_MAX ? 0.0 : al.horizontal.CumulativeDist;
            set->length = al.horizontal.Length;
            ALIGN_InitSet(&set->align);
            route->sets.Add(set);
        }
        cg->routes.Add(route);
    }
    CD_SET* first = cg->routes.GetSize() ? cg->routes[0]->sets[0] : nullptr;
    for (INT_PTR x = 0; x < g->xSectionGroups.GetSize(); ++x) {
        const CTRL_XSECTION_GROUP& xg = g->xSectionGroups[x];
        CD_SET* target = nullptr;
        // The first set with the name wins, and the match is exact. The outer condition ends the
        // search across routes, since the break leaves only the inner loop.
        for (INT_PTR r = 0; r < cg->routes.GetSize() && !target; ++r)
            for (INT_PTR s = 0; s < cg->routes[r]->sets.GetSize(); ++s)
                if (!xg.refAlign.IsEmpty() && cg->routes[r]->sets[s]->name == xg.refAlign) {
                    target = cg->routes[r]->sets[s];
                    break;
                }
        if (!target)
            target = first;
        // No set at all means no route. LoadFile refuses such a file, so the sections can be
        // dropped here.
        if (!target)
            break;
        for (INT_PTR i = 0; i < xg.xSections.GetSize(); ++i)
            target->readerSections.Add(&xg.xSections[i]);
    }
    return cg;
}

void Progress(int step, const char* text)
{
    // Loading also works without a progress window; the steps are then silent.
    if (!APP_ProgressWindow)
        return;
    APP_SetProgressMessage(APP_ProgressWindow, 0, text);
    APP_StepProgress(APP_ProgressWindow, step);
}

// Builds one set: plan conversion, alignment, vertical profile and (withSections) the sections.
// Returns false with the reason when the set cannot be registered.
bool BuildSet(REGISTERED_DATA_CLASS* data, CD_SET* set, bool withSections, CString* problem, bool* heightsMissing)
{
    // Working arrays of this one set. The results go to set->align, set->vertical, set->sections
    // and the design extent. A failure midway leaves them partly filled, and LoadFile's refuse has
    // to undo the load.
    CArray<CD_POINT, CD_POINT&> points;
    CArray<CD_ELEMENT, CD_ELEMENT&> elements;
    CArray<CD_IP, const CD_IP&> ips;
    CArray<ALIGN_PART, const ALIGN_PART&> parts;
    Progress(0, "平面線形データ入力・変換");
    if (CD_ConvertPlan(set, &points, &elements, &ips, problem, &parts))
        return false;
    Progress(1, "IP点登録");
    // k indexes both the alignment and, further down, its section list, so the two arrays have to
    // stay in step.
    INT_PTR k = ALIGN_AllocRecord(&set->align);
    CD_RegisterIPs(&set->align, k, &ips, &points);
    Progress(2, "中心線登録");
    ALIGN_RECORD& a = set->align.alignments[k];
    a.name = set->name;
    a.startStation = set->startStation;
    a.lowStation = set->startStation;
    // Index of the element that failed, negative when none did.
    int failed = ALIGN_ComputeElements(&set->align, k);
    // The line itself follows the elements exactly: stations run on from the start station.
    double station = set->startStation;
    // Starting at 100 with parts of 50 and 30, the parts get stations 100 and 150, and station
    // ends at 180, a computed length of 80.
    for (INT_PTR j = 0; j < parts.GetSize(); ++j) {
        parts[j].station = station;
        station += parts[j].length;
    }
    ALIGN_SetParts(&a, parts.GetData(), parts.GetSize());
    // A curve that fails in the IP chain matters only when there are no exact parts. With parts,
    // the line comes from them and the chain is just the drawing of its IPs.
    if (failed >= 0 && parts.GetSize() == 0) {
        static const char* kReasons[] = {"", "IP点が一直線上にあります", "交角がありません",
                                         "曲線が交角に収まりません"};
        int code = ALIGN_ComputeElementOf(&a, failed);
        ALIGN_ComputeExtent(&set->align, k);
        problem->Format("IP点 [ %s ] の曲線を計算できません（%s）", (const char*)a.elements[failed].name,
                        kReasons[code >= 1 && code <= 3 ? code : 0]);
        return false;
    }
    const INT_PTR n = a.elements.GetSize();
    const double computedLength = parts.GetSize() > 0 ? station - set->startStation
                                  : (n > 0 ? a.elements[n - 1].s[0] - set->startStation : 0.0);
    // The file's own length takes precedence. When it is absent or unusable, the length comes from
    // the parts, or without parts from the station of the last element.
    a.highStation = set->startStation + (Usable(set->length) ? set->length : computedLength);
    Progress(3, "縦断データ登録");
    // A result of 0 means there is no profile, which is accepted; only a negative result is bad
    // data.
    if (CD_BuildVertical(set) < 0) {
        problem->Format("縦断線形の数値に誤りがあります");
        return false;
    }
    Progress(4, "断面データ登録");
    if (!withSections)
        return true;
    SEC_CopySections(set);
    set->align.sectionLists.SetSize(k + 1);
    set->align.sectionLists[k].RemoveAll();
    double* ext = data->designExtent;
    // A missing profile is worth a message only if there are sections waiting for a height. The
    // flag is shared by all sets of the file so that LoadFile shows the message once.
    const bool noProfile = set->vertical.GetSize() == 0 && set->sections.GetSize() > 0;
    if (noProfile)
        *heightsMissing = true;
    for (INT_PTR i = 0; i < set->sections.GetSize(); ++i) {
        const CD_SECTION& s = set->sections[i];
        if (!Usable(s.station)) {
            problem->Format("断面 [ %s ] の累加距離に誤りがあります", (const char*)s.name);
            return false;
        }
        // Points are checked before any of them is used, because one bad value would spoil the
        // design extent for the whole view.
        for (INT_PTR p = 0; p < s.profile.GetSize(); ++p)
            if (!Usable(s.profile[p].L) || !Usable(s.profile[p].H)) {
                problem->Format("断面 [ %s ] の構成点の数値に誤りがあります", (const char*)s.name);
                return false;
            }
        if (s.profile.GetSize() == 0)
            continue;
        // The height stays unknown when there is no profile or the station lies outside it. The
        // quiet call keeps a file with many such sections from raising a message for each. The
        // section is added all the same.
        double height = SEC_UNKNOWN_HEIGHT;
        bool known = CD_ProfileHeight(s.station, &set->vertical, &height, 1) == 0;
        if (!known)
            height = SEC_UNKNOWN_HEIGHT;
        // The first and last points give the two ends of the section, so the order of the profile
        // points matters.
        SEC_AddSection(&set->align, k, &s, s.station, height, s.profile[0].L, s.profile[s.profile.GetSize() - 1].L);
        // Only known heights widen the extent; the placeholder for an unknown height would distort
        // it. A design height of 12.5 with a point at H -0.3 gives 12.2.
        if (known)
            for (INT_PTR p = 0; p < s.profile.GetSize(); ++p) {
                double z = height + s.profile[p].H;
                ext[4] = fmin(ext[4], z);
                ext[5] = fmax(ext[5], z);
            }
    }
    // The extent holds the lowest and highest Y in 0 and 1, X in 2 and 3, and height in 4 and 5.
    // The plan part grows from the section ends, so a set without sections leaves it unchanged.
    const SECTION_LIST& list = set->align.sectionLists[k];
    for (INT_PTR i = 0; i < list.GetSize(); ++i) {
        const SECTION_RECORD& r = list[i];
        ext[0] = fmin(ext[0], fmin(r.leftY, r.rightY));
        ext[1] = fmax(ext[1], fmax(r.leftY, r.rightY));
        ext[2] = fmin(ext[2], fmin(r.leftX, r.rightX));
        ext[3] = fmax(ext[3], fmax(r.leftX, r.rightX));
    }
    return true;
}

// Case does not matter. The length test keeps the pointer from going before the start of a short
// name.
bool EndsWithXml(const char* file)
{
    size_t n = strlen(file);
    return n >= 4 && _stricmp(file + n - 4, ".xml") == 0;
}

// sectionWork holds the address of the group and not its index. It survives the removal of other
// groups, but has to be set anew when its own group is destroyed. An index out of range, as with
// an empty list, clears it.
void SetCurrentGroup(REGISTERED_DATA_CLASS* d, INT_PTR index)
{
    d->sectionWork = index >= 0 && index < d->sectionGroups.GetSize() ? (long long)(INT_PTR)d->sectionGroups[index] : 0;
}

void CannotProcess(const char* text) { Box(text, "処理不能", MB_OK | MB_ICONHAND | MB_TASKMODAL); }

// Reads the file into a new group and builds it; the index of the group, or -1 (after the
// messages) with the data object as it was.
int LoadFile(REGISTERED_DATA_CLASS* data, const char* file)
{
    if (!file || !EndsWithXml(file)) {
        CannotProcess("管理データではありません\nTSFormControlData を選択して下さい");
        return -1;
    }
    // State that refuse puts back. Anything further that the load changes before its last check
    // needs saving here as well.
    const long long previousCurrent = data->sectionWork;
    const INT_PTR previousEntries = data->sectionEntries.GetSize();
    double previousExtent[6];
    memcpy(previousExtent, data->designExtent, sizeof previousExtent);
    short kind = 0;
    SECTION_GROUP_RECORD* g = CTRL_ReadControlDataGroup(file, &kind);
    // The group joins the list before its kind is checked, so from here on a failure has to leave
    // through refuse.
    INT_PTR index = data->sectionGroups.Add(g);
    SetCurrentGroup(data, index);

    // Undoes the load and returns -1. Passing no text skips the message. The message comes first,
    // while the group it may describe still exists. Entries are removed from the end so that
    // RemoveAt does not shift those still to be visited, and the group leaves the list before it
    // is destroyed.
    auto refuse = [&](const char* text) {
        if (text)
            CannotProcess(text);
        for (INT_PTR i = data->sectionEntries.GetSize() - 1; i >= previousEntries; --i) {
            DATA_FreeSectionEntry(&data->sectionEntries[i]);
            data->sectionEntries.RemoveAt(i);
        }
        data->sectionGroups.RemoveAt(index);
        CTRL_DestroyGroup(g);
        data->sectionWork = previousCurrent;
        memcpy(data->designExtent, previousExtent, sizeof previousExtent);
        return -1;
    };
    if (kind != XML_ROOT_CONTROL && kind != XML_ROOT_ROADGM)
        return refuse("管理データではありません\nTSFormControlData を選択して下さい");

    CD_GROUP* cg = BuildRecord(g, file);
    g->construction = cg;
    if (cg->routes.GetSize() == 0)
        return refuse("管理データに平面線形がありません");

    // Datum and zone of the file, checked before anything is built.
    const ROADGM_CRS* crs = cg->routes[0]->crs;
    // Takes the first reader that has data, even one BuildRecord skipped for having no alignments.
    // The first route's system is the starting value.
    for (INT_PTR r = 0; r < g->roadGmReaders.GetSize(); ++r)
        if (g->roadGmReaders[r] && g->roadGmReaders[r]->data) {
            crs = &g->roadGmReaders[r]->data->crs;
            break;
        }
    const int datum = CD_DatumOfText(crs->GeodeticDatum);
    const int zone = CD_ZoneOfText(crs->HorizontalCoordinateSystem);
    // Zone 0, none given, goes through and leaves the current zone alone. An unknown datum text is
    // not refused either; it keeps the current datum.
    if (zone < 0) {
        CString t;
        t.Format("管理データの座標系番号 [ %s ] が正しくありません\n（1 から 19 の平面直角座標系を指定して下さい）",
                 (const char*)crs->HorizontalCoordinateSystem);
        return refuse(t);
    }

    // Only control data brings its sections along; a RoadGM file registers the alignments and
    // profiles alone.
    const bool sections = kind == XML_ROOT_CONTROL;
    bool heightsMissing = false;
    for (INT_PTR r = 0; r < cg->routes.GetSize(); ++r) {
        CD_ROUTE* route = cg->routes[r];
        for (INT_PTR s = 0; s < route->sets.GetSize(); ++s) {
            CD_SET* set = route->sets[s];
            // One layer entry for each set, added before the set is built so that refuse removes
            // it too if the build fails.
            INT_PTR e = data->sectionEntries.GetSize();
            data->sectionEntries.SetSize(e + 1);
            SECTION_LAYER_ENTRY& entry = data->sectionEntries[e];
            entry.group = (short)index;
            // Despite the field names, alignmentSet holds the route's index and alignment the
            // index of the set within that route.
            entry.alignmentSet = (short)r;
            entry.alignment = (short)s;
            entry.shown = 1;
            entry.file = file;
            entry.name = cg->dataName + "  " + route->name + "  " + set->name;
            if (APP_ProgressWindow)
                APP_OpenProgress(APP_ProgressWindow, APP_BoxOwner(), "施工管理ﾃﾞｰﾀ入力中", 0, 5, 2, 0, 1.0);
            CString problem;
            bool ok = BuildSet(data, set, sections, &problem, &heightsMissing);
            // Closed before the result is looked at, so the window does not stay open behind the
            // message of a refusal.
            if (APP_ProgressWindow)
                APP_CloseProgress(APP_ProgressWindow);
            if (!ok) {
                CString t;
                t.Format("施工管理データを登録できません\n\n路線： %s\n中心線： %s\n%s", (const char*)route->name,
                         (const char*)set->name, (const char*)problem);
                return refuse(t);
            }
        }
    }
    // This is a notice and not a refusal: the sections are kept with unknown heights.
    if (heightsMissing)
        Box("縦断線形計画が登録されていません\n", "処理不能", MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
    // The shared coordinate system changes only once every set is built, so a refused file leaves
    // it as it was. Datum and zone are both set before the one call that applies them.
    if (datum >= 0)
        CRS_Current.datum = (uint8_t)datum;
    if (zone > 0)
        CRS_Current.zone = (uint8_t)zone;
    if (datum >= 0 || zone > 0)
        CRS_ApplyDatumZone();
    return (int)index;
}

}  // namespace

// ---- plan conversion ------------------------------------------------------------------------

void CD_ClothoidBlock(double A, double R, double* L, double* X, double* Y, double* tau, double* XM, double* RdR,
                      double* TL)
{
    *L = A * A / R;
    // The series run in powers of L / R. For A 100 and R 200: L 50, q 0.25, tau 0.125, X about
    // 49.922, Y about 2.081. XM and RdR locate the centre of the circle from the straight end. TL
    // is the distance along the straight's tangent to where the end tangent crosses it, here about
    // 33.36.
    const double q = *L / R, q2 = q * q, q4 = q2 * q2, q6 = q4 * q2;
    *X = *L * (1 - q2 / 40 + q4 / 3456 - q6 / 599040);
    *Y = *L * *L / (6 * R) * (1 - q2 / 56 + q4 / 7040 - q6 / 1612800);
    *tau = *L / (2 * R);
    *XM = *X - R * sin(*tau);
    *RdR = *Y + R * cos(*tau);
    *TL = *X - *Y / tan(*tau);
}

int CD_CurveIP(double sx, double sy, double ex, double ey, double R, int direction, double* ipx, double* ipy)
{
    if (direction != 0 && direction != 1)
        return 1;
    // The negated test refuses a NaN radius as well. Coinciding points have no chord and thus no
    // side for the centre.
    if (!(R >= GEO_TOLERANCE) || (fabs(ex - sx) < GEO_TOLERANCE && fabs(ey - sy) < GEO_TOLERANCE))
        return 1;
    double ax, ay, bx, by;
    // The possible centres lie at distance R from both points. Points a diameter apart or more do
    // not give two of them, so this fails at half a circle; CD_ConvertPlan therefore calls it only
    // for smaller turns.
    if (GEO_IntersectCircles(sx, sy, R, ex, ey, R, &ax, &ay, &bx, &by) != 2)
        return 1;
    double fx, fy;
    if (GEO_ProjectPointOnLine(sx, sy, ex, ey, ax, ay, &fx, &fy) != 1)
        return 1;
    // Right of the chord for a clockwise curve, left for a counter-clockwise one.
    const double crossA = (ex - sx) * (ay - sy) - (ey - sy) * (ax - sx);
    const bool aRight = crossA > 0;
    double cx = ax, cy = ay;
    if ((direction == 0) != aRight)
        cx = bx, cy = by;
    // Tangents stand at right angles to the radii; the one at the end is taken backwards, towards
    // the IP. From (0,0) to (100,0), R 100, clockwise: the centre is (50, 86.6), the tangents run
    // at 330 and 210 degrees, and they meet at (50, -28.87).
    const double sign = direction == 0 ? 1.0 : -1.0;
    const double ts = ALIGN_Azimuth(cx, cy, sx, sy) + sign * kPi / 2;
    const double te = ALIGN_Azimuth(cx, cy, ex, ey) - sign * kPi / 2;
    return GEO_IntersectLinesByAngle(sx, sy, ts, ex, ey, te, ipx, ipy) ? 0 : 1;
}

int CD_ConvertPlan(const CD_SET* set, CArray<CD_POINT, CD_POINT&>* points, CArray<CD_ELEMENT, CD_ELEMENT&>* elements,
                   CArray<CD_IP, const CD_IP&>* ips, CString* problem, CArray<ALIGN_PART, const ALIGN_PART&>* parts)
{
    if (parts)
        parts->RemoveAll();
    CString dummy;
    // With a stand-by text the code below can write its reason without testing for NULL.
    if (!problem)
        problem = &dummy;
    points->RemoveAll();
    elements->RemoveAll();
    ips->RemoveAll();
    if (!set->source) {
        problem->Format("平面線形がありません");
        return 1;
    }
    const ROADGM_HORIZONTAL& h = set->source->horizontal;
    points->SetSize(h.elementPnts.GetSize());
    for (INT_PTR i = 0; i < h.elementPnts.GetSize(); ++i) {
        const ROADGM_ELEMENT_PNT& p = h.elementPnts[i];
        (*points)[i].name = p.Name;
        (*points)[i].x = p.x;
        (*points)[i].y = p.y;
        if (!Usable(p.x) || !Usable(p.y)) {
            problem->Format("要素点 [ %s ] の座標に誤りがあります", (const char*)p.Name);
            return 1;
        }
    }
    const INT_PTR ne = h.gmElements.GetSize();
    if (ne == 0) {
        problem->Format("平面線形の要素がありません");
        return 1;
    }
    elements->SetSize(ne);
    for (INT_PTR i = 0; i < ne; ++i) {
        const ROADGM_GM_ELEMENT& g = h.gmElements[i];
        CD_ELEMENT& e = (*elements)[i];
        e.name = g.Name;
        e.startName = g.StartElementPnt;
        e.endName = g.EndElementPnt;
        e.rotation = g.param.direction ? "ccw" : "CW";
        e.ccw = g.param.direction ? 1 : 0;
        e.R1 = e.R2 = e.A = 0;
        e.length = g.param.Length;
        bool bad = false;
        if (g.kind == ROADGM_CURVE) {
            e.R1 = g.param.Radius;
            // An absent radius is DBL_MAX and fails here; an arc cannot do without one.
            bad = !Usable(e.R1) || e.R1 <= 0;
        } else if (g.kind == ROADGM_CLOTHOID) {
            // An absent radius is the straight side (infinite radius).
            e.R1 = g.param.StartRadius == DBL_MAX ? 0.0 : g.param.StartRadius;
            e.R2 = g.param.EndRadius == DBL_MAX ? 0.0 : g.param.EndRadius;
            e.A = g.param.A;
            // One radius may be 0 for the straight side, but not both, since the curvature would
            // then not change.
            bad = !Usable(e.A) || e.A <= 0 || !Usable(e.R1) || !Usable(e.R2) || e.R1 < 0 || e.R2 < 0 ||
                  (e.R1 == 0 && e.R2 == 0);
        } else if (g.kind != ROADGM_LINE) {
            bad = true;
        }
        if (bad) {
            problem->Format("要素 [ %s ] の数値に誤りがあります", (const char*)g.Name);
            return 1;
        }
    }
    // Point names of the elements (each element writes only its own entry).
    const INT_PTR np = points->GetSize();
    // These pointers hold as long as the two arrays are not resized, and nothing below does so.
    CD_ELEMENT* E = elements->GetData();
    const CD_POINT* P = points->GetData();
#pragma omp parallel for if (ne > 1000)
    for (INT_PTR i = 0; i < ne; ++i) {
        E[i].start = E[i].end = -1;
        for (INT_PTR k = 0; k < np; ++k) {
            // With duplicate names the first point in the file wins.
            if (E[i].start < 0 && P[k].name == E[i].startName)
                E[i].start = (int)k;
            if (E[i].end < 0 && P[k].name == E[i].endName)
                E[i].end = (int)k;
        }
    }
    // Reported after the parallel loop, so a single thread writes the text and the first bad
    // element in file order is named.
    for (INT_PTR i = 0; i < ne; ++i)
        if (E[i].start < 0 || E[i].end < 0) {
            problem->Format("要素 [ %s ] の要素点 [ %s ] がありません", (const char*)E[i].name,
                            (const char*)(E[i].start < 0 ? E[i].startName : E[i].endName));
            return 1;
        }
    // The exact parts of the elements, each from its start point.
    CArray<ALIGN_PART, const ALIGN_PART&> made;
    // Built even when the caller asks for no parts, because the IP chain below takes its turns and
    // tangents from them.
    if (BuildParts(E, ne, P, &made, problem))
        return 1;
    if (parts)
        parts->Copy(made);
    // An element point enters the chain with zero radius and clothoid values, that is, without a
    // curve.
    auto named = [&](int point) {
        CD_IP ip = {(short)point, P[point].x, P[point].y, 0, 0, 0};
        ips->Add(ip);
    };
    // The IP chain shown on the plan: the element points and the IPs of the curves.
    named(E[0].start);
    // Parts keep the order of the elements, so one index moving forward pairs them. An element
    // without a part was a straight too short to follow, and it adds just its end point.
    INT_PTR at = 0;  // the part of element i
    for (INT_PTR i = 0; i < ne; ++i) {
        const CD_ELEMENT& e = E[i];
        const CD_POINT& s = P[e.start];
        const CD_POINT& t = P[e.end];
        const ALIGN_PART* part = at < made.GetSize() && made[at].element == (int)i ? &made[at++] : nullptr;
        if ((e.A == 0 && e.R1 == 0) || !part) {
            named(e.end);
            continue;
        }
        CD_IP ip = {-1, 0, 0, 0, 0, 0};
        if (e.A == 0) {
            const double turn = fabs(part->k0) * part->length;
            // Close to half a circle the end tangents are nearly parallel, and beyond it they meet
            // on the wrong side. Such arcs go to the other branch.
            if (turn < kPi - 1e-6) {
                if (CD_CurveIP(s.x, s.y, t.x, t.y, e.R1, e.ccw, &ip.x, &ip.y)) {
                    problem->Format("円曲線 [ %s ] の交点を求められません（半径 %.4f）", (const char*)e.name, e.R1);
                    return 1;
                }
                ip.R = e.R1;
            } else {
                // Half a circle or more has no IP of its own: two IPs, one for each half.
                const double half = part->length / 2.0, T = e.R1 * tan(turn / 4.0);
                double mx, my, maz;
                ALIGN_PartPoint(*part, half, &mx, &my, &maz);
                CD_IP first = {-1, s.x + T * cos(part->azimuth), s.y + T * sin(part->azimuth), 0, e.R1, 0};
                ips->Add(first);
                ip.x = mx + T * cos(maz), ip.y = my + T * sin(maz), ip.R = e.R1;
            }
        } else if (e.R1 > 0 && e.R2 > 0) {
            // Between two radii: the IP where its end tangents meet (the parts hold the curve).
            const double a0 = part->azimuth, a1 = part->eazimuth;
            // Parallel tangents have no meeting point; the plan then runs straight to the end
            // point, and the exact parts are unaffected.
            if (!GEO_IntersectLinesByAngle(s.x, s.y, a0, part->ex, part->ey, a1, &ip.x, &ip.y)) {
                named(e.end);
                continue;
            }
        } else {
            double A = e.A, R, L, X, Y, tau, XM, RdR, TL;
            // The formulas measure from the straight end of the clothoid, so the radius is taken
            // from whichever end has one.
            const bool entering = e.R1 == 0;
            R = entering ? e.R2 : e.R1;
            CD_ClothoidBlock(A, R, &L, &X, &Y, &tau, &XM, &RdR, &TL);
            // Angle at the straight end between the tangent and the chord, about 0.0417 for A 100
            // and R 200.
            const double sigma = asin(Y / sqrt(X * X + Y * Y));
            if (!isfinite(TL) || !isfinite(sigma)) {
                problem->Format("クロソイド [ %s ] の数値に誤りがあります", (const char*)e.name);
                return 1;
            }
            // The IP lies TL from the straight end on its tangent. A clockwise curve bends to the
            // right, so the tangent is sigma to the left of the chord. Seen backwards from the end
            // of a leaving clothoid the bend is mirrored, so the sign changes there.
            if (entering) {
                const double v = ALIGN_Azimuth(s.x, s.y, t.x, t.y);
                const double dir = e.ccw ? v + sigma : v - sigma;
                GEO_PolarPoint(s.x, s.y, dir, TL, &ip.x, &ip.y);
                ip.A1 = A;
            } else {
                const double v = ALIGN_Azimuth(t.x, t.y, s.x, s.y);
                const double dir = e.ccw ? v - sigma : v + sigma;
                GEO_PolarPoint(t.x, t.y, dir, TL, &ip.x, &ip.y);
                ip.A2 = A;
            }
            ip.R = R;
        }
        ips->Add(ip);
        named(e.end);
    }
    return 0;
}

void CD_RegisterIPs(ALIGN_SET* set, INT_PTR alignment, const CArray<CD_IP, const CD_IP&>* ips,
                    const CArray<CD_POINT, CD_POINT&>* points)
{
    ALIGN_ResetRecord(set, alignment);
    // Counts the unnamed IPs alone, so the names run newIP1, newIP2 without gaps along the
    // alignment and start again for the next one.
    int counter = 0;
    for (INT_PTR i = 0; i < ips->GetSize(); ++i) {
        const CD_IP& ip = (*ips)[i];
        CString name;
        if (ip.nameIndex >= 0 && ip.nameIndex < points->GetSize())
            name = (*points)[ip.nameIndex].name;
        else
            name.Format("newIP%d", ++counter);
        ALIGN_AddIP(set, alignment, name, ip.x, ip.y, ip.A1, ip.R, ip.A2);
    }
}

INT_PTR CD_BuildVertical(CD_SET* set)
{
    set->vertical.RemoveAll();
    if (!set->source || set->source->verticals.GetSize() == 0)
        return 0;
    // Only the first vertical alignment of the set is used.
    const ROADGM_VERTICAL& v = set->source->verticals[0];
    const INT_PTR n = v.pvis.GetSize();
    // Sized before the loop, so each pass writes its own entry and the array does not move under
    // the threads.
    set->vertical.SetSize(n);
    CD_PVI* out = set->vertical.GetData();
    const ROADGM_PVI* in = v.pvis.GetData();
    int bad = 0;
#pragma omp parallel for reduction(+ : bad) if (n > 1000)
    for (INT_PTR i = 0; i < n; ++i) {
        out[i].station = in[i].CumulativeDist;
        out[i].height = out[i].heightCopy = in[i].E;
        out[i].grade = 0;
        // An absent curve length means a plain break of grade. It has to become 0 here, or the
        // test below would refuse it.
        out[i].curveLength = in[i].VCL == DBL_MAX ? 0.0 : in[i].VCL;
        if (!Usable(out[i].station) || !Usable(out[i].height) || !Usable(out[i].curveLength) || out[i].curveLength < 0)
            bad += 1;
    }
    if (bad)
        return -1;
    // Runs after the parallel loop because each grade needs the next PVI too. Stations must
    // strictly increase: a repeated one would divide by zero, and CD_ProfileHeight searches in
    // this order. Grades are in percent, so a rise from 10 to 11 over 50 gives 2. The last PVI
    // keeps grade 0.
    for (INT_PTR i = 0; i + 1 < n; ++i) {
        const double ds = out[i + 1].station - out[i].station;
        if (!(ds > 0))
            return -1;
        out[i].grade = (out[i + 1].height - out[i].height) / ds * 100.0;
    }
    return n;
}

int CD_ProfileHeight(double station, const CArray<CD_PVI, const CD_PVI&>* vertical, double* height, int quiet)
{
    const INT_PTR n = vertical->GetSize();
    if (n == 0) {
        if (!quiet)
            Box("縦断線形計画が登録されていません\n", "処理不能", MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
        return 1;
    }
    const CD_PVI* p = vertical->GetData();
    // Outside the profile the result is 1 without a message, even when not quiet; heights are not
    // extended beyond the end PVIs.
    if (station < p[0].station || station > p[n - 1].station)
        return 1;
    // Grade lines (a PVI's own height at its station), with a parabola of length VCL centred on
    // each intermediate PVI: there the height is on the parabola, the PVI's station included.
    INT_PTR i = 0;
    // Stops at the grade line that starts at or before the station and ends at or after it.
    while (i + 1 < n && station > p[i + 1].station)
        ++i;
    double h = p[i].height + p[i].grade * 0.01 * (station - p[i].station);
    // Takes the stored height at the next PVI, free of the rounding of the grade calculation.
    if (i + 1 < n && station == p[i + 1].station)
        h = p[i + 1].height;
    // The first and last PVIs have a grade line on one side only, so a curve length given there is
    // ignored.
    for (INT_PTR j = 1; j + 1 < n; ++j) {
        const double L = p[j].curveLength;
        if (!(L > 0))
            continue;
        const double begin = p[j].station - L / 2;
        // The ends of the curve are left out because parabola and grade line agree there.
        if (station <= begin || station >= p[j].station + L / 2)
            continue;
        const double g1 = p[j - 1].grade * 0.01, g2 = p[j].grade * 0.01;
        const double x = station - begin;
        // A PVI at station 100 with height 10, grades +2 and -2 percent and L 40: the curve begins
        // at 80, and at 100 x is 20, so h = 10 - 0.4 + 0.4 - 0.2 = 9.8. The first curve that
        // covers the station decides.
        h = p[j].height - g1 * L / 2 + g1 * x + (g2 - g1) / (2 * L) * x * x;
        break;
    }
    *height = h;
    return 0;
}

// ---- datum and zone of a file ---------------------------------------------------------------

int CD_DatumOfText(const char* text)
{
    CString t(text ? text : "");
    if (t == "JGD2000")
        return 1;
    if (t == "JGD2011")
        return 2;
    if (t == "TD")
        return 0;
    if (t == "WGS84")
        return 3;
    return -1;
}

// "9" and "09" give 9, and other text before the number is passed over. "20", "0" and a text
// without digits give -1, which makes LoadFile refuse the file.
int CD_ZoneOfText(const char* text)
{
    if (!text)
        return 0;
    // The first run of digits in the text; blanks alone give none.
    const char* p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    if (!*p)
        return 0;
    const char* d = p;
    while (*d && !(*d >= '0' && *d <= '9')) {
        const unsigned char c = (unsigned char)*d;
        // Steps over both bytes of the character. The test of d[1] keeps a lone lead byte at the
        // end from carrying the pointer past the terminator.
        if (((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) && d[1])
            ++d;  // double-byte character
        ++d;
    }
    if (!*d)
        return -1;
    int v = 0, digits = 0;
    // Three digits at most, so a long run cannot overflow v. A digit left over makes the result
    // -1, so "0009" is refused too.
    while (*d >= '0' && *d <= '9' && digits < 3)
        v = v * 10 + (*d++ - '0'), ++digits;
    return v >= 1 && v <= 19 && !(*d >= '0' && *d <= '9') ? v : -1;
}

// ---- commands -------------------------------------------------------------------------------

int ALIGN_LoadControlData(REGISTERED_DATA_CLASS* data, const char* file)
{
    int index = LoadFile(data, file);
    if (index < 0)
        return 1;
    data->sectionDisplay.shown = 1;
    GLIB_ZoomToDataExtent();
    return 0;
}

int ALIGN_LoadControlDataForRestore(REGISTERED_DATA_CLASS* data, const char* file) { return LoadFile(data, file); }

// An index out of range throws. Redrawing is left to the caller.
void ALIGN_RemoveGroup(REGISTERED_DATA_CLASS* d, INT_PTR index)
{
    if (index < 0 || index >= d->sectionGroups.GetSize())
        AfxThrowInvalidArgException();
    SECTION_GROUP_RECORD* g = d->sectionGroups[index];
    // Noted before the group is destroyed, while its address still identifies it.
    const bool wasCurrent = d->sectionWork == (long long)(INT_PTR)g;
    for (INT_PTR i = d->sectionEntries.GetSize() - 1; i >= 0; --i) {
        SECTION_LAYER_ENTRY& e = d->sectionEntries[i];
        if (e.group == index) {
            DATA_FreeSectionEntry(&e);
            d->sectionEntries.RemoveAt(i);
        } else if (e.group > index) {
            // Entries refer to groups by index: when group 1 goes, the entries of group 3 must say
            // 2, or they would show another group's data.
            e.group = (short)(e.group - 1);
        }
    }
    d->sectionGroups.RemoveAt(index);
    CTRL_DestroyGroup(g);
    // The first remaining group becomes the current one; with none left the current group is
    // cleared.
    if (wasCurrent)
        SetCurrentGroup(d, 0);
}

// With every entry going as well, no renumbering is needed. Each group leaves the list before it
// is destroyed, so the list does not hold a dead pointer.
void ALIGN_RemoveAllGroups(REGISTERED_DATA_CLASS* d)
{
    while (d->sectionGroups.GetSize() > 0) {
        SECTION_GROUP_RECORD* g = d->sectionGroups[d->sectionGroups.GetSize() - 1];
        d->sectionGroups.RemoveAt(d->sectionGroups.GetSize() - 1);
        CTRL_DestroyGroup(g);
    }
    for (INT_PTR i = 0; i < d->sectionEntries.GetSize(); ++i)
        DATA_FreeSectionEntry(&d->sectionEntries[i]);
    d->sectionEntries.RemoveAll();
    d->sectionWork = 0;
}

namespace {
int ChooseControlDataFile(CString* out)
{
    GLIB_EraseCursor();
    DATA_OPEN_FILE what = {"計画モデルの入力", "xml\0*.xml\0すべてのﾌｧｲﾙ(*.*)\0*.*\0", "", "xml", APP_BoxOwner()};
    return DATA_ChooseOpenFile(what, out) ? 0 : 1;
}
}  // namespace

void ALIGN_RegisterControlData()
{
    REGISTERED_DATA_CLASS* d = DATA_Registered;
    if (!d)
        return;
    CString file;
    // Nothing was chosen, so nothing changes and no message is shown. Errors in a chosen file are
    // reported by the load itself.
    if (ChooseControlDataFile(&file))
        return;
    ALIGN_LoadControlData(d, file);
}

void ALIGN_DeleteControlData()
{
    REGISTERED_DATA_CLASS* d = DATA_Registered;
    if (!d)
        return;
    if (d->sectionGroups.GetSize() == 0) {
        CannotProcess("管理データは登録されていません");
        return;
    }
    DLG_STRINGS names;
    for (INT_PTR i = 0; i < d->sectionGroups.GetSize(); ++i) {
        // A group without a construction record still gets an empty name, because the position
        // chosen in this list is used as the group's index.
        CD_GROUP* cg = CD_GroupOf(d->sectionGroups[i]);
        names.Add(cg ? (const char*)cg->dataName : "");
    }
    int result = CONSTRUCT_ChooseLayerToDelete(names);
    if (result == CONSTRUCT_DELETE_ALL)
        ALIGN_RemoveAllGroups(d);
    else if (result >= 0 && result < d->sectionGroups.GetSize())
        ALIGN_RemoveGroup(d, result);
    else
        return;
    // Reached only after a removal; leaving the dialog without a choice returns above and spares
    // the redraw.
    DATA_Reopen3DView(d);
    GLIB_RedrawWindow();
}
