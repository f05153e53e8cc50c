// Streaming XML reader on the buffered text-file reader: the declaration and its encoding, then
// one node at a time (start tag with its attributes, element text with its end tag, end tag, end
// of file). Attribute values may be in double or single quotes. No tree is built and no stack of open elements is kept: callers follow the nesting by
// the names of end tags. Names are compared exactly, namespace prefixes included. Entity and
// character references are not decoded; comments, DOCTYPE declarations, CDATA sections and
// processing instructions are passed over.
//
// Hostile input: element names, attribute values, attribute counts and element texts have upper
// limits. A file that exceeds one stops the reading with an error (XML_GetError) and every later
// node is the end of the file, so that no reader loop can run away.
#pragma once
#include "afx.h"
#include "data/text_file.h"

struct XML_ATTRI {
    CString name;   // as it stands in the file
    CString value;  // as it stands in the file (no conversion)
};

// Node types.
const unsigned char XML_NODE_TEXT = 0;       // text outside an element
const unsigned char XML_NODE_START = 1;      // start tag
const unsigned char XML_NODE_ELEMENT = 2;    // element text with its end tag
const unsigned char XML_NODE_END = 4;        // end tag, also an empty-element tag
const unsigned char XML_NODE_EOF = 8;        // end of the file (or a stopped reading)

// Root kinds of XML_FindRoot.
const short XML_ROOT_LANDXML = 0;
const short XML_ROOT_CONTROL = 1;
const short XML_ROOT_ROADGM = 2;
const short XML_ROOT_NONE = 9;
const short XML_ROOT_END_FIRST = -2;
// Result of XML_ReadControlDataFile after an error message (distinct from every root kind).
const short XML_ROOT_ERROR = -1;

// Limits against hostile files.
const int XML_MAX_NAME = 1024;                 // bytes of an element or attribute name
const int XML_MAX_VALUE = 1 << 20;             // bytes of an attribute value
const int XML_MAX_ATTRIBUTES = 4096;           // attributes of one tag
const int XML_MAX_TEXT = 16 << 20;             // bytes of an element's text

// Errors of a stopped reading.
const int XML_ERR_NONE = 0;
const int XML_ERR_NAME_TOO_LONG = 1;
const int XML_ERR_VALUE_TOO_LONG = 2;
const int XML_ERR_TOO_MANY_ATTRIBUTES = 3;
const int XML_ERR_TEXT_TOO_LONG = 4;
const int XML_ERR_UNTERMINATED = 5;            // the file ended inside a tag, text or markup
const int XML_ERR_ENCODING = 6;                // the declaration names an encoding that is not read
const int XML_ERR_NUMBER = 7;                  // a value that must be a number is not one

class TB_XML_CLASS : public TEXT_FILE_CLASS {
public:
    TB_XML_CLASS();
    ~TB_XML_CLASS() override;

    CString version;                  // version text of the declaration
    unsigned char utf8;               // 1: attribute values are UTF-8 (converted on access)
    unsigned char latin1;             // 1: the file is ISO-8859-1 (converted on access)
    unsigned int codePage;            // another code page the file is in (converted on access), or 0
    CString encodingName;             // the encoding the declaration names, when it cannot be read
    CString badNumber;                // for XML_ERR_NUMBER: the value as it stands (with its name)
    unsigned char nodeType;           // type of the last node read
    CString elementName;              // name of the last start tag
    CString endTagName;               // name of the last end tag
    CArray<XML_ATTRI, const XML_ATTRI&> attributes;  // of the last start tag, in document order
    CString text;                     // text of the last element that held text

    unsigned char emptyElement;       // the last start tag was an empty-element tag ("/>")
    int errorCode;                    // XML_ERR_*; set once, the reading then stays at its end
    int errorLine;                    // line of the file where the error was found
    unsigned char endOfFile;          // the end of the file has been reached
};

// Construction: the reader has no source until IMP_TextFileOpen; XML_Construct resets the XML
// members of an existing reader. XML_Destroy deletes a reader made with new.
void XML_Construct(TB_XML_CLASS* reader);
void XML_Destroy(TB_XML_CLASS* reader);

// Reading.
// The version of the declaration, or NULL (also without a declaration, which XML allows: the
// file is then UTF-8). An encoding the reader cannot convert stops the reading with
// XML_ERR_ENCODING: such a file is refused, never read with garbled text.
const char* XML_CheckDeclaration(TB_XML_CLASS* reader);
// A value or text of the file in the program's code page (converted from UTF-8, ISO-8859-1 or
// the code page the declaration names).
CString XML_ToAnsi(const TB_XML_CLASS* reader, const char* raw);
int XML_NextNode(TB_XML_CLASS* reader);
// 0 a start tag, 2 the end tag of that name or the end of the file, 1 every other node.
int XML_NextUntilEnd(TB_XML_CLASS* reader, const char* endName);
// 0 "LandXML", 1 "tsf:TSFormControlData", 2 "RoadGmxml", 9 end of file, -2 the given end tag.
short XML_FindRoot(TB_XML_CLASS* reader, const char* endName);
const char* XML_FindAttribute(TB_XML_CLASS* reader, const char* name);
CString XML_GetAttribute(TB_XML_CLASS* reader, const char* name);
int XML_SplitBlanks(const char* text, CStringArray* pieces);
int XML_ReadUntil(const char* text, const char* stops, CString* out);
void XML_ClearAttributes(TB_XML_CLASS* reader);

// True when the last node introduced its element: a start tag, or an empty-element tag. Loops
// that dispatch on the element name use it so that the end tag of an element written with its
// own end tag does not handle the element a second time.
bool XML_IsElementNode(const TB_XML_CLASS* reader);

// Error of a stopped reading: XML_ERR_NONE when the reading went well. The message text names
// the problem and the line ("行：%d").
int XML_GetError(const TB_XML_CLASS* reader);
CString XML_GetErrorText(const TB_XML_CLASS* reader);
// The description of an error code alone (without the line).
const char* XML_ErrorDescription(int code);
// The description of the reader's error (with the encoding's name for XML_ERR_ENCODING).
CString XML_DescribeError(const TB_XML_CLASS* reader);
// Stops the reading at a value that must be a number and is not one: XML_ERR_NUMBER at the
// current line, described with the value as it stands (`what`, e.g. x="-").
void XML_SetNumberError(TB_XML_CLASS* reader, const char* what);

// True when the last node was an empty-element tag ("<a ... />").
inline bool XML_IsEmptyTag(const TB_XML_CLASS* reader)
{
    return reader->nodeType == XML_NODE_END && reader->emptyElement;
}

// Runs the handler with the element name for every start tag and empty-element tag inside the
// element whose start tag was just read, up to that element's end tag (or the end of the file).
// An empty-element tag has no children. End tags and texts of inner elements are passed over.
template <class F>
void XML_ForChildren(TB_XML_CLASS* reader, const char* endName, bool emptyTag, F handler)
{
    if (emptyTag)
        return;
    while (XML_NextUntilEnd(reader, endName) != 2)
        if (XML_IsElementNode(reader))
            handler(reader->elementName);
}
