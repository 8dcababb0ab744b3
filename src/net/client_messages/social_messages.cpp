/*
 * Writes the payloads whose layout depends on their contents: a field present only for some codes,
 * or a list preceded by its int32 count. The writers just append to the buffer they are given;
 * whether it all fitted is checked by the framing code after they return.
 */
#include "net/client_messages/social_messages.h"

#include "core/utf8.h"

void CSMtextmessage::WritePayload(BufOut& out) const
{
    WriteFields(out, channel, text);
    if (channel == kPrivateChannel)
        WriteField(out, recipient);
}

void CSMstalkermsg::WritePayload(BufOut& out) const
{
    WriteField(out, code);
    if (code != 0)
        WriteField(out, name);
}

void CSMTeamRecruitmentRecruitStart::WritePayload(BufOut& out) const
{
    WriteFields(out, minimumLevel, maximumLevel, static_cast<int32_t>(classes.size()));
    for (int32_t classNumber : classes)
        WriteField(out, classNumber);
}

CSMRequestItemRaritiesBulk::CSMRequestItemRaritiesBulk(const std::vector<std::wstring>& wideNames)
{
    for (const std::wstring& name : wideNames)
        itemNames.push_back(WideToUtf8(name));
}

void CSMRequestItemRaritiesBulk::WritePayload(BufOut& out) const
{
    WriteFields(out, requestId, static_cast<int32_t>(itemNames.size()));
    for (const std::string& name : itemNames)
        WriteField(out, name);
}

void CSMRequestStationNameBulk::WritePayload(BufOut& out) const
{
    WriteFields(out, requestId, static_cast<int32_t>(links.size()));
    for (const StationLinkRequest& link : links)
    {
        // Two links with station ids {5, 6} and {} follow the request id as: 2, first name, 2, 5,
        // 6, second name, 0.
        WriteFields(out, link.linkName, static_cast<int32_t>(link.stationIds.size()));
        for (int32_t stationId : link.stationIds)
            WriteField(out, stationId);
    }
}
