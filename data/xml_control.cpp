// Control-data file dispatch by the root element.
#include "data/xml_control.h"

#include "sys/sys_gui_thread.h"
#include "sys/msg_box.h"

namespace {

void ShowCannotProcess(const char* text)
{
    MSG_Box(APP_BoxOwner(), text, "処理不能", MB_OK | MB_ICONHAND | MB_TASKMODAL);
}

}  // namespace

CONTROL_XML_CLASS::CONTROL_XML_CLASS() : notOpened(1), rootKind(0), roadGm(NULL) {}

CONTROL_XML_CLASS::~CONTROL_XML_CLASS()
{
    // The destructor body runs before members are destroyed, so the inner reader handed to roadGm
    // still exists here.
    ROADGM_FreeReader(roadGm);
    roadGm = NULL;
}

short XML_ReadControlDataFile(CONTROL_XML_CLASS* c, SECTION_GROUP_RECORD* group)
{
    if (c->notOpened) {
        ShowCannotProcess("XMLファイルを読むことが出来ません");
        return XML_ROOT_ERROR;
    }
    TB_XML_CLASS* x = &c->reader;
    // The result can be ignored: a refused encoding sets the error, XML_NextNode then yields only
    // end of file, and XML_FindRoot returns 9.
    XML_CheckDeclaration(x);
    c->rootKind = XML_FindRoot(x, NULL);
    if (c->rootKind >= 4 || c->rootKind < 0) {
        if (XML_GetError(x) != XML_ERR_NONE)
            ShowCannotProcess(XML_GetErrorText(x));
        else
            ShowCannotProcess("XMLファイルが処理対象外の書式です");
        return XML_ROOT_ERROR;
    }
    const char* rootEnd = NULL;
    if (c->rootKind == XML_ROOT_CONTROL) {
        group->reader = x;
        CTRL_ReadControlData(group);
        rootEnd = "tsf:TSFormControlData";
    } else if (c->rootKind == XML_ROOT_ROADGM) {
        // On a repeated call the RoadGM reader of the previous one would otherwise leak.
        ROADGM_FreeReader(c->roadGm);
        c->roadGm = ROADGM_InitReader("", x);
        ROADGM_ReadDocument(c->roadGm);
        rootEnd = "RoadGmxml";
    }
    // LandXML (0) leaves rootEnd NULL: its content is not read here and 0 is returned without the
    // end check.
    if (rootEnd) {
        // The document must end with its root's end tag: a stopped or cut reading is reported.
        bool complete = XML_GetError(x) == XML_ERR_NONE && x->nodeType == XML_NODE_END && x->endTagName == rootEnd;
        if (!complete) {
            // A file cut between two tags reaches its end with no error set; without a code,
            // XML_GetErrorText would return an empty message.
            if (XML_GetError(x) == XML_ERR_NONE) {
                x->errorCode = XML_ERR_UNTERMINATED;
                x->errorLine = x->lineCount;
            }
            ShowCannotProcess(XML_GetErrorText(x));
            return XML_ROOT_ERROR;
        }
    }
    return c->rootKind;
}

void XML_FreeControlDataReader(CONTROL_XML_CLASS* c) { delete c; }
