// Cross-section records, design profiles from composed points, typed sections, widest widths
// and the plan drawing of section lines.
#include "construct/sec_data.h"

#include <float.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "sys/sys_gui_thread.h"
#include "sys/msg_box.h"
#include "construct/cd_data.h"
#include "data/ctrl_data.h"
#include "data/registered_data.h"
#include "glib/glib.h"
#include "glib/glib_input.h"
#include "glib/glib_input_fields.h"
#include "glib/glib_msgline.h"
#include "survey3d/geo_2d.h"

namespace {

// Tells whether a byte starts a two-byte Shift_JIS character. The values between the two ranges
// are single-byte characters.
inline bool IsLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

}  // namespace

// Copies as many whole characters as fit in SEC_NAME_SIZE - 1 bytes and terminates the name. If
// one byte is free and a two-byte character follows, the copy stops there instead of keeping half
// of it. A null name gives an empty one.
void SEC_SetName(SECTION_RECORD* r, const char* name)
{
    size_t n = 0;
    const unsigned char* s = (const unsigned char*)(name ? name : "");
    while (s[n]) {
        // A lead byte right before the terminator counts as one byte, so the loop cannot step over
        // the end of the string.
        size_t step = IsLead(s[n]) && s[n + 1] ? 2 : 1;
        if (n + step > (size_t)SEC_NAME_SIZE - 1)
            break;
        n += step;
    }
    memcpy(r->name, s, n);
    r->name[n] = 0;
}

// Turns relative points into offsets L and heights H, and appends them to the profile from the
// outermost left point through the centre to the outermost right one. With a centre at (0, 0), a
// left point of type 1 with step 5 and change -2 gives (-5, -0.1); a further left point of type 0
// with step 1 and change 0.2 gives (-6, 0.1). The result is the size of the whole profile,
// including earlier entries.
INT_PTR SEC_BuildProfile(CTRL_COMPOSED_PNT* points, INT_PTR count, CArray<Z_LH, const Z_LH&>* profile)
{
    if (count < 2)
        return profile->GetSize();
    CArray<Z_LH, const Z_LH&> left, right;
    Z_LH centre = {0.0, 0.0};
    bool haveCentre = false;
    Z_LH previous = {0.0, 0.0};
    int previousLocation = -1;
    for (INT_PTR i = 0; i < count; ++i) {
        CTRL_COMPOSED_PNT& p = points[i];
        // The rounding is written back into the caller's points.
        p.step = GEO_RoundDecimals(p.step, 4);
        p.change = GEO_RoundDecimals(p.change, 4);
        const int location = p.location;
        // A point continues from the one before it only when both have the same location;
        // otherwise it starts again from the centre, which is (0, 0) until a centre point has been
        // read.
        const Z_LH base = location == previousLocation ? previous : centre;
        const double side = location == 1 ? -1.0 : 1.0;
        Z_LH q = base;
        if (p.dataType == 0) {
            q.L = base.L + side * p.step;
            q.H = base.H + p.change;
        } else if (p.dataType == 1) {
            q.L = base.L + side * p.step;
            q.H = base.H + p.step * p.change * 0.01;
        } else {
            // Here the step is a height and the change the horizontal distance per unit of height.
            // The sign of the step affects H alone: step -3 and change 1.5 on the right side go
            // down 3 and out 4.5.
            q.H = base.H + p.step;
            q.L = base.L + side * fabs(p.step) * p.change;
        }
        q.L = GEO_RoundDecimals(q.L, 4);
        q.H = GEO_RoundDecimals(q.H, 4);
        if (location == 0) {
            centre = q;
            haveCentre = true;
        } else if (location == 1) {
            left.Add(q);
        } else {
            right.Add(q);
        }
        previous = q;
        previousLocation = location;
    }
    // Left points were collected from the centre outwards, so they are added in reverse.
    for (INT_PTR i = left.GetSize() - 1; i >= 0; --i)
        profile->Add(left[i]);
    if (haveCentre)
        profile->Add(centre);
    for (INT_PTR i = 0; i < right.GetSize(); ++i)
        profile->Add(right[i]);
    return profile->GetSize();
}

INT_PTR SEC_CopySections(CD_SET* set)
{
    set->sections.RemoveAll();
    const INT_PTR n = set->readerSections.GetSize();
    set->sections.SetSize(n);
    for (INT_PTR i = 0; i < n; ++i) {
        const CTRL_XSECTION* x = set->readerSections[i];
        CD_SECTION& s = set->sections[i];
        s.name = x->name;
        s.station = x->cumulativeDist;
        // Bit 0 marks a section change and bit 1 a control section; a section that is both gets 3.
        s.flags = (unsigned char)((x->xSectChg ? 1 : 0) | (x->controlSect ? 2 : 0));
        s.profile.RemoveAll();
        for (INT_PTR f = 0; f < x->buildForms.GetSize(); ++f) {
            // The const is cast away because SEC_BuildProfile rounds the points in place, so the
            // reader's own data is changed too. The profiles of all forms are joined into one.
            CTRL_BUILD_FORM& form = const_cast<CTRL_BUILD_FORM&>(x->buildForms[f]);
            SEC_BuildProfile(form.composedPnts.GetData(), form.composedPnts.GetSize(), &s.profile);
        }
    }
    return n;
}

