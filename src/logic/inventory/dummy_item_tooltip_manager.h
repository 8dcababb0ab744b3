// The item links' tooltip. A link names an item; the dummy items may hold a sample of it already, else the
// server is asked for one by name and the reply that carries the name asked for last is shown. One floating
// tooltip is made at the first item and reused for every later one.
#pragma once

#include "logic/inventory/inventory_host.h"
#include "managers/dummy_item_tooltip_manager.h"
#include "net/listener_registry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class Item;
namespace qvgui
{
class BindingRegistry;
}

class DummyItemTooltipManager final : public MsgNotifyReq, public managers::DummyItemTooltipManager
{
public:
    // With this bit in the high feature word the server answers no item requests: links show nothing.
    static constexpr uint32_t kNoDummyItemsFeature = 0x02000000;
    static constexpr uint8_t kRequestByName = 1;

    // The item tooltip manager as it is at each use (null while there is none).
    explicit DummyItemTooltipManager(std::function<ItemTooltips*()> tooltips);
    ~DummyItemTooltipManager() override;
    DummyItemTooltipManager(const DummyItemTooltipManager&) = delete;
    DummyItemTooltipManager& operator=(const DummyItemTooltipManager&) = delete;

    void RequestItem(const std::wstring& name) override;
    // Only a dummy-item reply while waiting is looked at; it is never claimed, later listeners see it too.
    // The wait ends with the reply for the name asked for last.
    bool OnMessage(SCmessage& message, BufIn& in) override;
    void ShowItem(const Item& item);

    bool Waiting() const { return waiting_; }
    const std::string& RequestedName() const { return requestedName_; }

private:
    std::function<ItemTooltips*()> tooltips_;
    ItemTooltips* tooltipOwner_ = nullptr;
    FloatingTooltip* tooltip_ = nullptr;
    bool waiting_ = false;
    int32_t requestKind_ = 0;
    std::string requestedName_;
};

// The client's manager, registered as a reply listener.
std::unique_ptr<ILogicHandler> CreateDummyItemTooltipManager(qvgui::BindingRegistry& registry);
