// The background stars: a few thousand points scattered through a box below the game plane that follows
// the player. Stars the box leaves behind are placed again a few hundred per frame, so the field never runs
// out. One star field exists at a time; RebuildStarField makes it (or schedules it) with a colour. Main
// thread only.
#pragma once

#include <CMeshBuffer.h>
#include <ISceneNode.h>
#include <S3DVertex.h>
#include <SMaterial.h>
#include <aabbox3d.h>
#include <vector3d.h>

#include <cstdint>

namespace irr::scene
{
class ISceneManager;
} // namespace irr::scene

namespace effects
{

// The lag killer's entry for the background stars ("starbg").
inline constexpr int32_t kStarFieldDetailEntry = 10;
inline constexpr uint32_t kStarCount = 3000;
// The most stars one frame examines for recycling.
inline constexpr uint32_t kStarsRecycledPerFrame = 300;
// The star box, relative to the focus point.
inline constexpr float kStarBoxMin[3] = {-6000.f, -4000.f, -4000.f};
inline constexpr float kStarBoxMax[3] = {6000.f, 4000.f, -100.f};
// Recycled stars fade towards this grey instead of towards transparent black.
inline constexpr uint32_t kRecycledStarFloor = 0x22;

// What the star field asks of the object graphs; an empty hook falls back as noted. (The game view's
// switch to its perspective camera, around the drawing, is the engine's do-perspective hook.)
struct StarFieldHooks
{
    // The point the star box is centred on: the root node of the docked base's graph, else of the player's
    // ship. False when neither exists (the field then follows its own position, that of its camera).
    bool (*focusPoint)(irr::core::vector3df& point) = nullptr;
};
StarFieldHooks& GetStarFieldHooks();

class StarFieldSceneNode : public irr::scene::ISceneNode
{
public:
    StarFieldSceneNode(irr::scene::ISceneManager* manager, irr::scene::ISceneNode* parent, uint32_t starCount,
                       irr::video::SColor colour);
    ~StarFieldSceneNode() override;

    void OnRegisterSceneNode() override;
    void OnAnimate(irr::u32 timeMs) override;
    void render() override;
    const irr::core::aabbox3df& getBoundingBox() const override { return box_; }
    irr::video::SMaterial& getMaterial(irr::u32 index) override;
    irr::u32 getMaterialCount() const override { return 2; }

    uint32_t StarCount() const;
    const irr::video::S3DVertex& Star(uint32_t index) const;
    const irr::core::vector3df& Focus() const { return focus_; }
    irr::video::SColor Colour() const { return colour_; }

private:
    // Absolute box of the stars around the current focus.
    irr::core::aabbox3df StarBox() const;
    void RefreshFocus();
    void GenerateStars(uint32_t count);
    // Places the stars that left the box again, from the recycling cursor on; true when one moved.
    bool RecycleStars();

    irr::scene::SMeshBuffer* stars_;
    irr::core::aabbox3df box_{-1.f, -1.f, -1.f, 1.f, 1.f, 1.f};
    irr::core::vector3df focus_;
    irr::video::SMaterial materials_[2];
    irr::video::SColor colour_;
    irr::video::SColor colourCopy_;
};

// Makes the star field (rebuild true) or schedules its re-creation (false) with the colour. Does nothing
// at all while the lag killer gives up more than 0.99 of the stars' detail. Without a scene manager, or
// before EnableStarField, it only drops the current field.
void RebuildStarField(bool rebuild, irr::video::SColor colour);
// The colour of the last request (white before any).
irr::video::SColor StarFieldColour();
// Once per frame: a scheduled rebuild happens, with the last requested colour.
void RunPendingStarFieldRebuild();
// The game set-up's scene; the field's parent is its active camera.
void SetStarFieldSceneManager(irr::scene::ISceneManager* manager);
// The game set-up allows stars once (between its two rebuilds).
void EnableStarField();

StarFieldSceneNode* CurrentStarField();
bool StarFieldRebuildPending();
// The number of stars a rebuild makes now: 3000 less the lag killer's share, doubled above graphics
// level 0.
uint32_t StarFieldSize();

// The end of the client's run (before the scene goes): drops the field and forgets the scene, the pending
// rebuild, the enabling and the recycling cursor.
void ReleaseStarField();

} // namespace effects
