/*
 * Keeps a small frame for each listed object, with a picture, caption, bars and tooltip.
 * SmallTargetsManager holds the frames sorted by object id; on each new frame of the game it
 * publishes them as numbered actions, emits their count and updates them. A SmallTargetInterface
 * stores the object's id and looks the object up again through the host whenever it needs it, as
 * the object may be gone by then. Its picture uses two textures: the cache draws into one while
 * the other is shown, and they swap when a drawing is ready. Frames are reference counted, and the
 * list holds one reference to each.
 */
#include "logic/ship/small_targets_manager.h"

#include "core/fast_random.h"
#include "core/number_text.h"
#include "core/process_values.h"
#include "core/profiler.h"
#include "gui/bound_values/bound_values.h"
#include "model/objects/husk.h"
#include "model/objects/spaceship.h"
#include "net/client_messages/item_messages.h"

#include <IVideoDriver.h>

#include <algorithm>
#include <cstring>
#include <iomanip>

namespace
{

#define SMALL_TARGETS_MANAGER_SLOTS(SLOT) SLOT(UpdateSmallTargets, &SmallTargetsManager::UpdateSmallTargets)
QVGUI_SLOT_TABLE(kSmallTargetSlots, SMALL_TARGETS_MANAGER_SLOTS)

using enum qvgui::ValueKind;
constexpr qvgui::BoundValueName kSmallTargetValues[] = {
    {"small_target_grid_count", Text},
    // Registered for the layout; the manager never emits it.
    {"small_target_grid_styles", Text},
};

constexpr qvgui::WindowDeclaration kSmallTargetWindow{SmallTargetsManager::kName, kSmallTargetSlots,
                                                      kSmallTargetValues};

constexpr int64_t kPictureIntervalMs = 500;
constexpr int64_t kSecondaryInfoIntervalMs = 10000;
constexpr irr::u32 kPictureSize = 16;
constexpr irr::video::ECOLOR_FORMAT kPictureFormat = irr::video::ECF_A8R8G8B8;

// One request for secondary figures serves every frame for ten seconds.
int64_t lastSecondaryInfoRequest = 0;
// Numbers the tooltip textures, so that their names differ.
int32_t tooltipImageCount = 0;

// The name under which the frame at this position is published. It belongs to the place and not to
// the object, so a frame's tag changes when others come or go.
std::string Tag(size_t position)
{
    return SmallTargetsManager::kTagPrefix + std::to_string(position);
}

// Whole figures with thousands separators.
std::wstring Figure(double value)
{
    // The cast cuts the fraction off without rounding: 1234.9 is shown as 1234.
    const std::string text = FormatThousands(static_cast<int64_t>(value));
    return {text.begin(), text.end()};
}

std::wstring Charge(double value)
{
    std::wostringstream text;
    // The stream's default format keeps up to six significant digits, so 12.5 stays "12.5" and 3.0
    // becomes "3".
    text << value;
    return text.str();
}

} // namespace

// --- the picture cache

void RttCacheSmallTarget::draw()
{
    // Cleared before the checks, so the direct drawing is used up even if the object or the
    // texture is missing.
    drawNow = false;
    SpaceObject* object = host_.FindObject(objectId);
    if (object == nullptr || texture == nullptr)
        return;
    profiler::Mark("(RenderGui)->smalltarg->draw->1.4", true);
    host_.RenderObject(*object, texture);
    profiler::Mark("(RenderGui)->smalltarg->draw->1.4", false);
}

// --- one frame

SmallTargetInterface::SmallTargetInterface(SpaceObject& object, bool squadMember, SmallTargetHost& host)
    : host_(host), squadMember_(squadMember), objectId_(object.m_id), driver_(host.Driver()),
      cache_(new RttCacheSmallTarget(driver_, host))
{
    if (driver_ != nullptr)
        driver_->grab();
}

