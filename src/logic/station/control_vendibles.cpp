// The control page's vendible goods: the server's records, the list by kind and name, the vendor price
// dialog they open, and the import and export of the vendor settings.
#include "logic/station/control_manager.h"

#include "core/process_values.h"
#include "game/game_status.h"
#include "gui/widgets/pictures/qvgui_icon_tables.h"
#include "logic/station/new_vendible_manager.h"
#include "logic/station/station_texts.h"
#include "managers/generic_entry_manager.h"
#include "messages/social/social_lists.h"
#include "messages/station/vendible_records.h"
#include "model/items/item.h"
#include "net/bufio.h"
#include "net/client_messages/station_messages.h"
#include "net/listener_messages.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

namespace
{

// Item kinds with a vendible tab of their own (after "All").
constexpr int32_t kVendibleTabKinds = 14;
// The expected count until the server announces it: no number of goods reaches it.
constexpr int32_t kCountNotAnnounced = INT32_MAX;

// Zero and negative prices both read "N/A"; 1 is the smallest price shown as a number.
std::wstring PriceText(int64_t price)
{
    return price > 0 ? WidenBytes(FormatInteger(price, false)) : L"N/A";
}

// Takes the number the text starts with and ignores the rest. Text without one gives 0, which
// DoubleClickVendibleList drops and VendibleTabChanged turns into the "All" filter.
long long LeadingNumber(const irr::core::stringw& text)
{
    return std::strtoll(NarrowToLowBytes(ToWideString(text)).c_str(), nullptr, 10);
}

} // namespace

// Sends the two requests whose replies OnVendibleReply counts against each other. Records already
// held stay and are replaced id by id as goods arrive.
void ControlManager::SendVendibleRequests()
{
    CSMgetvendlist().Send();
    CSMgetvenditems().Send();
    // The mark counts this request's goods against this request's announced count.
    loading_ = true;
    receivedCount_ = 0;
    // Goods may come in before the announcement; with this maximum they are stored without ending
    // the load.
    expectedCount_ = kCountNotAnnounced;
}

void ControlManager::RequestVendibles()
{
    SendVendibleRequests();
}

// "All" comes first in the joined names, so tab 0 means every kind and tab n means kind n - 1;
// VendibleTabChanged depends on that order.
void ControlManager::InitSelectVendible()
{
    SendVendibleRequests();
    std::string names = "All|";
    std::string icons = "0|";
    for (int32_t kind = 0; kind < kVendibleTabKinds; ++kind)
    {
        names += std::string(ItemKindName(kind)) + "|";
        icons += std::to_string(qvgui::IconIndexTable[qvgui::kItemIconRowSize + kind]) + "|";
    }
    kit_.EmitText("tab_vendible_text", WideText(names));
    kit_.EmitText("tab_vendible_icons", WideText(icons));
    kit_.EmitText("tab_vendible_tooltips", WideText(names));
    RebuildVendibleList(false);
}

void ControlManager::OnAddTradeGood()
{
    host_.ShowDialog(kVendibleDialog);
}

// An unknown id adds a default record to the map and returns it. Later insertions do not move a
// map entry, but a reply for the same id overwrites the record behind the reference.
const managers::VendibleRecord& ControlManager::Vendible(int16_t id)
{
    return vendibles_[id];
}

bool ControlManager::OnMessage(SCmessage& message, BufIn& in)
{
    return OnVendibleReply(message, in);
}

// Formats the texts once on arrival, so that rebuilds only copy them. The counter rises for a
// repeated id too: it counts records received, not entries in the map.
void ControlManager::StoreVendible(managers::VendibleRecord record)
{
    record.displayName = WidenBytes(record.name);
    record.kindName = WidenBytes(ItemKindName(record.kind));
    record.price1Text = PriceText(record.price1);
    record.price2Text = PriceText(record.price2);
    record.price3Text = PriceText(record.price3);
    const int16_t id = record.id;
    vendibles_[id] = std::move(record);
    vendiblesChanged_ = true;
    ++receivedCount_;
}

// Whichever reply completes the count ends the load. With 3 goods announced first, 2 records keep
// it loading and the third ends it; with the 3 records first, the announcement ends it. An
// announced 0 ends it at once.
bool ControlManager::OnVendibleReply(SCmessage& message, BufIn& in)
{
    if (dynamic_cast<SCMvendlist*>(&message) != nullptr)
    {
        expectedCount_ = in.ReadInt16();
        if (receivedCount_ >= expectedCount_)
        {
            loading_ = false;
            RebuildVendibleList(false);
        }
        return false;
    }
    if (dynamic_cast<SCMvenditem*>(&message) == nullptr)
        return false;
    for (managers::VendibleRecord& record : ReadVendibleRecords(in))
        StoreVendible(std::move(record));
    if (receivedCount_ < expectedCount_)
        return true;
    loading_ = false;
    RebuildVendibleList(false);
    return true;
}

