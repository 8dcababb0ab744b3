#include "logic/inventory/dummy_item_tooltip_manager.h"

#include "core/utf8.h"
#include "logic/inventory/inventory_window.h"
#include "messages/items/item_state_messages.h"
#include "model/items/dummy_items.h"
#include "model/objects/feature_words.h"
#include "net/client_messages/item_messages.h"

DummyItemTooltipManager::DummyItemTooltipManager(std::function<ItemTooltips*()> tooltips)
    : tooltips_(std::move(tooltips))
{
}

DummyItemTooltipManager::~DummyItemTooltipManager()
{
    if (tooltip_ != nullptr && tooltips_() == tooltipOwner_)
        tooltipOwner_->Release(tooltip_);
}

void DummyItemTooltipManager::RequestItem(const std::wstring& name)
{
    if (Feature1(kNoDummyItemsFeature))
        return;
    std::string utf8 = WideToUtf8(name);
    if (const std::shared_ptr<Item> known = DummyItems::Instance().FindByName(utf8))
    {
        ShowItem(*known);
        return;
    }
    // A later request replaces the name awaited: only the reply for the last link clicked is shown.
    waiting_ = true;
    requestedName_ = std::move(utf8);
    requestKind_ = kRequestByName;
    CSMRequestDummyItem::ByName(requestedName_).Send();
}

bool DummyItemTooltipManager::OnMessage(SCmessage& message, BufIn&)
{
    const auto* reply = dynamic_cast<const SCMDummyItem*>(&message);
    if (reply == nullptr || !waiting_)
        return false;
    // Only the item asked for last ends the wait: an earlier link's late reply neither shows nor stops it.
    if (!reply->item || reply->item->m_name != requestedName_)
        return false;
    waiting_ = false;
    ShowItem(*reply->item);
    return false;
}

void DummyItemTooltipManager::ShowItem(const Item& item)
{
    ItemTooltips* tooltips = tooltips_();
    if (tooltips == nullptr)
        return;
    // A tooltip of a manager that has gone since is not touched again.
    if (tooltip_ != nullptr && tooltipOwner_ == tooltips)
        tooltip_->SetItem(item.m_itemId);
    else
    {
        tooltip_ = tooltips->CreatePlacedTooltip(item.m_itemId, 0);
        tooltipOwner_ = tooltips;
        if (tooltip_ == nullptr)
            return;
    }
    tooltip_->Show(0);
}

std::unique_ptr<ILogicHandler> CreateDummyItemTooltipManager(qvgui::BindingRegistry&)
{
    auto manager = std::make_unique<DummyItemTooltipManager>([] { return ClientInventoryHost().Tooltips(); });
    manager->Register();
    return manager;
}
