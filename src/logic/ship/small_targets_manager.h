// The small target frames: a row of small live pictures of the ships and bases the game marks for the player
// and of the player's squad ships, each with a caption, shield and energy bars and a tooltip of its figures.
// Each frame is an action interface published as "starget" + its place; a click targets the object, a
// shift-click orders the selected units onto it. Pictures are drawn into render targets at most every 500 ms.
#pragma once

#include "gui/toolkit/window_kit.h"
#include "hud/action_interface.h"
#include "rendering/rtt_cache.h"
#include "services/logic_manager.h"

#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <vector>

class SpaceObject;

// What the frames reach of the world, the renderer and the flight view; tests put doubles here.
class SmallTargetHost
{
public:
    virtual ~SmallTargetHost() = default;
    virtual SpaceObject* FindObject(int32_t id) = 0;
    virtual SpaceObject* PlayerShip() = 0;
    virtual bool Docked() = 0;
    // Whether the player is docked in a base that lists the ship as docked.
    virtual bool DockedWithPlayer(int32_t shipId) = 0;
    // Null without a video driver: frames then show no picture.
    virtual irr::video::IVideoDriver* Driver() = 0;
    // The object's root scene node exists and is shown.
    virtual bool SceneVisible(SpaceObject& object) = 0;
    // Renders the object alone into the texture.
    virtual void RenderObject(SpaceObject& object, irr::video::ITexture* texture) = 0;
    virtual bool Marked(int32_t objectId) = 0;
    virtual bool ShiftHeld() = 0;
    virtual void Click(SpaceObject* object) = 0;
    virtual void ShiftClick(SpaceObject& object) = 0;
    // The object the selection rings show as hovered (0 none).
    virtual void SetHovered(int32_t objectId) = 0;
};

// The render-target cache of one frame's picture.
class RttCacheSmallTarget final : public rendering::RttCache
{
public:
    RttCacheSmallTarget(irr::video::IVideoDriver* driver, SmallTargetHost& host) : RttCache(driver), host_(host) {}
    void draw() override;

    int32_t objectId = 0;
    bool drawNow = true;

private:
    SmallTargetHost& host_;
};

class SmallTargetInterface final : public qvgui::IActionInterface
{
public:
    static constexpr uint32_t kSquadColour = 0xFF00FF66;

    SmallTargetInterface(SpaceObject& object, bool squadMember, SmallTargetHost& host);
    ~SmallTargetInterface() override;

    bool IsSquadMember() const { return squadMember_; }
    int32_t ObjectId() const { return objectId_; }

    float getProgress() override { return shieldFraction_; }
    float getProgress2() override { return energyFraction_; }
    bool getTintColor(irr::video::SColor& colour) override;
    irr::video::ITexture* getIconTexture() override;
    irr::core::stringw getToolTipText() override;
    const irr::core::stringw& getBottomText() override { return caption_; }
    irr::video::ITexture* getToolTipImage() override { return tooltipImage_; }
    void activate() override;
    void activateSecondary() override;
    void onHoverEnter() override;
    void onHoverLeave() override;
    bool onDrop(qvgui::QVGUIActionButton* button, irr::gui::IGUIElement* dropped) override;
    bool isActive() override { return marked_; }

    // Once per frame: the picture at most every 500 ms, the caption and the bars.
    void Update();

private:
    irr::video::ITexture* MakeTarget(const char* prefix);
    void SwapInReadyPicture();
    void UpdateCaption(SpaceObject& object);
    void MakeTooltipImage();
    void RequestSecondaryInfo(int32_t shipId);

    SmallTargetHost& host_;
    bool squadMember_;
    int32_t objectId_;
    int64_t lastPictureTime_ = 0;
    float shieldFraction_ = 0.f;
    float energyFraction_ = 0.f;
    irr::video::IVideoDriver* driver_;
    irr::video::ITexture* picture_ = nullptr;
    RttCacheSmallTarget* cache_;
    irr::video::ITexture* tooltipImage_ = nullptr;
    irr::core::stringw caption_;
    std::wstring tooltip_;
    int64_t nextTooltipTime_ = 0;
    bool marked_ = false;
};

class SmallTargetsManager final : public ILogicHandler
{
public:
    static constexpr const char* kName = "SmallTargetsManager";
    static constexpr const char* kTagPrefix = "starget";

    static const qvgui::WindowDeclaration& Window();

    SmallTargetsManager(qvgui::BindingRegistry& registry, SmallTargetHost& host);
    ~SmallTargetsManager() override;
    SmallTargetsManager(const SmallTargetsManager&) = delete;
    SmallTargetsManager& operator=(const SmallTargetsManager&) = delete;

    // An object the game marks for a frame; nothing for a listed object or a ship docked with the player.
    void AddTarget(SpaceObject* object);
    // A squad member's ship; nothing when it is listed.
    void AddSquadTarget(SpaceObject& ship);
    void RemoveTarget(SpaceObject& object);
    // The ship left the player's squad.
    void RemoveSquadTarget(SpaceObject& ship);

    // Named slot, once per frame: publishes the frames and updates each.
    void UpdateSmallTargets();

    // The frames in display order (by object id).
    std::vector<SmallTargetInterface*> Frames() const;

private:
    struct Entry
    {
        SmallTargetInterface* frame;
        int32_t objectId;
    };
    std::vector<Entry>::iterator Find(int32_t objectId);
    void Append(SpaceObject& object, bool squadMember);
    void Erase(std::vector<Entry>::iterator entry);

    SmallTargetHost& host_;
    qvgui::WindowKit kit_;
    // Ordered by object id: a stable order that does not depend on where objects live in memory.
    std::vector<Entry> targets_;
    std::set<int32_t> squadShipIds_;
};