// The driver is dropped last, because the textures are removed through it and the cache was built
// on it.
SmallTargetInterface::~SmallTargetInterface()
{
    if (driver_ != nullptr)
    {
        if (tooltipImage_ != nullptr)
            driver_->removeTexture(tooltipImage_);
        if (picture_ != nullptr)
            driver_->removeTexture(picture_);
    }
    cache_->Release();
    if (driver_ != nullptr)
        driver_->drop();
}

// False leaves the colour as the caller set it; squad members alone are tinted.
bool SmallTargetInterface::getTintColor(irr::video::SColor& colour)
{
    if (!squadMember_)
        return false;
    colour = irr::video::SColor(kSquadColour);
    return true;
}

// Makes a square render target, or none without a driver. The random number keeps the names apart
// when one object gets several targets.
irr::video::ITexture* SmallTargetInterface::MakeTarget(const char* prefix)
{
    if (driver_ == nullptr)
        return nullptr;
    const std::string name = prefix + std::to_string(objectId_) + "_" + std::to_string(FastRandomNext());
    return driver_->addRenderTargetTexture(irr::core::dimension2du(kPictureSize, kPictureSize), name.c_str(),
                                           kPictureFormat);
}

// Exchanges the shown texture for the freshly drawn one. Clearing the mark first makes one drawing
// cause one swap; a second swap would bring the old picture back.
void SmallTargetInterface::SwapInReadyPicture()
{
    if (cache_->drawn == 0)
        return;
    cache_->drawn = 0;
    std::swap(cache_->texture, picture_);
}

// Takes in a finished drawing and makes whichever of the two textures is missing. The result is
// read before a new target is made, so the first call returns null and not a texture nobody has
// drawn into.
irr::video::ITexture* SmallTargetInterface::getIconTexture()
{
    SwapInReadyPicture();
    irr::video::ITexture* shown = picture_;
    if (picture_ == nullptr)
        picture_ = MakeTarget("smallrtarg_");
    if (cache_->texture == nullptr)
        rendering::RttCache::SetTexture(cache_, MakeTarget("smallrtargCache_"));
    return shown;
}

void SmallTargetInterface::RequestSecondaryInfo(int32_t shipId)
{
    // A request at 50000 blocks others up to and including 60000; the next can go out at 60001.
    if (GameClock - lastSecondaryInfoRequest <= kSecondaryInfoIntervalMs)
        return;
    CSMgetashipsecondaryinfos(shipId).Send();
    lastSecondaryInfoRequest = GameClock;
}

// Returns the stored text until its time is up, then builds it anew. An object that is gone or is
// no husk gives an empty text.
irr::core::stringw SmallTargetInterface::getToolTipText()
{
    if (GameClock < nextTooltipTime_)
        return tooltip_.c_str();
    tooltip_.clear();
    // Each text lasts 100 to 199 ms; the random part spreads the rebuilding of many frames over
    // time.
    nextTooltipTime_ = GameClock + 100 + FastRandomNext() % 100;
    auto* husk = dynamic_cast<Husk*>(host_.FindObject(objectId_));
    if (husk == nullptr)
        return tooltip_.c_str();
    auto* ship = dynamic_cast<Spaceship*>(husk);
    std::wstring text;
    auto newLine = [&text] {
        if (!text.empty())
            text += L"\n";
    };
    if (husk->m_maxEnergy != 0)
        text += L"Energy: " + Figure(husk->m_energy) + L"/" + Figure(husk->m_maxEnergy) + L" (" +
                Charge(husk->m_energyRegen) + L" eps)\n";
    else if (ship != nullptr)
        RequestSecondaryInfo(ship->m_id);
    bool figures = true;
    if (husk->m_maxShield == 0)
    {
        if (ship != nullptr)
            RequestSecondaryInfo(ship->m_id);
        else
            figures = false;
    }
    else
        text += L"Shields: " + Figure(husk->m_shield) + L"/" + Figure(husk->m_maxShield) + L" (" +
                Charge(husk->m_shieldRegen) + L" sps)";
    if (figures && ship != nullptr)
    {
        const int32_t used = ship->UsedSpace();
        if (ship->m_cargoCapacity != 0)
        {
            newLine();
            text += L"Hull Space: " + Figure(used) + L"/" + Figure(ship->m_cargoCapacity);
        }
        // An empty hold looks the same as an unreported one, so it asks again too; the shared
        // interval limits how often.
        if (used == 0 || ship->m_cargoCapacity == 0)
            RequestSecondaryInfo(ship->m_id);
        newLine();
        text += L"Visibility: " + Charge(ship->DetectionRange());
    }
    if (!text.empty())
        text += L"\n\n";
    text += L"(shift+click to rts select)";
    tooltip_ = text;
    return tooltip_.c_str();
}