void SEC_AddSection(ALIGN_SET* set, INT_PTR alignment, const CD_SECTION* section, double station, double height,
                    double leftOffset, double rightOffset)
{
    SECTION_RECORD r;
    // Clearing with memset requires SECTION_RECORD to stay plain data; a member with a
    // constructor, such as a CString, would be corrupted.
    memset(&r, 0, sizeof r);
    SEC_SetName(&r, section->name);
    r.station = station;
    ALIGN_PointAtStation(&set->alignments[alignment], 0, nullptr, station, &r.x, &r.y, &r.azimuth);
    r.placedAzimuth = r.azimuth;
    r.z = height;
    SEC_SetEnds(&r, leftOffset, rightOffset);
    set->sectionLists[alignment].Add(r);
}

// Results: 0 a number, 1 cancelled or no prompt available, 2 any other input, 3 text that is not a
// number. The value is written only with 0, and a caller may ask again after 2 or 3.
int SEC_PromptNumber(const char* caption, const char* text, double* value)
{
    // Without the message line's input nobody can answer: that is a cancel, not a key to wait on.
    if (!GLIB_PromptHook || !GLIB_Views[3].active)
        return 1;
    unsigned short code = GLIB_Prompt(20, nullptr, "%s（[ESC]:中止）%s", caption ? caption : "", text ? text : "");
    if (code == GLIB_INPUT_ENTER) {
        double v = 0;
        if (!GLIB_GetTypedNumber(1, &v)) {
            GLIB_ShowMessageBeep(1, "数値入力に誤りがあります。");
            return 3;
        }
        *value = v;
        return 0;
    }
    if (code == GLIB_INPUT_PICK || GLIB_IsLastInputEsc())
        return 1;
    return 2;
}

int SEC_SectionAtTypedStation(ALIGN_SET* set, INT_PTR alignment, double leftOffset, double rightOffset,
                              double* station, SECTION_RECORD* record)
{
    const ALIGN_RECORD& a = set->alignments[alignment];
    // DBL_MAX as the station means "ask the user". The loop repeats until a station within the
    // alignment is typed, and ends on result 1, which also covers a missing prompt.
    if (*station == DBL_MAX) {
        for (;;) {
            double v = 0;
            int r = SEC_PromptNumber("検査する", "断面の追加距離を入力して下さい。", &v);
            if (r == 1)
                return 1;
            if (r != 0)
                continue;
            if (v >= a.lowStation && v <= a.highStation) {
                *station = v;
                break;
            }
            MSG_Box(APP_BoxOwner(), "距離が不適当です\n再度入力して下さい", "警告",
                    MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
        }
    } else if (!(*station >= a.lowStation && *station <= a.highStation)) {
        return 1;
    }
    memset(record, 0, sizeof *record);
    record->station = *station;
    char name[64];
    // The station itself becomes the name: 12.5 gives "12.500000".
    snprintf(name, sizeof name, "%.6f", *station);
    SEC_SetName(record, name);
    int hint = 1;
    ALIGN_PointAtStation(&a, 1, &hint, *station, &record->x, &record->y, &record->azimuth);
    record->z = SEC_UNKNOWN_HEIGHT;
    SEC_SetEnds(record, leftOffset, rightOffset);
    return 0;
}

int SEC_TypedSection(ALIGN_SET* set, SECTION_RECORD* record)
{
    if (!set || set->alignments.GetSize() == 0) {
        MSG_Box(APP_BoxOwner(), "中心線が登録されていません\n先に登録して下さい", "ｴﾗｰ", MB_OK | MB_ICONHAND | MB_TASKMODAL);
        return 1;
    }
    double station = DBL_MAX;
    return SEC_SectionAtTypedStation(set, 0, 100.0, 100.0, &station, record);
}

void SEC_MaxSectionWidths(REGISTERED_DATA_CLASS* data, const SECTION_LAYER_ENTRY* entry, double* left,
                          double* right)
{
    // The start value doubles as the mark for "no section found", which cannot clash with a real
    // width because distances are not negative. A null entry, an unknown set or empty lists
    // therefore end in 50 on both sides.
    double l = -DBL_MAX, r = -DBL_MAX;
    CD_SET* set = entry ? CD_FindSet(data, entry->group, entry->alignmentSet, entry->alignment) : nullptr;
    if (set)
        for (INT_PTR k = 0; k < set->align.sectionLists.GetSize(); ++k) {
            const SECTION_LIST& list = set->align.sectionLists[k];
            for (INT_PTR i = 0; i < list.GetSize(); ++i) {
                const SECTION_RECORD& s = list[i];
                l = fmax(l, hypot(s.leftX - s.x, s.leftY - s.y));
                r = fmax(r, hypot(s.rightX - s.x, s.rightY - s.y));
            }
        }
    *left = l == -DBL_MAX ? 50.0 : l;
    *right = r == -DBL_MAX ? 50.0 : r;
}
