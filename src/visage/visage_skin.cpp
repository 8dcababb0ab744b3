/*
 * Makes skins from their type number, reads and writes their records, and applies them by
 * rewriting file names or exchanging an object's visage. Each Serialize writes its base class's
 * fields first and the matching Unserialize reads in the same order, so the two must change
 * together. The name rewrites all go through RewriteSkinName. A visage exchange goes through
 * SubstituteVisage, which leaves a share of the old visage with the object for OnRemove to put
 * back or drop.
 */
#include "visage/visage_skin.h"

#include "model/objects/sob_services.h"
#include "model/objects/space_object.h"
#include "net/bufio.h"
#include "net/client_messages/flight_messages.h"
#include "visage/records/record_wire.h"
#include "visage/visage.h"
#include "visage/visage_cache.h"

#include <algorithm>
#include <memory>

namespace
{
// A list: a signed count byte, then that many texts (none for a count of 0 or below). Read lists append.
void ReadNameList(BufIn& in, std::vector<std::string>& list)
{
    const int8_t count = in.ReadInt8();
    for (int8_t i = 0; i < count; ++i)
        list.push_back(in.ReadString());
}

// The count byte holds at most 127 entries: more could not be read back.
void WriteNameList(BufOut& out, const std::vector<std::string>& list)
{
    // The limit comes before the narrowing: 200 entries are written as 127, while a plain cast
    // would give -56, which the reader takes as an empty list.
    const auto count = static_cast<int8_t>(std::min<std::size_t>(list.size(), 127));
    out.WriteInt8(count);
    for (int8_t i = 0; i < count; ++i)
        out.WriteString(list[static_cast<std::size_t>(i)]);
}

// Tint numbers 1 to 3 index the tint arrays.
bool IsTintNumber(int32_t number)
{
    return number >= 1 && number <= 3;
}
} // namespace

VisageSkin* VisageSkin::Create(const std::string& skinName, int32_t skinType)
{
    switch (skinType)
    {
    case kReplaceTexture:
        return new VisageSkinReplaceTexture(skinName);
    case kReplaceModel:
        return new VisageSkinReplaceModel(skinName);
    case kReplaceVisage:
        return new VisageSkinReplaceVisage(skinName);
    case kTintTexture:
        return new VisageSkinTintTexture(skinName);
    default:
        return nullptr;
    }
}

void RewriteSkinName(std::string& name, const std::vector<std::string>& matches, const std::string& replacement)
{
    if (matches.empty())
    {
        // The whole name is replaced here, directory included. The two special words count only in
        // this branch; with a match list the replacement is used as it stands.
        if (replacement != "-1" && replacement != "inherit")
            name = replacement;
        return;
    }
    // With "ships/a.png" the slash is at 5 and the file part starts at 6, so a match on "a.png"
    // and the replacement "b.png" give "ships/b.png". The comparison is exact, case included, and
    // a name without a slash is compared whole.
    const std::size_t slash = name.rfind('/');
    const std::size_t filePart = slash == std::string::npos ? 0 : slash + 1;
    if (std::find(matches.begin(), matches.end(), name.substr(filePart)) != matches.end())
        name.replace(filePart, std::string::npos, replacement);
}

void VisageSkinInternal::Serialize(BufOut& out) const
{
    out.WriteString(displayName);
    out.WriteInt64(price);
}

void VisageSkinInternal::Unserialize(BufIn& in)
{
    displayName = in.ReadString();
    price = in.ReadInt64();
}

void VisageSkinReplaceTexture::Serialize(BufOut& out) const
{
    VisageSkinInternal::Serialize(out);
    WriteNameList(out, textureMatches);
    WriteNameList(out, glowMatches);
    out.WriteString(textureReplacement);
    out.WriteString(glowReplacement);
}

void VisageSkinReplaceTexture::Unserialize(BufIn& in)
{
    VisageSkinInternal::Unserialize(in);
    ReadNameList(in, textureMatches);
    ReadNameList(in, glowMatches);
    // The replacements reach the texture loader; the matches are only compared.
    textureReplacement = ReadDataFileName(in);
    glowReplacement = ReadDataFileName(in);
}

void VisageSkinReplaceTexture::RewriteGlowTexture(std::string& name) const
{
    RewriteSkinName(name, glowMatches, glowReplacement);
}

void VisageSkinReplaceTexture::RewriteTexture(std::string& name) const
{
    RewriteSkinName(name, textureMatches, textureReplacement);
}

void VisageSkinTintTexture::Serialize(BufOut& out) const
{
    VisageSkinReplaceTexture::Serialize(out);
    // No count is written: reader and writer both rely on the arrays' fixed size of three, so
    // changing that size changes the record.
    for (const std::string& texture : tintTextures)
        out.WriteString(texture);
    for (const uint32_t colour : tintColours)
        out.WriteUInt32(colour);
}