// With shift held and the object still there, the click goes to ShiftClick. In the other cases
// Click gets the pointer, which is null once the object is gone.
void SmallTargetInterface::activate()
{
    SpaceObject* object = host_.FindObject(objectId_);
    if (object != nullptr && host_.ShiftHeld())
        host_.ShiftClick(*object);
    else
        host_.Click(object);
}

void SmallTargetInterface::activateSecondary()
{
}

void SmallTargetInterface::onHoverEnter()
{
    SpaceObject* object = host_.FindObject(objectId_);
    if (object != nullptr && object->IsValid())
        host_.SetHovered(object->m_id);
}

void SmallTargetInterface::onHoverLeave()
{
    // Id 0 stands for no object.
    host_.SetHovered(0);
}

bool SmallTargetInterface::onDrop(qvgui::QVGUIActionButton*, irr::gui::IGUIElement*)
{
    return true;
}

void SmallTargetInterface::UpdateCaption(SpaceObject& object)
{
    const auto* ship = dynamic_cast<const Spaceship*>(&object);
    // A ship's secondary text takes the place of its name when it has one.
    const std::string name = ship != nullptr && !ship->m_secondaryTextA.empty() ? ship->m_secondaryTextA : object.GetName();
    caption_ = std::wstring(name.begin(), name.end()).c_str();
    const auto* husk = dynamic_cast<const Husk*>(&object);
    if (husk == nullptr)
    {
        // An object that is no husk has no such figures and shows full bars.
        shieldFraction_ = 1.f;
        energyFraction_ = 1.f;
        marked_ = false;
        return;
    }
    const auto maxShield = static_cast<float>(husk->m_maxShield);
    // 150 of 600 gives 0.25. Without a maximum the division is impossible, and the object's own
    // fraction is used.
    shieldFraction_ = maxShield != 0.f ? static_cast<float>(husk->m_shield) / maxShield
                                       : static_cast<float>(husk->m_shieldFraction);
    // No energy to speak of shows an empty bar.
    energyFraction_ = husk->m_maxEnergy != 0 ? static_cast<float>(husk->m_energy) / static_cast<float>(husk->m_maxEnergy)
                                             : 0.f;
    marked_ = host_.Marked(object.m_id);
}

// Copies the current picture into a plain texture, which later drawings do not change. On failure
// tooltipImage_ stays null, and Update tries again after its next picture.
void SmallTargetInterface::MakeTooltipImage()
{
    if (driver_ == nullptr)
        return;
    if (tooltipImage_ != nullptr)
    {
        driver_->removeTexture(tooltipImage_);
        tooltipImage_ = nullptr;
    }
    if (picture_ == nullptr)
        return;
    SwapInReadyPicture();
    auto* source = static_cast<const uint8_t*>(picture_->lock(irr::video::ETLM_READ_ONLY));
    if (source == nullptr)
        return;
    const std::string name = "small_target_tooltip_" + std::to_string(tooltipImageCount++);
    irr::video::ITexture* copy = driver_->addTexture(picture_->getSize(), name.c_str(), picture_->getColorFormat());
    auto* target = copy != nullptr ? static_cast<uint8_t*>(copy->lock()) : nullptr;
    if (target != nullptr)
    {
        // Rows can be padded differently in the two textures, so each side steps by its own pitch
        // and the copy takes the shorter one. With pitches of 64 and 256 bytes, 64 are copied, and
        // row 2 starts at 128 in the source and at 512 in the copy.
        const irr::u32 pitch = std::min(picture_->getPitch(), copy->getPitch());
        for (irr::u32 row = 0; row < picture_->getSize().Height; ++row)
            std::memcpy(target + row * copy->getPitch(), source + row * picture_->getPitch(), pitch);
        copy->unlock();
        tooltipImage_ = copy;
    }
    else if (copy != nullptr)
        driver_->removeTexture(copy);
    picture_->unlock();
}

