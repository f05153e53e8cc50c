// Reads a TEDIT list window for list output: the pane caption, the row width and the rows of the
// header, body and footer sets in display order, with the columns of their toggle and choice
// cells so that printing can mark them.
#include "ui/list_output.h"
#include "ui/tedit.h"
#include <algorithm>
#include <cstring>
#include <string>

namespace {

int CellKind(unsigned flags)
{
    if (flags & TEDIT_CELL_CHECK)
        return LIST_CELL_TOGGLE_BOX;
    if (flags & TEDIT_CELL_RADIO)
        return LIST_CELL_TOGGLE_CIRCLE;
    if (flags & TEDIT_CELL_DROPDOWN)
        return LIST_CELL_CHOICE;
    return (int)(flags & 0xFF);
}

void ReadSet(TEDIT_WINDOW* w, TEDIT_ROW_SET* s, std::vector<LIST_OUTPUT_ROW>* out)
{
    if (!s->texts || !s->order)
        return;
    const int width = std::max(0, w->rowWidth);
    for (int row = 0; row < s->count; ++row) {
        const char* text = TEDIT_RowText(w, s, row);
        if (!text)
            continue;
        LIST_OUTPUT_ROW r;
        // The stored text is exactly row width bytes; it ends early only at a zero byte.
        int n = 0;
        while (n < width && text[n])
            ++n;
        r.text = CString(std::string(text, n).c_str());
        const TEDIT_ROW_LAYOUT* l = TEDIT_RowLayout(w, s, row);
        const int cells = TEDIT_LayoutCellCount(l);
        for (int c = 0; c < cells; ++c) {
            const TEDIT_CELL_ATTR* a = TEDIT_CellAttr(w, l->cells[c]);
            if (!a)
                continue;
            r.cells.push_back(LIST_OUTPUT_CELL{CellKind(a->flags), l->columns[c], a->width});
        }
        out->push_back(r);
    }
}

}  // namespace

void LIST_ReadWindow(TEDIT_WINDOW* window, LIST_OUTPUT_SOURCE* source)
{
    *source = LIST_OUTPUT_SOURCE{};
    if (!window)
        return;
    char caption[257] = {};
    if (window->pane)
        GetWindowTextA(window->pane, caption, sizeof caption);
    source->caption = caption;
    source->rowWidth = window->rowWidth;
    TEDIT_ROW_SET* const saved = window->current;
    for (int set = 0; set < 3; ++set) {
        TEDIT_ROW_SET* s = TEDIT_SetOf(window, set);
        window->current = s;
        ReadSet(window, s, &source->sets[set]);
    }
    window->current = saved;
}
