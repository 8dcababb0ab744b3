// The station window's goods record page ("goodsRecordDialog"). Its table is only ever emptied: populating
// it, from the end of the station's goods list or either galaxy button, clears it while docked.
#pragma once

#include "gui/toolkit/window_kit.h"
#include "managers/goods_record_manager.h"

class GoodsRecordManager final : public managers::GoodsRecordManager
{
public:
    static constexpr const char* kDialog = "goodsRecordDialog";

    static const qvgui::WindowDeclaration& Window();

    // Asks for the docked station's goods when the player is in the game.
    explicit GoodsRecordManager(qvgui::BindingRegistry& registry);
    ~GoodsRecordManager() override;
    GoodsRecordManager(const GoodsRecordManager&) = delete;
    GoodsRecordManager& operator=(const GoodsRecordManager&) = delete;

    void PopulateGoodsTable() override;

private:
    qvgui::WindowKit kit_;
};
