// The station's service pages as the client makes them (construction, towing, colony, bulletin board, goods
// record): each factory gives its manager the client's host.
#pragma once

#include "services/logic_manager.h"

#include <cstdint>
#include <memory>

namespace qvgui
{
class BindingRegistry;
class QVGUIFactory;
} // namespace qvgui

std::unique_ptr<ILogicHandler> CreateConstructionManager(qvgui::BindingRegistry& registry);
std::unique_ptr<ILogicHandler> CreateTowingManager(qvgui::BindingRegistry& registry);
std::unique_ptr<ILogicHandler> CreateColonyManager(qvgui::BindingRegistry& registry);
std::unique_ptr<ILogicHandler> CreateBulletinBoardManager(qvgui::BindingRegistry& registry);
std::unique_ptr<ILogicHandler> CreateNewBulletinManager(qvgui::BindingRegistry& registry);
std::unique_ptr<ILogicHandler> CreateGoodsRecordManager(qvgui::BindingRegistry& registry);

// Builds the vendor price dialog when it is not built yet and shows it (through the client's dialog factory,
// or the one given).
void ShowVendorPriceDialog();
void ShowVendorPriceDialog(qvgui::QVGUIFactory& dialogs);
