// Control-data file entry of the control-data import: classifies an XML file by its root element
// and reads a TSFormControlData file into a management-section group, or a RoadGM file into a
// RoadGM reader kept in the control-data reader.
#pragma once
#include "data/ctrl_data.h"
#include "data/roadgm_reader.h"
#include "data/xml_reader.h"

class CONTROL_XML_CLASS : public TB_XML_CLASS {
public:
    CONTROL_XML_CLASS();
    ~CONTROL_XML_CLASS() override;

    unsigned char notOpened;   // 1 until the command has opened the inner reader's file
    short rootKind;            // result of XML_FindRoot
    TB_XML_CLASS reader;       // reads the file
    ROADGM_READER* roadGm;     // owned, for a "RoadGmxml" file
};

// Root kind of the file (0 LandXML, 1 control data, 2 RoadGM), or XML_ROOT_ERROR (-1) after an
// error message: the file cannot be read, has no known root, or its reading stopped (a damaged
// or hostile file). The group then holds whatever was read and should be dropped by the caller.
short XML_ReadControlDataFile(CONTROL_XML_CLASS* control, SECTION_GROUP_RECORD* group);
// Deletes a reader made with new (its RoadGM reader with it).
void XML_FreeControlDataReader(CONTROL_XML_CLASS* control);
