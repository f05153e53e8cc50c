#include "map2d/design_list.h"

DESIGN_BASIS_CLASS::DESIGN_BASIS_CLASS() : zero{0, 0}, bytes{0, 0, 1, 1}, one(1), flags{0, 0}
{
    for (short& s : slots)
        s = -1;
}
DESIGN_BASIS_CLASS::~DESIGN_BASIS_CLASS() {}

DESIGN_LIST_CLASS::DESIGN_LIST_CLASS() : current(-1), second(-1), values{0, 0}
{
    first = new DESIGN_BASIS_CLASS;
    firstArray.Add(first);
    secondRecord = new DESIGN_BASIS_CLASS;
    secondArray.Add(secondRecord);
    thirdRecord = new DESIGN_BASIS_CLASS;
    thirdArray.Add(thirdRecord);
}

DESIGN_LIST_CLASS::~DESIGN_LIST_CLASS()
{
    for (INT_PTR i = 0; i < firstArray.GetSize(); ++i) {
        delete firstArray[i];
        if (i < secondArray.GetSize())
            delete secondArray[i];
        if (i < thirdArray.GetSize())
            delete thirdArray[i];
    }
    firstArray.RemoveAll();
    secondArray.RemoveAll();
    thirdArray.RemoveAll();
    names.RemoveAll();
}
