// The vector layers of the 2D map: groups of layers, each layer with its BKF store. A layer id
// holds the group index in its low 16 bits and the layer index in its high 16 bits; a layer
// part of 0xFFFF means every layer of the group, and 0xFFFFFFFF every layer of every group.
#pragma once
#include <cstdint>
#include "map2d/bkf_store.h"

const uint32_t LAYER_ALL = 0xFFFFFFFFu;

struct LAYER_RECORD {
    CString name;               // empty: the slot is unused
    BYTE attribute1 = 0;
    int32_t attribute2 = 0;
    CArray<BKF_LEVEL, const BKF_LEVEL&> levels;
    BKF_STORE* store = nullptr;
    BYTE shown = 0;
};

struct LAYER_GROUP {
    BYTE shown = 0;
    CArray<LAYER_RECORD*, LAYER_RECORD*> layers;
};

struct LAYER_TABLE {
    CArray<LAYER_GROUP*, LAYER_GROUP*> groups;
};

#pragma pack(push, 1)
struct LAYER_ELEMENT_REF {
    int32_t layer;
    int16_t block;
    int16_t level;
    int16_t typeId;
    int32_t element;
};
#pragma pack(pop)
static_assert(sizeof(LAYER_ELEMENT_REF) == 14, "layer element reference");

extern LAYER_TABLE* LAYER_Table;
// The selected block (layer id 0xFFFFFFFF and block -1 when none).
extern uint32_t LAYER_SelectedLayer;
extern int LAYER_SelectedBlock;

inline uint32_t LAYER_MakeId(int group, int layer) { return (uint32_t)(group & 0xFFFF) | ((uint32_t)layer << 16); }
// The store of one layer id, or null when it names no existing layer.
BKF_STORE* LAYER_StoreOf(uint32_t id);

int LAYER_CountElements(uint32_t id, int level, int typeId);
void LAYER_ListElements(uint32_t id, int level, int typeId, CArray<LAYER_ELEMENT_REF, const LAYER_ELEMENT_REF&>* list);
void LAYER_ListLayerElements(uint32_t id, int level, int typeId, int* next,
                             CArray<LAYER_ELEMENT_REF, const LAYER_ELEMENT_REF&>* list);
void LAYER_SelectBlock(uint32_t id, int block);
void LAYER_ReleaseSelectedBlock();
void LAYER_MapBlock(uint32_t id, int block);
// 0 when every chosen layer was written (or had nothing to write), -1 when a layer's blocks or
// index could not be written (its working copies are kept).
int LAYER_FlushAll(uint32_t id);
void LAYER_UnloadAll(uint32_t id);

// Rewrites the design names that sheet frames (type 37, level 0, layer 0x00010002) hold in
// their second text: a frame naming design n by its current name gets new name n. Returns the
// number of frames rewritten.
int DESIGN_RenameInSheetFrames(const CStringArray& currentNames, const CStringArray& newNames);
