/*
 * Binds the goods record page's slots and values to its window and, when built during play, sends
 * a request for the docked station's goods. The slot table leads three names to one handler, which
 * blanks the table's text and colours through the window kit. No goods are kept here, so the
 * handler needs nothing but a docked base.
 */
#include "logic/station/goods_record_manager.h"

#include "game/game_status.h"
#include "net/client_messages/station_messages.h"
#include "services/game_state.h"

namespace
{

// The two galaxy buttons share the populate handler, so pressing either has the same effect as a
// refresh.
#define GOODS_RECORD_MANAGER_SLOTS(SLOT)                                                                     \
    SLOT(PopulateGoodsTable, &GoodsRecordManager::PopulateGoodsTable)                                      \
    SLOT(GalRestrict, &GoodsRecordManager::PopulateGoodsTable)                                             \
    SLOT(GalUnRestrict, &GoodsRecordManager::PopulateGoodsTable)
QVGUI_SLOT_TABLE(kGoodsRecordSlots, GOODS_RECORD_MANAGER_SLOTS)

using enum qvgui::ValueKind;
constexpr qvgui::BoundValueName kGoodsRecordValues[] = {
    {"table_goods_text", Text},
    {"table_goods_colors", Text},
    // Registered for the layout; never emitted.
    {"button_galrestrict_pressed", Text},
    {"button_galrestrict_visible", Text},
};

constexpr qvgui::WindowDeclaration kGoodsRecordWindow{GoodsRecordManager::kName, kGoodsRecordSlots,
                                                      kGoodsRecordValues};

} // namespace

const qvgui::WindowDeclaration& GoodsRecordManager::Window()
{
    return kGoodsRecordWindow;
}

GoodsRecordManager::GoodsRecordManager(qvgui::BindingRegistry& registry) : kit_(registry, kGoodsRecordWindow, this)
{
    if (LoginState.load() == kLoginStateInGame)
        CSMgetstngoods(dockedBaseId, 0).Send();
}

GoodsRecordManager::~GoodsRecordManager()
{
    // The lookup can give null, so the handler is dropped only while a logic manager exists.
    if (LogicManager* logic = LogicManager::GetLogicManager())
        logic->UnregisterHandler(kName, this);
}

void GoodsRecordManager::PopulateGoodsTable()
{
    // Without a docked base both values keep what they last showed.
    if (GetDockedBase() == nullptr)
        return;
    kit_.EmitText("table_goods_text", L"");
    kit_.EmitText("table_goods_colors", L"");
}
