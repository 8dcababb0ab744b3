/*
 * Writes item payloads whose layout depends on their values, and holds back requests that lack
 * items or ids. The Send overrides test this first and then hand over to CSmessage.
 */
#include "net/client_messages/item_messages.h"

#include "net/client_messages/client_message_hooks.h"

void CSMsell::WritePayload(BufOut& out) const
{
    if (const auto& hook = GetClientMessageHooks().itemSold)
        hook();
    CSMmessageWithItemListAndContainer::WritePayload(out);
}

void CSMuseitem::WritePayload(BufOut& out) const
{
    // Entries carry no count, so the two ids close the payload: {5: 2} gives 5, 2, targetId,
    // shipId.
    WriteItemCounts(out, items);
    WriteFields(out, targetId, shipId);
}

void CSMuseitem::Send()
{
    if (!items.empty())
        CSmessage::Send();
}

void CSMtransferitem::WritePayload(BufOut& out) const
{
    // An empty map has no first entry to dereference below, and a direct write does not pass the
    // test in Send.
    if (items.empty())
        return;
    const auto& [firstItemId, firstQuantity] = *items.begin();
    // Moving {5: 2, 9: 1} from 100 to 200 writes 5, 100, 200, 2, 9, 1.
    WriteFields(out, firstItemId, sourceId, targetId, firstQuantity);
    for (auto entry = std::next(items.begin()); entry != items.end(); ++entry)
        WriteFields(out, entry->first, entry->second);
}

void CSMtransferitem::Send()
{
    if (!items.empty())
        CSmessage::Send();
}

void CSMsetquickkey::WritePayload(BufOut& out) const
{
    WriteFields(out, keyIndex, itemId, itemTypeId);
    // A null modSet ends the message after the three fields, even with the bit set.
    if ((features.high & kHighFeatureModSet) && modSet != nullptr)
        modSet->Serialize(out, features);
}

void CSMrepairitems::WritePayload(BufOut& out) const
{
    WriteFields(out, limit, shipId, useParts);
    // Skipped ids leave no gap: 7, 0, 9 is written as 7, 9.
    for (int32_t itemId : itemIds)
        if (itemId > 0)
            WriteField(out, itemId);
}

void CSMSetItemPinned::WritePayload(BufOut& out) const
{
    WriteFields(out, containerId, pinned);
    for (int32_t itemId : itemIds)
        WriteField(out, itemId);
}

void CSMRequestDummyItem::WritePayload(BufOut& out) const
{
    WriteField(out, kind);
    if (kind == 1)
        WriteField(out, name);
    else if (kind == 0)
        WriteField(out, itemType);
}

void CSMNeuroRoll::Send()
{
    if (shipId != 0 && itemId != 0)
        CSmessage::Send();
}

void CSMNeuroRollPick::Send()
{
    // Only the ids are tested, since choice 0 is a valid pick.
    if (shipId != 0 && itemId != 0)
        CSmessage::Send();
}