// Refreshes the picture and caption after the interval. Without a player ship it goes on only
// while docked.
void SmallTargetInterface::Update()
{
    SpaceObject* player = host_.PlayerShip();
    if (player == nullptr && !host_.Docked())
        return;
    // The player's own ship gets no frame. RemoveTarget drops the list's reference, so the caller
    // must hold one during this call, and nothing here may touch the frame afterwards.
    if (player != nullptr && player->m_id == objectId_)
    {
        if (auto* manager = LogicManager::Find<SmallTargetsManager>(SmallTargetsManager::kName))
            manager->RemoveTarget(*player);
        return;
    }
    if (GameClock - lastPictureTime_ <= kPictureIntervalMs)
        return;
    SpaceObject* object = host_.FindObject(objectId_);
    if (object == nullptr)
        return;
    if (host_.SceneVisible(*object))
    {
        cache_->objectId = objectId_;
        // A direct drawing is finished on return, so the textures swap at once; clearing drawn
        // keeps SwapInReadyPicture from swapping them back. A queued drawing is swapped in later.
        if (cache_->drawNow)
        {
            cache_->draw();
            std::swap(cache_->texture, picture_);
            cache_->drawn = 0;
        }
        else
            rendering::RttCache::QueueDraw(cache_);
        // Set only for a visible object. One out of sight does not restart the interval, so its
        // caption is refreshed on each call and its picture is drawn as soon as it comes into
        // view.
        lastPictureTime_ = GameClock;
        if (tooltipImage_ == nullptr)
            MakeTooltipImage();
    }
    UpdateCaption(*object);
}

// --- the manager

const qvgui::WindowDeclaration& SmallTargetsManager::Window()
{
    return kSmallTargetWindow;
}

SmallTargetsManager::SmallTargetsManager(qvgui::BindingRegistry& registry, SmallTargetHost& host)
    : host_(host), kit_(registry, kSmallTargetWindow, this)
{
    // Ties the game manager's new_frame to the slot by name; both strings must match their tables.
    registry.ConnectByName({bound::kGameManager, "new_frame"}, {kName, "UpdateSmallTargets"}, true);
}

SmallTargetsManager::~SmallTargetsManager()
{
    // The published actions go first, then the list gives up its references.
    qvgui::ActionRegistry& actions = qvgui::ActionRegistry::Get();
    for (size_t i = 0; i < targets_.size(); ++i)
        actions.Remove(Tag(i));
    for (const Entry& entry : targets_)
        entry.frame->drop();
    if (LogicManager* logic = LogicManager::GetLogicManager())
        logic->UnregisterHandler(kName, this);
}

// A binary search, which works because Append keeps the list sorted by id; returns end() for an id
// that is not listed.
std::vector<SmallTargetsManager::Entry>::iterator SmallTargetsManager::Find(int32_t objectId)
{
    const auto found = std::lower_bound(targets_.begin(), targets_.end(), objectId,
                                        [](const Entry& entry, int32_t id) { return entry.objectId < id; });
    return found != targets_.end() && found->objectId == objectId ? found : targets_.end();
}

// Inserts at the sorted place: 5 goes between 3 and 9. It does not look for duplicates, so callers
// check with Find first. The new frame's first reference belongs to the list.
void SmallTargetsManager::Append(SpaceObject& object, bool squadMember)
{
    const auto place = std::lower_bound(targets_.begin(), targets_.end(), object.m_id,
                                        [](const Entry& entry, int32_t id) { return entry.objectId < id; });
    targets_.insert(place, {new SmallTargetInterface(object, squadMember, host_), object.m_id});
}

