/*
 * Defines the shared goods record map, which starts out empty.
 */
#include "game/goods_records.h"

std::map<int16_t, GoodsRecordEntry> GoodsRecordStore;
