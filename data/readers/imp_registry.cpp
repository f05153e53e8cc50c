// The table of the point-cloud readers.
#include "data/readers/imp_registry.h"

#include <string.h>

#include "data/imp_command.h"
#include "data/point_layer.h"

// Holds the rows from which a reader is chosen and the file chooser's filter is built. The lookups
// scan the table from the top and return a pointer to the first matching row, which stays valid
// because the table is static. The extension lists are walked by ForEachExtension, both to match a
// file name and to collect the patterns of the filter.
const IMP_READER_ENTRY IMP_READERS[] = {
    {IMP_KIND_TEXT, IMP_ID_TEXT, "TEXT", "ird;itb;txt;csv", "", nullptr, true, true, false, IMP_ReadTextPoints},
    {IMP_KIND_PTX, IMP_ID_PTX, "PTX", "ptx", "", "X,Y,Z,F,R,G,B", true, false, true, IMP_ReadPtxPoints},
    {IMP_KIND_PTS, IMP_ID_PTS, "PTS", "pts", "", "X,Y,Z,I,R,G,B", true, false, false, IMP_ReadPtsPoints},
    // A compressed LAS file goes to the LAS reader, which says it is compressed.
    {IMP_KIND_LAS, IMP_ID_LAS, "LAS", "las", "laz", "", false, false, false, IMP_ReadLasPoints},
    {IMP_KIND_LMS, IMP_ID_LMS, "LMS", "rds", "", "", false, false, false, IMP_ReadRdsPoints},
    {IMP_KIND_XML, IMP_ID_XML, "XML", "xml", "", "X,Y,Z", false, false, false, IMP_ReadLandXmlPoints},
    {IMP_KIND_CL3, IMP_ID_CL3, "CL3", "cl3", "", "", false, false, true, IMP_ReadCl3Points},
};
// Computed here because the header declares the array without a size, so other sources cannot
// apply sizeof to it.
const int IMP_READER_COUNT = (int)(sizeof IMP_READERS / sizeof IMP_READERS[0]);

const IMP_READER_ENTRY* IMP_ReaderOfKind(unsigned char kind)
{
    for (const IMP_READER_ENTRY& e : IMP_READERS)
        if (e.kind == kind)
            return &e;
    return nullptr;
}

const IMP_READER_ENTRY* IMP_ReaderOfControl(int control)
{
    for (const IMP_READER_ENTRY& e : IMP_READERS)
        if (e.control == control)
            return &e;
    return nullptr;
}

namespace {

// Calls f(extension, length) for each extension of a ';'-separated list.
template <class F>
void ForEachExtension(const char* list, F f)
{
    // An empty list makes no call. The text passed to f is not terminated at its length: for
    // "ird;itb" the first call gets a pointer to the whole list and 3.
    for (const char* p = list; *p;) {
        const char* end = strchr(p, ';');
        size_t len = end ? (size_t)(end - p) : strlen(p);
        f(p, len);
        p += len + (end ? 1 : 0);
    }
}

// True when one of the extensions of a list ends the file name.
bool EndsWithOneOf(const char* fileName, const char* list)
{
    size_t n = strlen(fileName);
    bool found = false;
    ForEachExtension(list, [&](const char* p, size_t len) {
        // The n >= len test keeps the pointer inside short names. For "data.PTX" and "ptx" the
        // comparison starts at offset 8 - 3 = 5 and ignores case.
        found = found || (len > 0 && n >= len && _strnicmp(fileName + n - len, p, len) == 0);
    });
    return found;
}

}  // namespace

// The first row that matches wins, so an extension listed in two rows would go to the upper one.
const IMP_READER_ENTRY* IMP_ReaderOfFileName(const char* fileName)
{
    for (const IMP_READER_ENTRY& e : IMP_READERS)
        if (EndsWithOneOf(fileName, e.offered) || EndsWithOneOf(fileName, e.alsoTaken))
            return &e;
    return IMP_ReaderOfKind(IMP_KIND_TEXT);
}

// Only the offered lists are used, so "laz" selects a reader by name but does not appear among the
// patterns.
std::string IMP_ReaderChooserFilter()
{
    std::string patterns;
    for (const IMP_READER_ENTRY& e : IMP_READERS)
        ForEachExtension(e.offered, [&](const char* p, size_t len) {
            if (!patterns.empty())
                patterns += ';';
            patterns += "*.";
            patterns.append(p, len);
        });
    std::string filter = "点群ﾌｧｲﾙ";
    // Appended as a character, since a "\0" literal would add nothing. The nulls separate names
    // from patterns, so the result must be passed on with its full length and not copied as a C
    // string.
    filter += '\0';
    filter += patterns;
    filter += '\0';
    filter += "すべてのﾌｧｲﾙ(*.*)";
    filter += '\0';
    filter += "*.*";
    // Together with the string's own terminator this gives the double null that ends a Windows
    // filter list.
    filter += '\0';
    return filter;
}