void SmallTargetsManager::AddTarget(SpaceObject* object)
{
    if (object == nullptr)
        return;
    // Objects docked with the player get no frame.
    if (host_.DockedWithPlayer(object->m_id))
        return;
    if (Find(object->m_id) != targets_.end())
        return;
    Append(*object, false);
}

// A ship already listed as an ordinary target stays one: it is not noted as a squad ship, and
// RemoveSquadTarget will leave it alone.
void SmallTargetsManager::AddSquadTarget(SpaceObject& ship)
{
    if (Find(ship.m_id) != targets_.end())
        return;
    squadShipIds_.insert(ship.m_id);
    Append(ship, true);
}

void SmallTargetsManager::Erase(std::vector<Entry>::iterator entry)
{
    qvgui::ActionRegistry& actions = qvgui::ActionRegistry::Get();
    // Removing one entry shifts the positions behind it, so the tags are all withdrawn while the
    // old size is still known. The next UpdateSmallTargets sets them again.
    for (size_t i = 0; i < targets_.size(); ++i)
        actions.Remove(Tag(i));
    // Kept aside because erasing makes the iterator invalid. The drop comes last, as it may
    // destroy the frame.
    SmallTargetInterface* frame = entry->frame;
    targets_.erase(entry);
    frame->drop();
}

void SmallTargetsManager::RemoveTarget(SpaceObject& object)
{
    const auto entry = Find(object.m_id);
    if (entry != targets_.end())
        Erase(entry);
}

void SmallTargetsManager::RemoveSquadTarget(SpaceObject& ship)
{
    // Leaves alone a ship that was not added as a squad member.
    if (squadShipIds_.erase(ship.m_id) == 0)
        return;
    RemoveTarget(ship);
}

void SmallTargetsManager::UpdateSmallTargets()
{
    profiler::Mark("(OnBeginRender)->0.1->4", true);
    qvgui::ActionRegistry& actions = qvgui::ActionRegistry::Get();
    // Runs on through both passes, so the tags have no gaps: three ordinary frames take 0 to 2,
    // and two squad frames 3 and 4.
    size_t count = 0;
    // Other frames first, squad frames after them.
    for (const bool squad : {false, true})
    {
        profiler::Mark(squad ? "(OnBeginRender)->0.1->4.2" : "(OnBeginRender)->0.1->4.1", true);
        for (const Entry& entry : targets_)
            if (entry.frame->IsSquadMember() == squad)
            {
                // This reference goes with the frame to the action registry, apart from the one
                // the list holds.
                entry.frame->grab();
                actions.Set(Tag(count++), entry.frame);
            }
        profiler::Mark(squad ? "(OnBeginRender)->0.1->4.2" : "(OnBeginRender)->0.1->4.1", false);
    }
    profiler::Mark("(OnBeginRender)->0.1->4.3", true);
    kit_.EmitText("small_target_grid_count", std::to_wstring(targets_.size()).c_str());
    profiler::Mark("(OnBeginRender)->0.1->4.3", false);
    profiler::Mark("(OnBeginRender)->0.1->4.4", true);
    // An update may remove its own frame: the next one moves into its place and waits a frame.
    for (size_t i = 0; i < targets_.size(); ++i)
    {
        SmallTargetInterface* frame = targets_[i].frame;
        // Keeps the frame alive until its Update has returned, even if it takes itself off the
        // list.
        frame->grab();
        frame->Update();
        frame->drop();
    }
    profiler::Mark("(OnBeginRender)->0.1->4.4", false);
    profiler::Mark("(OnBeginRender)->0.1->4", false);
}

// The pointers are lent without a reference of their own; a caller who keeps one beyond the
// frame's removal must grab it.
std::vector<SmallTargetInterface*> SmallTargetsManager::Frames() const
{
    std::vector<SmallTargetInterface*> frames;
    for (const Entry& entry : targets_)
        frames.push_back(entry.frame);
    return frames;
}
