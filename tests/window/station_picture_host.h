// The station window in a picture: its host, whose pages are the picture's dialog factory's, and docking.
#pragma once

#include "gui/toolkit/qvgui_factory.h"
#include "gui/widgets/choices/qvgui_tab_control.h"
#include "logic/station/station_manager.h"
#include "services/logic_manager.h"

#include <gtest/gtest.h>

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

// The station window's manager on the picture's dialogs, registered with the logic manager while it lives.
struct PictureStation
{
    PictureStation(qvgui::QVGUIFactory& dialogs, qvgui::BindingRegistry& registry, LogicManager& logic)
        : host(dialogs), station(registry, host), logic_(logic)
    {
        logic_.RegisterHandler(StationManager::kName, &station);
    }
    ~PictureStation() { logic_.UnregisterHandler(StationManager::kName, &station); }
    PictureStation(const PictureStation&) = delete;
    PictureStation& operator=(const PictureStation&) = delete;

    PictureStationHost host;
    StationManager station;

private:
    LogicManager& logic_;
};

// Docks as the dock message does and shows the station window at (10, 10).
inline void DockStation(StationManager& station, qvgui::QVGUIFactory& dialogs, const std::string& title)
{
    station.OnDocked();
    station.SetTitle(title);
    station.SetStationVisible(true);
    irr::gui::IGUIElement* window = dialogs.GetTopLevelElementForGuiDialog(StationManager::kDialog);
    ASSERT_NE(window, nullptr);
    window->setRelativePosition(irr::core::position2di(10, 10));
}

// Picks the tab of that caption in the station window's tab row, as the messages that open a page do.
inline void PickStationTab(qvgui::QVGUIFactory& dialogs, const wchar_t* caption)
{
    irr::gui::IGUIElement* window = dialogs.GetTopLevelElementForGuiDialog(StationManager::kDialog);
    ASSERT_NE(window, nullptr);
    auto* tabs = dynamic_cast<qvgui::QVGUITabControl*>(window->getElementFromId(StationManager::kTabControlId, true));
    ASSERT_NE(tabs, nullptr);
    tabs->setActiveTabByCaption(caption);
}

// Picks the tab and shows its page, as a click on it does.
inline void ShowStationTab(StationManager& station, qvgui::QVGUIFactory& dialogs, const wchar_t* caption)
{
    PickStationTab(dialogs, caption);
    station.OnTabChanged(caption);
}
