/*
 * Shows a team flag beside an object's name label, or above the object when it has no label.
 * UpdateForObject drives it: it registers the image under the object's id, asks GetTexture for a
 * picture, builds the billboards once there is one and places them again on each later call. The
 * picture comes from an overlay file, an image file on disk or a download polled from call to
 * call, so a missing texture usually means "not yet". SetFlag and Release throw the built state
 * away, and the next update builds it anew. The registry holds plain pointers, and the destructor
 * takes its own entry out.
 */
#include "effects/flag_image.h"

#include "core/config.h"
#include "core/process_values.h"
#include "game/game_status.h"
#include "model/objects/husk.h"
#include "model/objects/sob_services.h"
#include "net/http/http_downloader.h"
#include "rendering/extended_billboard_node.h"
#include "rendering/graph_services.h"
#include "rendering/object_scene_graph.h"
#include "rendering/sob_attachment_registry.h"
#include "rendering/text_labels.h"
#include "services/game_state.h"
#include "services/game_values.h"

#include <glog/logging.h>
#include <irrlicht.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

namespace flagimage
{
namespace
{
// The lag killer's entries this image reads.
constexpr int32_t kViewClipDetail = 12;
constexpr int32_t kBillboardDetail = 13;
constexpr int32_t kPlayerDataDetail = 26;
// Above this billboard reduction only the current target's flag shows.
constexpr float kTargetOnlyAbove = 0.95f;
constexpr int32_t kFlagPass = 128;
constexpr float kBackingSortBias = 100.0f;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
// Multiplied with the texture, this darkens the lower edge of an image flag to 96/255 of its
// brightness, while the upper edge stays white.
constexpr uint32_t kImageFlagBottom = 0xFF606060u;
// The label's share of its height the flag takes, and the gap to the label's left edge.
constexpr float kLabelShare = 0.85f;
constexpr float kLabelGap = 3.0f;

// Counts the downloads started per image id, over all flag images; entries are not erased when a
// transfer ends or fails.
std::map<int32_t, int32_t> downloadStarts;

// The lag killer's value of an entry: its override, 0 out of the game, else the ramp of the level.
template <typename Ramp>
float DetailValue(int32_t type, Ramp ramp)
{
    // A negative factor means no override. An override of 0 or more also wins outside the game.
    if (DetailSettings.factors[type] >= 0.0f)
        return DetailSettings.factors[type];
    if (LoginState.load() != kLoginStateInGame)
        return 0.0f;
    return ramp(static_cast<float>(LagKiller.level), DetailSettings.weights[type]);
}

float PlayerDataDetail()
{
    return DetailValue(kPlayerDataDetail, [](float d, float w) {
        // With a weight of 3, levels up to 3 give 0, level 9 gives 6/12 = 0.5, and levels above 14
        // give 1.
        const float e = std::trunc(w - 1.0f) + 1.0f;
        return d <= e ? 0.0f : d > 14.0f ? 1.0f : (d - e) / (15.0f - e);
    });
}

float BillboardDetail()
{
    return DetailValue(kBillboardDetail, [](float d, float w) {
        // The weight moves the start of the ramp. With weight 1 it starts at level 5, so level 7
        // gives 0.4; with weight 0 it starts at 0, so level 5 gives 0.5. With weight 2 h is -5,
        // but the two early results cover every level, so the zero divisor is not reached.
        const float h = std::trunc((w - 1.0f) * -5.0f);
        if (d <= 5.0f - h)
            return 0.0f;
        return d > 9.0f ? 1.0f : (d + h - 5.0f) / (h + 5.0f);
    });
}

float ViewClipDetail()
{
    // Level 1 gives 0.2 and level 4 gives 0.8, then it jumps to 1. The weight plays no part.
    return DetailValue(kViewClipDetail, [](float d, float) { return d < 1.0f ? 0.0f : d > 4.0f ? 1.0f : 0.2f * d; });
}

irr::video::IVideoDriver* Driver()
{
    irr::scene::ISceneManager* scene = GraphSceneManager();
    return scene != nullptr ? scene->getVideoDriver() : nullptr;
}

// Downloaders may wait for their transfer thread while being destroyed: never on the main thread.
void DestroyLater(std::unique_ptr<httpdl::HttpDownloader> downloader)
{
    if (!downloader)
        return;
    // The background call takes a list, so the single downloader is wrapped in one.
    std::vector<std::unique_ptr<httpdl::HttpDownloader>> one;
    one.push_back(std::move(downloader));
    httpdl::DestroyInBackground(std::move(one));
}

// The billboard has no parent and no size yet. The caller owns the reference from new;
// BuildBillboards attaches the backing, UpdateForObject the flag.
rendering::ExtendedBillboardSceneNode* CreateFlagBillboard(irr::scene::ISceneManager* scene)
{
    auto* node = new rendering::ExtendedBillboardSceneNode(nullptr, scene, -1, irr::core::vector3df(0, 0, 0),
                                                           irr::core::dimension2df(0, 0), kOpaqueWhite, kOpaqueWhite,
                                                           kFlagPass);
    irr::video::SMaterial& material = node->getMaterial(0);
    material.MaterialType = irr::video::EMT_ONETEXTURE_BLEND;
    // Alpha is taken from the vertex colour and the texture together, which is what lets SetAlpha
    // fade a flag whose picture has its own transparency.
    material.MaterialTypeParam =
        irr::video::pack_textureBlendFunc(irr::video::EBF_SRC_ALPHA, irr::video::EBF_ONE_MINUS_SRC_ALPHA,
                                          irr::video::EMFN_MODULATE_1X,
                                          irr::video::EAS_VERTEX_COLOR | irr::video::EAS_TEXTURE);
    // The flag and its backing lie in the same place, so their order has to come from the sort
    // bias and not from depth.
    material.ZBuffer = irr::video::ECFN_NEVER;
    material.ZWriteEnable = false;
    material.Lighting = false;
    return node;
}

// Halfway between the strongest and the weakest channel, from 0 to 255: (255, 128, 0) gives 127.5.
float Lightness(irr::video::SColor colour)
{
    const uint32_t r = colour.getRed(), g = colour.getGreen(), b = colour.getBlue();
    return (static_cast<float>(std::max({r, g, b})) + static_cast<float>(std::min({r, g, b}))) / 2.0f;
}

// 0.6 x other + 0.4 x colour, per channel, alpha included.
irr::video::SColor TowardsFortyPercent(irr::video::SColor colour, irr::video::SColor other)
{
    return colour.getInterpolated(other, 0.4f);
}

void SetAlpha(rendering::ExtendedBillboardSceneNode& node, uint32_t alpha)
{
    irr::video::SColor top, bottom;
    // Both edge colours are read back first, so the gradient survives and only alpha changes.
    node.getColor(top, bottom);
    top.setAlpha(alpha);
    bottom.setAlpha(alpha);
    node.setColor(top, bottom);
}

// The overlay name comes from the server: it may only name a file of the overlay folder.
bool IsPlainFileName(const std::string& name)
{
    // A dot or a slash fails the test, so a name cannot lead out of the folder or bring its own
    // extension. An empty name passes.
    return std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

FlagImage* TeamFlagOf(int32_t objectId)
{
    // The cast relies on nothing but flag images being registered under this tag, as
    // UpdateForObject does.
    return static_cast<FlagImage*>(
        rendering::FindSobAttachment(static_cast<uint32_t>(objectId), rendering::kTeamFlagTag));
}
} // namespace

int32_t DownloadStarts(int32_t imageId)
{
    const auto it = downloadStarts.find(imageId);
    return it != downloadStarts.end() ? it->second : 0;
}

std::string DownloadAddress(int32_t imageId)
{
    const Config* config = GetConfig();
    const std::string host =
        config != nullptr && !config->Settings().webserver.empty() ? config->Settings().webserver : kDefaultWebHost;
    // The number asked for counts from the first downloaded id: kFirstDownloadedFlag + 5 fetches
    // picture 5.
    return "http://" + host + "/images/team_flags/game/" +
           std::to_string(static_cast<uint32_t>(imageId - kFirstDownloadedFlag));
}

std::string DownloadedTextureName(int32_t imageId)
{
    // Built from the id alone, so all images of the same flag find one shared texture under it.
    return "downloaded_flag_" + std::to_string(static_cast<uint32_t>(imageId)) + ".png";
}

FlagImage::FlagImage()
{
    guards_.fill(kAliveGuard);
}

FlagImage::~FlagImage()
{
    Release();
    guards_.fill(kDeadGuard);
    Unregister();
}

bool FlagImage::SetFlag(int32_t overlayNumber, uint32_t backgroundColour, uint32_t patternColour,
                        const std::string& overlayName, int32_t imageId)
{
    // An unchanged flag keeps its texture, its billboards and any running download. A real change
    // releases them all.
    if (overlayNumber == overlayNumber_ && backgroundColour == backgroundColour_ &&
        patternColour == patternColour_ && overlayName == overlayName_ && imageId == imageId_)
        return false;
    overlayNumber_ = overlayNumber;
    backgroundColour_ = backgroundColour;
    patternColour_ = patternColour;
    overlayName_ = overlayName;
    imageId_ = imageId;
    Release();
    return true;
}

uint32_t FlagImage::PatternColour() const
{
    // An image flag brings its own colours, and multiplying by white leaves them as they are.
    return imageId_ >= 0 ? kOpaqueWhite : patternColour_;
}

uint32_t FlagImage::BackgroundColour() const
{
    return imageId_ >= 0 ? kOpaqueWhite : backgroundColour_;
}

void FlagImage::HoldTexture(irr::video::ITexture* texture)
{
    // Must be called while no texture is held, since an older one would be overwritten without
    // being dropped. GetTexture ensures this by returning early.
    if (texture == nullptr || texture == texture_)
        return;
    texture->grab();
    texture_ = texture;
    textureHeld_ = true;
}

irr::video::ITexture* FlagImage::GetTexture()
{
    if (texture_ != nullptr)
        return texture_;
    // An image id takes precedence over the overlay. A null result is not remembered, so the next
    // call tries again.
    if (imageId_ >= 0)
    {
        HoldTexture(GetImageFlagTexture());
        return texture_;
    }
    if (overlayNumber_ == kNoOverlay || !IsPlainFileName(overlayName_))
        return nullptr;
    irr::video::IVideoDriver* driver = Driver();
    if (driver == nullptr)
        return nullptr;
    char path[512];
    // Overlay name "star" with number 3 gives "Textures/Flags/Overlays/star3.png".
    std::snprintf(path, sizeof path, "Textures/Flags/Overlays/%s%d.png", overlayName_.c_str(), overlayNumber_);
    HoldTexture(driver->getTexture(path));
    return texture_;
}

irr::video::ITexture* FlagImage::GetImageFlagTexture()
{
    // Ids below kFirstDownloadedFlag are pictures on disk; the others come from the web host.
    if (imageId_ < kFirstDownloadedFlag)
    {
        irr::video::IVideoDriver* driver = Driver();
        if (driver == nullptr)
            return nullptr;
        return driver->getTexture(
            ("Textures/Flags/ImageFlags/" + std::to_string(static_cast<uint32_t>(imageId_)) + ".png").c_str());
    }
    // Players' images wait while the lag killer holds back other players' data.
    if (PlayerDataDetail() != 0.0f)
        return nullptr;
    return DownloadFlagTexture();
}

irr::video::ITexture* FlagImage::DownloadFlagTexture()
{
    const std::string name = DownloadedTextureName(imageId_);
    // Until a download of its own starts, the image looks for a ready texture at most once per
    // kCacheRetryMs. The early return also holds back a new download for that time. Once
    // Downloading, it skips this and polls its downloader on each call.
    if (downloadState_ != DownloadState::Downloading)
    {
        if (GameClock - lastCacheTry_ < kCacheRetryMs)
            return nullptr;
        lastCacheTry_ = GameClock;
        irr::video::IVideoDriver* driver = Driver();
        // Another image (or an earlier run of this one) may have registered the download under its name.
        if (driver != nullptr)
            if (irr::video::ITexture* found = driver->findTexture(name.c_str()))
                return found;
    }
    if (downloader_)
    {
        const httpdl::Status status = downloader_->isAbandoned() ? httpdl::Status::Failed : downloader_->status();
        if (status == httpdl::Status::Running)
            return nullptr;
        if (status == httpdl::Status::Succeeded)
        {
            irr::video::ITexture* texture = LoadDownloadedFlag(name);
            // The downloader is already gone here. On success GetTexture holds the result and does
            // not come back; a null texture sets unreadable_, which lasts until Release.
            downloadState_ = DownloadState::Finished;
            if (texture != nullptr)
                return texture;
            unreadable_ = true;
        }
        else
        {
            // A failed transfer goes on to the checks below, so a new attempt may start in the
            // same call.
            DiscardDownloader();
        }
    }
    // The web host's image is not a picture: fetching it again would only give the same bytes.
    if (unreadable_)
        return nullptr;
    // Another image of the same flag may be downloading it already.
    if (httpdl::IsRecentDownloadActive(imageId_, kDownloadPatienceSeconds))
        return nullptr;
    // The limit counts the downloads of all flags. When it is reached nothing changes here, and a
    // later call tries again.
    if (httpdl::ActiveDownloadCount() < kMaxActiveDownloads)
    {
        ++downloadStarts[imageId_];
        downloadState_ = DownloadState::Downloading;
        downloader_ = std::make_unique<httpdl::HttpDownloader>(DownloadAddress(imageId_), true);
        // Marks the transfer with the same id that IsRecentDownloadActive is asked about above.
        downloader_->setUserValue(imageId_);
    }
    return nullptr;
}

irr::video::ITexture* FlagImage::LoadDownloadedFlag(const std::string& name)
{
    irr::video::ITexture* texture = nullptr;
    irr::scene::ISceneManager* scene = GraphSceneManager();
    if (downloader_ && downloader_->status() == httpdl::Status::Succeeded && scene != nullptr &&
        scene->getVideoDriver() != nullptr && scene->getFileSystem() != nullptr && downloader_->size() > 0)
    {
        // The final false leaves the bytes with the downloader, so the texture must be made and
        // the file dropped before DiscardDownloader runs. The file's name becomes the texture's
        // name, under which other images find it.
        irr::io::IReadFile* file = scene->getFileSystem()->createMemoryReadFile(
            const_cast<uint8_t*>(downloader_->data()), static_cast<irr::s32>(downloader_->size()), name.c_str(),
            false);
        if (file != nullptr)
        {
            texture = scene->getVideoDriver()->getTexture(file);
            file->drop();
            // Nothing on disk to load it from again.
            if (texture != nullptr)
                texture->setUnloadable(false);
        }
    }
    if (texture == nullptr)
        LOG(WARNING) << "Team flag " << imageId_ << " downloaded from " << DownloadAddress(imageId_)
                     << " is not a readable image";
    DiscardDownloader();
    return texture;
}

void FlagImage::DiscardDownloader()
{
    // The move leaves downloader_ empty, so a second call does nothing.
    DestroyLater(std::move(downloader_));
}

// Returns the image to its unbuilt state but keeps the flag's values, its registration and
// lastCacheTry_, so a new image id may still wait out the retry time.
void FlagImage::Release()
{
    DiscardDownloader();
    if (texture_ != nullptr && textureHeld_)
        texture_->drop();
    texture_ = nullptr;
    textureHeld_ = false;
    unreadable_ = false;
    if (flagBillboard_ != nullptr)
    {
        // The backing billboard hangs under the flag and goes with it.
        flagBillboard_->remove();
        // remove() gives up the parent's reference, and this drop the one kept since creation.
        flagBillboard_->drop();
    }
    flagBillboard_ = nullptr;
    backingBillboard_ = nullptr;
    downloadState_ = DownloadState::Idle;
}

void FlagImage::Unregister()
{
    if (registeredId_ == -1)
        return;
    rendering::SobAttachmentRegistry& registry = rendering::GetSobAttachmentRegistry();
    const auto it = registry.find({static_cast<uint32_t>(registeredId_), rendering::kTeamFlagTag});
    // Another flag may have taken over this object's entry; only an entry that still points here
    // is erased.
    if (it != registry.end() && it->second == this)
        registry.erase(it);
    registeredId_ = -1;
}

// Returns false just for a null object, after releasing everything, and the caller then deletes
// the image. A missing node or texture still returns true, because a later update can complete the
// flag.
bool FlagImage::UpdateForObject(SpaceObject* object)
{
    if (object == nullptr)
    {
        Release();
        Unregister();
        return false;
    }
    if (object->m_id != registeredId_)
    {
        Unregister();
        registeredId_ = object->m_id;
        rendering::GetSobAttachmentRegistry()[{static_cast<uint32_t>(registeredId_), rendering::kTeamFlagTag}] = this;
        // A husk's flag fields are read only when the image moves to a new object id; a later
        // change has to come through SetFlag.
        if (object->IsHusk())
        {
            const auto& husk = static_cast<const Husk&>(*object);
            SetFlag(static_cast<int8_t>(husk.m_flagKind), static_cast<uint32_t>(husk.m_flagValue1),
                    static_cast<uint32_t>(husk.m_flagValue2), husk.m_flagImage, husk.m_flagIndex);
        }
    }
    irr::scene::ISceneNode* parent =
        GetGraphNodeByRoleColumnB(static_cast<uint32_t>(object->GetSceneObjectId()), 0);
    if (parent == nullptr)
        return true;
    if (flagBillboard_ == nullptr)
    {
        if (irr::video::ITexture* texture = GetTexture())
            BuildBillboards(texture, parent);
    }
    if (flagBillboard_ != nullptr)
    {
        // A new billboard has no parent, so this attaches it the first time and also moves it when
        // the object's graph node is replaced.
        if (flagBillboard_->getParent() != parent)
            parent->addChild(flagBillboard_);
        PlaceBillboards(*object);
    }
    return true;
}

void FlagImage::BuildBillboards(irr::video::ITexture* texture, irr::scene::ISceneNode* parent)
{
    irr::scene::ISceneManager* scene = parent->getSceneManager();
    flagBillboard_ = CreateFlagBillboard(scene);
    flagBillboard_->getMaterial(0).setTexture(0, texture);
    if (overlayNumber_ == kNoOverlay)
    {
        flagBillboard_->setColor(irr::video::SColor(kOpaqueWhite), irr::video::SColor(kImageFlagBottom));
        return;
    }
    backingBillboard_ = CreateFlagBillboard(scene);
    backingBillboard_->setSortBias(kBackingSortBias);
    flagBillboard_->addChild(backingBillboard_);
    // The flag's child list now holds the only reference, so removing the flag frees the backing
    // too.
    backingBillboard_->drop();
    const irr::video::SColor pattern(patternColour_), background(backgroundColour_);
    // Black has alpha 0 here, so blending towards it lowers alpha as well. PlaceBillboards sets
    // alpha again on both edges, and only the colour part of the blend remains.
    const irr::video::SColor black(0x00000000u), white(kOpaqueWhite);
    // A light pair keeps its colour at the top and darkens below; a dark pair is lightened at the
    // top instead. White on (0, 0, 128) sums to 255 + 64 = 319, so the white fades to 102 at the
    // bottom. (128, 0, 0) on black sums to 64, so the red starts near (204, 153, 153) and ends as
    // itself.
    if (Lightness(pattern) + Lightness(background) >= 255.0f)
    {
        flagBillboard_->setColor(pattern, TowardsFortyPercent(pattern, black));
        backingBillboard_->setColor(background, TowardsFortyPercent(background, black));
    }
    else
    {
        flagBillboard_->setColor(TowardsFortyPercent(pattern, white), pattern);
        backingBillboard_->setColor(TowardsFortyPercent(background, white), background);
    }
    flagBillboard_->getMaterial(0).DiffuseColor.setAlpha(255);
    backingBillboard_->getMaterial(0).DiffuseColor.setAlpha(255);
}

void FlagImage::PlaceBillboards(SpaceObject& object)
{
    const auto hide = [this] {
        flagBillboard_->setVisible(false);
        if (backingBillboard_ != nullptr)
            backingBillboard_->setVisible(false);
    };
    // With a weight of 1 and no override, other objects' flags go once the level passes 9; the
    // target's flag stays.
    if ((BillboardDetail() >= kTargetOnlyAbove && object.m_id != TargetId) ||
        object.IsOutsideView(1.2f * ViewClipDetail()))
        return hide();

    rendering::BaseText* label = static_cast<rendering::BaseText*>(
        rendering::FindSobAttachment(static_cast<uint32_t>(object.m_id), rendering::kNameLabelTag));
    // The name label's entry can hold a text of another kind, which must not steer the flag.
    if (label != nullptr && label->GetKey() != rendering::kTextKeyNameTag)
        label = nullptr;
    const bool labelShown = label != nullptr && label->IsShown() && label->IsVisible();
    // A ship's flag goes with its label. Other objects may show a flag without one.
    if (object.IsSpaceship() && !labelShown)
        return hide();

    flagBillboard_->setVisible(true);
    // With no label only a friendly husk gets any opacity; otherwise the flag stays at alpha 0
    // though it is marked visible.
    float alpha = 0.0f;
    if (label != nullptr)
        alpha = static_cast<float>(label->GetAlpha());
    else if (object.IsHusk() && IsFriendlyToPlayer(object))
        alpha = PlayerDetectionFactor(static_cast<const Husk&>(object));
    const irr::core::dimension2du original = texture_ != nullptr ? texture_->getOriginalSize()
                                                                 : irr::core::dimension2du(1, 1);
    const float w = static_cast<float>(original.Width);
    // The height is a divisor below, so it is kept at 1 or more.
    const float h = std::max(1.0f, static_cast<float>(original.Height));
    // Half the diagonal of the two sizes plus a gap: sizes 30 and 40 give 25 + 16 = 41.
    const float anchorY =
        static_cast<float>(std::hypot(static_cast<double>(object.m_size), static_cast<double>(object.m_size2)) * 0.5 +
                           16.0);

    float centreX = 0.0f, centreY = 0.0f, boxWidth = 0.0f, boxHeight = 0.0f;
    if (label != nullptr)
    {
        const rendering::TextBounds bounds = label->GetBounds();
        // The lower edge is the smaller of the two, whichever way round the bounds are given.
        const float bottom = std::min(bounds.bottom, bounds.top);
        const float labelHeight = std::fabs(bounds.top - bounds.bottom);
        boxHeight = kLabelShare * labelHeight;
        boxWidth = w / h * boxHeight;
        const float right = bounds.left - kLabelGap;
        centreX = right - boxWidth / 2.0f;
        // 0.075 is half of the 15% the flag leaves free, which centres it on the label. A 64 x 32
        // picture beside a label 20 high with its left edge at -50 becomes 34 x 17, centred at x =
        // -70 and 10 above the label's bottom.
        centreY = bottom + 0.075f * labelHeight + boxHeight / 2.0f;
    }
    else
    {
        // Without a label the picture's own size counts: 64 x 32 becomes 54.4 x 27.2, centred over
        // the object with its lower edge at anchorY.
        boxWidth = kLabelShare * w;
        boxHeight = kLabelShare * h;
        centreY = anchorY + boxHeight / 2.0f;
    }
    const auto alphaByte = static_cast<uint32_t>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f);
    flagBillboard_->setPosition(irr::core::vector3df(centreX, centreY, 0.0f));
    flagBillboard_->setSize(irr::core::dimension2df(boxWidth, boxHeight));
    SetAlpha(*flagBillboard_, alphaByte);
    if (backingBillboard_ != nullptr)
    {
        // The backing is a child at the flag's origin, so it needs no position, but hide()
        // switched it off separately and it has to be shown again.
        backingBillboard_->setVisible(true);
        backingBillboard_->setSize(irr::core::dimension2df(boxWidth, boxHeight));
        SetAlpha(*backingBillboard_, alphaByte);
    }
}

void InstallTeamFlagServices()
{
    SobServices& services = GetSobServices();
    services.attachTeamFlag = [](SpaceObject& husk) {
        // An image already registered for the husk is used again. A new one is owned through the
        // registry entry that UpdateForObject makes, so it must be deleted through that entry.
        FlagImage* flag = TeamFlagOf(husk.m_id);
        if (flag == nullptr)
            flag = new FlagImage();
        if (!flag->UpdateForObject(&husk))
            delete flag;
    };
    // The destructor releases the nodes and erases the entry; for an object without a flag the
    // delete does nothing.
    services.removeTeamFlag = [](int32_t objectId) { delete TeamFlagOf(objectId); };
    // The pointer must have been a FlagImage pointer before it became void, as the cast back
    // cannot check it.
    rendering::GetTextLabelHooks().dropFlagImage = [](void* flag) { delete static_cast<FlagImage*>(flag); };
}

} // namespace flagimage
