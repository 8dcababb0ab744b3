/*
 * Fills the property list and the slave order window straight from the readers, with no Action()
 * step. Property reports append one record after another, and the closing message marks the list
 * complete and has the window rebuild from it. Orders are gathered in a local list first, so a
 * read that throws shows nothing.
 */
#include "messages/possessions/possession_messages.h"

#include "game/game_status.h"
#include "managers/my_property_manager.h"
#include "managers/slave_order_manager.h"

SCMpropertyreport::SCMpropertyreport(BufIn& in)
{
    const uint8_t kind = in.ReadUInt8();
    const int32_t id = in.ReadInt32();
    const std::string name = in.ReadString();
    // The record stays with the pairs read so far when a later pair is cut off.
    PropertyRecord& record = AppendPropertyRecord(kind, id, name);
    while (in.Remaining() > 0)
    {
        // The key is read in its own statement because C++ does not fix the order in which
        // arguments are evaluated; two reads in one call could swap key and value.
        const std::string key = in.ReadString();
        AddPropertyEntry(record, key, in.ReadString());
    }
}

SCMpropertyreportfini::SCMpropertyreportfini(BufIn&)
{
    // Set before the window lookup, so the list counts as complete even when no window is there to
    // rebuild.
    PropertyListComplete = true;
    if (managers::MyPropertyManager* property = managers::MyPropertyManager::Find())
        property->RebuildPossessions();
}

SCMorders::SCMorders(BufIn& in)
{
    managers::SlaveOrderManager* window = managers::SlaveOrderManager::Find();
    if (window == nullptr)
        return;
    managers::SlaveOrderList list;
    list.valueA = in.ReadInt32();
    list.valueB = in.ReadInt16();
    const int16_t entries = in.ReadInt16();
    // A count of 0 or less runs no pass, and reading goes on with the order count.
    for (int16_t i = 0; i < entries; ++i)
    {
        const int16_t key = in.ReadInt16();
        list.namedEntries.emplace_back(key, in.ReadString());
    }
    const int16_t orders = in.ReadInt16();
    for (int16_t i = 0; i < orders; ++i)
    {
        // This reference holds until the next emplace_back may move the vector, so it must not be
        // kept beyond this pass.
        managers::SlaveOrder& order = list.orders.emplace_back();
        order.kind = in.ReadUInt8();
        order.target = in.ReadInt32();
        order.extra = in.ReadInt16();
    }
    // Shown only once the whole list has been read.
    window->SetOrderWindowVisible(true);
    window->ShowOrders(list);
}
