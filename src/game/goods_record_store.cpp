/*
 * Creates the single goods record store on its first use.
 */
#include "game/goods_record_store.h"

GoodsRecordStore& GoodsRecordStore::Instance()
{
    static GoodsRecordStore store;
    return store;
}