void ControlManager::RebuildVendibleList(bool force)
{
    const int64_t clock = GameClock;
    if (!force)
    {
        // Marked before the wait is tested, so a call that returns early is still remembered for
        // FrameRebuildCheck.
        rebuildPending_ = true;
        if (clock < lastVendibleRebuild_ || clock - lastVendibleRebuild_ < kVendibleRebuildInterval)
            return;
    }
    lastVendibleRebuild_ = clock;
    rebuildPending_ = false;

    std::vector<const managers::VendibleRecord*> shown;
    // The length test also keeps out the nameless records that Vendible adds for unknown ids.
    for (const auto& [id, record] : vendibles_)
        if (record.name.size() > 1 && (kindFilter_ == -1 || record.kind == kindFilter_))
            shown.push_back(&record);
    // The comparison is by character code, so capitals sort before small letters; equal names keep
    // the map's id order.
    std::stable_sort(shown.begin(), shown.end(),
                     [](const managers::VendibleRecord* a, const managers::VendibleRecord* b)
                     { return a->name < b->name; });
    qvgui::QVGUITable::RowList rows;
    for (const managers::VendibleRecord* record : shown)
    {
        if (!searchText_.empty() && UpperWide(record->displayName).find(searchText_) == std::wstring::npos)
            continue;
        qvgui::QVGUITable::Row row(4);
        // DoubleClickVendibleList reads this id back to find the record.
        row.userData = std::to_wstring(record->id).c_str();
        // The third price is shown before the second, so the columns do not follow the field
        // order.
        for (const std::wstring* text : {&record->displayName, &record->price1Text, &record->price3Text,
                                         &record->price2Text})
        {
            qvgui::QVGUITableCell cell;
            cell.text = text->c_str();
            cell.color = irr::video::SColor(kVendibleColour);
            row.addCell(cell);
        }
        rows.push_back(std::move(row));
    }
    // The loading mark changes only with a rebuild, so callers set loading_ before they ask for
    // one.
    kit_.EmitText("vendible_loading_color", loading_ ? L"FFFFFFFF" : L"00000000");
    vendibleRows_.emit(rows);
}

void ControlManager::FrameRebuildCheck()
{
    if (!rebuildPending_)
        return;
    // With the last rebuild at 50000, one asked for at 51000 runs in the next frame, while one
    // asked for at 55000 waits until 60000. A clock that went back gives a negative value and
    // rebuilds at once.
    const int64_t elapsed = GameClock - lastVendibleRebuild_;
    // Soon after a rebuild the frame carries a burst's last one out; a rebuild held back longer runs once
    // its wait is over, so the list never stays behind the goods received.
    if (elapsed < kVendibleFrameWindow || elapsed >= kVendibleRebuildInterval)
        RebuildVendibleList(true);
}

void ControlManager::VendibleTabChanged(const irr::core::stringw& text)
{
    kindFilter_ = static_cast<int32_t>(LeadingNumber(text)) - 1;
    RebuildVendibleList(false);
}

void ControlManager::VendibleSearchChanged(const irr::core::stringw& text)
{
    // Upper-cased once here, because the rebuild compares it with upper-cased names.
    searchText_ = UpperWide(ToWideString(text));
    RebuildVendibleList(false);
}

void ControlManager::UpdateVendibles()
{
    if (vendiblesChanged_)
        RebuildVendibleList(false);
}

void ControlManager::DoubleClickVendibleList(const irr::core::stringw& text)
{
    // Negative ids survive the unsigned step: "-5" becomes 65531 here and -5 again in goodId. Only
    // 0 means that no good was picked.
    const auto id = static_cast<uint16_t>(LeadingNumber(text));
    if (id == 0)
        return;
    host_.ShowDialog(NewVendibleManager::kDialog);
    auto* vendor = LogicManager::Find<NewVendibleManager>(NewVendibleManager::kName);
    if (vendor == nullptr)
        return;
    const auto goodId = static_cast<int16_t>(id);
    const managers::VendibleRecord& record = Vendible(goodId);
    if (record.price3 > 0)
        vendor->Open(OfferAtPrices(record.name, record.price3, record.price2), goodId);
    else
        vendor->Open(OfferFromValue(record.name, record.price2), goodId);
}

void ControlManager::vendibleImportClicked()
{
    if (managers::GenericEntryManager* prompts = managers::GenericEntryManager::Find())
        prompts->OpenEntry(L"Paste the data to import in this box then press ok.", L"", this, "ImportData", 15, 700);
}

void ControlManager::ImportData(const irr::core::stringw& text)
{
    CSMImportVendibles(NarrowToLowBytes(ToWideString(text))).Send();
}

void ControlManager::vendibleExportClicked()
{
    CSMRequestVendibleExport().Send();
}
