// The menu bar: a context menu laid out as one row across the top of its parent, each top-level item
// opening its sub-menu below it. A press on the bar opens; the sub-menus choose and report.
#pragma once

#include "gui/widgets/menus/qvgui_context_menu.h"

namespace qvgui
{

class QVGUIMenu : public QVGUIContextMenu
{
public:
    QVGUIMenu(QVGUIEnvironment* environment, IGUIElement* parent, s32 id);

    bool hasOpenSubMenu() const;
    void closeAllSubMenus();

    void recalculateSize() override;
    irr::core::recti getHRect(const SItem& item, const irr::core::recti& absolute) const override;
    irr::core::recti getRect(const SItem& item, const irr::core::recti& absolute) const override;
    bool OnEvent(const irr::SEvent& event) override;
    // The bar never takes the mouse capture: it is always shown, and its open sub-menus take it.
    void setVisible(bool visible) override;
    using QVGUIContextMenu::setVisible;
    void draw() override;
    void updateAbsolutePosition() override;

protected:
    // The bar places every item, visible or not.
    bool isPlaced(const SItem& /*item*/) const override { return true; }
};

} // namespace qvgui
