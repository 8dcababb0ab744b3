/*
 * Reads the account's characters and hands each to the login manager as soon as its entry is
 * complete, all within the constructor. The manager first opens the character list, then receives
 * the entries, and last gets the default selection and slot limit. The entry layout is chosen once
 * from the payload size, while the server's feature bits decide which optional fields an extended
 * entry has.
 */
#include "messages/login/character_list.h"

#include "core/wide_text_rules.h"
#include "managers/connect_manager.h"
#include "messages/visages/visage_skin_messages.h"
#include "net/server_globals.h"

#include <glog/logging.h>

#include <string>

namespace
{
// One character as the login manager takes it.
struct CharacterRecord
{
    int32_t id = 0;
    std::string name;
    int32_t level = 0;
    int64_t credits = 0;
    std::wstring description = SCMcharacterlist::kNoExtendedInfo;
    std::string secondLine;
    // A plain entry names no preview.
    int32_t previewId = -1;
    OwnedVisageSkin skin;
};

// Reads the extended fields; false when the skin record is of a kind the client cannot read (its fields
// stay unread).
bool ReadExtendedFields(BufIn& in, CharacterRecord& record)
{
    record.level = in.ReadInt32();
    record.credits = in.ReadInt64();
    record.description = WidenBytes(in.ReadString());
    // The bit must agree with what the server wrote: a wrong choice here would shift the preview
    // id and everything after it.
    if ((ServerFeaturesLow.load() & SCMcharacterlist::kSecondLineFeature) != 0)
        record.secondLine = in.ReadString();
    record.previewId = in.ReadInt32();
    // The flag byte is read only when the feature bit is set, so the order of the two tests
    // matters.
    if ((ServerFeaturesHigh.load() & SCMcharacterlist::kSkinFeature) == 0 || in.ReadUInt8() == 0)
        return true;
    SCMVisageSkinIndependent skin(in);
    // Kind 0 without a skin is valid and leaves the character without one.
    if (skin.kind != 0 && skin.skin == nullptr)
        return false;
    record.skin = std::move(skin.skin);
    return true;
}
} // namespace

SCMcharacterlist::SCMcharacterlist(BufIn& in)
{
    const int16_t count = in.ReadInt16();
    // Measured after the count is consumed. Three characters need 60 bytes: 60 or more selects
    // extended entries, 59 selects plain ones.
    const bool extended = static_cast<int64_t>(in.Remaining()) >= int64_t{count} * kExtendedEntrySize;
    managers::ConnectManager* connect = managers::ConnectManager::Find();
    if (connect == nullptr)
        return;
    connect->OnLoginDone();
    connect->OpenCharacterList();
    if (count <= 0)
    {
        connect->LogError(kCreateHint);
        // A server may still send the slot count: keep it rather than refuse the list.
        if (in.Remaining() >= sizeof(int16_t))
        {
            connect->SetCharacterSlotLimit(kDefaultSlotLimit);
            connect->SetCharacterSlotLimit(in.ReadInt16());
        }
        return;
    }
    for (int16_t i = 0; i < count; ++i)
    {
        if (in.Remaining() < 2)
        {
            LOG(WARNING) << kCorrupt;
            break;
        }
        CharacterRecord record;
        record.id = in.ReadInt32();
        record.name = in.ReadString();
        // The next entry's start is unknown after an unreadable skin, so reading stops without a
        // default selection or slot limit.
        if (extended && !ReadExtendedFields(in, record))
            return;
        // The release gives up the record's ownership, so the skin outlives the record, which ends
        // with this pass.
        connect->AddCharacter(record.id, WidenBytes(record.name), record.level, record.credits,
                              record.description, WidenBytes(record.secondLine), record.previewId,
                              record.skin.release());
    }
    connect->SelectDefaultCharacter();
    connect->SetCharacterSlotLimit(kDefaultSlotLimit);
    connect->SetCharacterSlotLimit(in.ReadInt16());
    connect->CheckBetaCompatibility();
}
