// The point-cloud readers in one table: for each file kind its button of the import dialog, the
// extensions that choose it, its default layout, whether its files carry a scanner origin, and
// its read function. The import dialog, the file chooser and the registration all read it, so
// that a new format is one row here (and its reader).
#pragma once
#include <string>

struct POINT_LAYER_RECORD;

struct IMP_READER_ENTRY {
    unsigned char kind;     // IMP_KIND_*
    int control;            // radio button of the import dialog (IMP_ID_*)
    const char* caption;    // the button's caption
    const char* offered;    // extensions the file chooser offers, ';' between them
    const char* alsoTaken;  // further extensions that choose this reader, not offered
    const char* layout;     // default format; null: by the column count of the file
    bool needsLayout;       // the dialog refuses an empty format
    bool skipsLines;        // leading lines may be skipped
    bool scannerOrigin;     // the layer keeps the scanner origin its files carry
    long (*read)(POINT_LAYER_RECORD* layer);  // > 0 on success, <= 0 when nothing was read
};

// The read functions, one file each in this folder (each returns > 0 on success, <= 0 when the
// file contributed nothing).
long IMP_ReadTextPoints(POINT_LAYER_RECORD* layer);
long IMP_ReadPtsPoints(POINT_LAYER_RECORD* layer);
long IMP_ReadPtxPoints(POINT_LAYER_RECORD* layer);
long IMP_ReadLasPoints(POINT_LAYER_RECORD* layer);
long IMP_ReadRdsPoints(POINT_LAYER_RECORD* layer);
long IMP_ReadCl3Points(POINT_LAYER_RECORD* layer);
long IMP_ReadLandXmlPoints(POINT_LAYER_RECORD* layer);

// The readers in the order of the dialog's buttons.
extern const IMP_READER_ENTRY IMP_READERS[];
extern const int IMP_READER_COUNT;

// The entry of a kind or of a dialog button; null when there is none.
const IMP_READER_ENTRY* IMP_ReaderOfKind(unsigned char kind);
const IMP_READER_ENTRY* IMP_ReaderOfControl(int control);
// The reader a file name chooses by its extension (any case); the text reader for the others.
const IMP_READER_ENTRY* IMP_ReaderOfFileName(const char* fileName);
// The file chooser's filter: every offered extension under one name, then all files.
std::string IMP_ReaderChooserFilter();
