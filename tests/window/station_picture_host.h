// The station window's host in a picture: its pages are the picture's dialog factory's.
#pragma once

#include "gui/toolkit/qvgui_factory.h"
#include "gui/widgets/choices/qvgui_tab_control.h"
#include "logic/station/station_manager.h"

#include <string>

// The station window's pages in the picture's dialog factory.
class PictureStationHost final : public StationHost
{
public:
    explicit PictureStationHost(qvgui::QVGUIFactory& dialogs) : dialogs_(dialogs) {}
    bool PageExists(const std::string& dialog) override { return Page(dialog) != nullptr; }
    void SetPageVisible(const std::string& dialog, bool visible) override
    {
        if (irr::gui::IGUIElement* page = Page(dialog))
            page->setVisible(visible);
    }
    TabRow SelectFirstTab() override
    {
        irr::gui::IGUIElement* window = dialogs_.GetTopLevelElementForGuiDialog(StationManager::kDialog);
        if (window == nullptr)
            return TabRow::kNoWindow;
        auto* tabs = dynamic_cast<qvgui::QVGUITabControl*>(window->getElementFromId(StationManager::kTabControlId, true));
        if (tabs == nullptr)
            return TabRow::kNoTabControl;
        tabs->setActiveTab(0);
        return TabRow::kSelected;
    }
    bool StorageWindowExists() override { return true; }
    void CloseShipInventory() override {}

private:
    irr::gui::IGUIElement* Page(const std::string& dialog)
    {
        return dialogs_.findDialog(irr::core::stringw(dialog.c_str()));
    }
    qvgui::QVGUIFactory& dialogs_;
};