void VisageSkinTintTexture::Unserialize(BufIn& in)
{
    VisageSkinReplaceTexture::Unserialize(in);
    for (std::string& texture : tintTextures)
        texture = ReadDataFileName(in);
    for (uint32_t& colour : tintColours)
        colour = in.ReadUInt32();
}

std::string VisageSkinTintTexture::TintTexture(int32_t number) const
{
    // Number 1 reads entry 0 and number 3 reads entry 2. The range test runs first, so 0 or a
    // negative number never becomes a huge index.
    return IsTintNumber(number) ? tintTextures[static_cast<std::size_t>(number - 1)] : textureReplacement;
}

uint32_t VisageSkinTintTexture::TintColour(int32_t number) const
{
    return IsTintNumber(number) ? tintColours[static_cast<std::size_t>(number - 1)] : 0;
}

void VisageSkinReplaceModel::Serialize(BufOut& out) const
{
    VisageSkinInternal::Serialize(out);
    WriteNameList(out, modelMatches);
    out.WriteString(modelReplacement);
}

void VisageSkinReplaceModel::Unserialize(BufIn& in)
{
    VisageSkinInternal::Unserialize(in);
    ReadNameList(in, modelMatches);
    modelReplacement = ReadDataFileName(in);
}

void VisageSkinReplaceModel::RewriteModel(std::string& name) const
{
    RewriteSkinName(name, modelMatches, modelReplacement);
}

void VisageSkinReplaceVisage::Serialize(BufOut& out) const
{
    VisageSkinInternal::Serialize(out);
    out.WriteInt32(visageId);
}

void VisageSkinReplaceVisage::Unserialize(BufIn& in)
{
    VisageSkinInternal::Unserialize(in);
    visageId = in.ReadInt32();
}

void VisageSkinReplaceVisage::SubstituteVisage(Visage*& visage, SpaceObject& object) const
{
    if (visageId == 0 || visage == nullptr)
        return;
    Visage* cached = FindCachedVisage(visageId);
    // The substitute is already in place. Going on would remember it as the replaced visage, and
    // removing the skin would then bring back the substitute.
    if (cached == visage)
        return;
    // The object keeps the replaced visage alive until the skin goes: an object's own (id 0) visage
    // would otherwise die as the substitute is stored.
    visage->Grab();
    object.RememberReplacedVisage(visage);
    if (cached != nullptr)
    {
        cached->Grab();
        visage = cached;
        return;
    }
    // Not cached yet: the visage is requested for this object and the caller's pointer stays
    // unchanged, so the old visage remains in use although it has already been remembered.
    CSMrequestvisage({.visageId = visageId, .objectId = object.m_id}).Send();
}

void VisageSkinReplaceVisage::OnApply(SpaceObject& object)
{
    Visage* const current = object.GetVisage();
    // The substitution works on a copy of the pointer, so comparing it with the current one tells
    // whether there is anything to store. It stays equal when the skin's id is 0, the object has
    // no visage, the substitute is already shown or it is not cached.
    Visage* visage = current;
    SubstituteVisage(visage, object);
    if (visage != current)
        object.SetVisage(visage);
}

void VisageSkinReplaceVisage::OnRemove(SpaceObject& object)
{
    Visage* replaced = object.TakeReplacedVisage();
    if (replaced == nullptr)
        return;
    // The same pointer means no exchange took place, as when the substitute was not cached at the
    // time. The object already has this visage, so only the extra share taken by SubstituteVisage
    // is dropped. Otherwise that share goes along with the pointer to SetVisage.
    if (replaced == object.GetVisage())
        replaced->Release();
    else
        object.SetVisage(replaced);
}

int32_t SkinnedVisageId(const VisageSkin& skin, int32_t visageId)
{
    // Both ids must be non-zero: a skin id of 9 turns 5 into 9 but leaves 0 as 0, and a skin id of
    // 0 leaves 5 as 5.
    const auto* replace = dynamic_cast<const VisageSkinReplaceVisage*>(&skin);
    return replace != nullptr && replace->visageId != 0 && visageId != 0 ? replace->visageId : visageId;
}

void InstallVisageSkinServices()
{
    SobServices& services = GetSobServices();
    // The destructor is virtual, so deleting through the base pointer also frees the derived
    // skin's strings and lists.
    services.deleteVisageSkin = [](VisageSkin* skin) { delete skin; };
    services.removeVisageSkin = [](VisageSkin& skin, SpaceObject& object) { skin.OnRemove(object); };
    services.applyVisageSkin = [](VisageSkin& skin, SpaceObject& object) { skin.OnApply(object); };
    services.substituteVisage = [](const VisageSkin& skin, Visage*& visage, SpaceObject& object)
    { skin.SubstituteVisage(visage, object); };
}
