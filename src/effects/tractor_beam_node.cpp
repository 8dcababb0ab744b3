/*
 * Draws a tractor beam as a row of rings that slide between its two ends, together with a particle
 * system of sparks. Each frame OnAnimate reads the ends from the beam, ages the rings, builds
 * their world matrices and passes the ends on to the particle system; render then draws one shared
 * ring mesh once per matrix. The particle system is looked up by its handle at each use, and the
 * code that sets it up or updates it returns early when the lookup finds nothing.
 */
#include "effects/tractor_beam_node.h"

#include "core/process_values.h"
#include "effects/particles/key_schemas.h"
#include "effects/particles/kinds/tractor_beam_particles.h"
#include "effects/particles/particle_registry.h"
#include "model/objects/effect.h"
#include "rendering/frame_steps.h"
#include "rendering/graph_services.h"
#include "rendering/rendering_manager.h"
#include "visage/kinds/indexed_kinds.h"

#include <ICameraSceneNode.h>
#include <ISceneManager.h>
#include <IVideoDriver.h>
#include <SMeshBuffer.h>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace effects
{
namespace
{
using irr::core::vector3df;
using irr::video::SColor;

constexpr irr::u32 kTractorPass = 32;
constexpr int kSections = 5;
constexpr float kPhasePerMs = 0.000175f;
constexpr uint32_t kDefaultColour = 0xFF00AA00;

SColor Midpoint(SColor a, SColor b)
{
    const auto mid = [](irr::u32 x, irr::u32 y) { return (x + y) / 2; };
    return SColor(mid(a.getAlpha(), b.getAlpha()), mid(a.getRed(), b.getRed()), mid(a.getGreen(), b.getGreen()),
                  mid(a.getBlue(), b.getBlue()));
}

vector3df PositionOf(const SpaceObject* object)
{
    return object == nullptr ? vector3df(0, 0, 0)
                             : vector3df(static_cast<float>(object->m_x), static_cast<float>(object->m_y),
                                         static_cast<float>(object->m_z));
}

float IntoTurn(float degrees)
{
    if (degrees < 0.0f)
        degrees += 360.0f;
    else if (degrees >= 360.0f)
        degrees -= 360.0f;
    return degrees;
}

decls::Colour4 ColourOf(SColor colour, float alpha)
{
    return {colour.getRed() / 255.0f, colour.getGreen() / 255.0f, colour.getBlue() / 255.0f, alpha};
}
} // namespace

// The larger size is held between 75 and 400, so the width runs from 24.75 to 132; a size of 200
// gives 66.
float TractorRingWidth(const SpaceObject* target)
{
    if (target == nullptr)
        return 50.0f;
    const float larger = static_cast<float>(std::max(target->m_size, target->m_size2));
    return std::min(std::max(larger, 75.0f), 400.0f) * 0.33f;
}

// The ring shrinks with its phase while the sine makes it swell and narrow about three times on
// the way. At width 100, phase 1 gives about 129 and phase 0 gives 15.
float TractorRingScale(float phase, float width)
{
    return ((std::sin(20.0f * phase) + 1.0f) * 0.15f + phase) * width;
}

// Makes a ring of radius 1 about the z axis, five vertices across its depth, brightest in the
// middle row and faint at the rims. With the alpha halved first, 0xFF00AA00 gives alpha 127 for
// the base, 191 for the middle and 63 at the rims. The caller owns the returned reference.
irr::scene::SMesh* MakeTractorRingMesh(SColor colour, bool highDetail)
{
    const SColor base(colour.getAlpha() / 2, colour.getRed(), colour.getGreen(), colour.getBlue());
    const SColor bright = Midpoint(base, SColor(255, 255, 255, 255));
    const SColor faint = Midpoint(base, SColor(0, 0, 0, 0));
    const float depths[5] = {-0.15f, -0.075f, 0.0f, 0.075f, 0.15f};
    const SColor colours[5] = {faint, base, bright, base, faint};

    auto* buffer = new irr::scene::SMeshBuffer();
    const int segments = highDetail ? 64 : 32;
    const float step = 360.0f / static_cast<float>(segments);
    int column = 0;
    // The bound just over 360 lets the closing column in. It repeats the first one's positions
    // because the indices join a column to the one before and do not wrap: 32 segments make 33
    // columns.
    for (float angle = 0.0f; angle <= 360.1f; angle += step, ++column)
    {
        const float radians = angle * irr::core::DEGTORAD;
        for (int row = 0; row < 5; ++row)
            buffer->Vertices.push_back(irr::video::S3DVertex(std::sin(radians), std::cos(radians), depths[row], 0, 0,
                                                             0, colours[row], 0, 0));
        if (column == 0)
            continue;
        for (int row = 0; row < 4; ++row)
        {
            // For column 1, row 0 this is vertex 5, joined to the previous column as triangles 5,
            // 0, 1 and 5, 1, 6. Column 0 is skipped since b - 5 would wrap round.
            const auto b = static_cast<irr::u16>(5 * column + row);
            for (const irr::u16 index : {b, static_cast<irr::u16>(b - 5), static_cast<irr::u16>(b - 4), b,
                                         static_cast<irr::u16>(b - 4), static_cast<irr::u16>(b + 1)})
                buffer->Indices.push_back(index);
        }
    }
    buffer->recalculateBoundingBox();
    auto* mesh = new irr::scene::SMesh();
    mesh->addMeshBuffer(buffer);
    buffer->drop();
    mesh->recalculateBoundingBox();
    return mesh;
}

TractorBeamSceneNode::TractorBeamSceneNode(TractorBeam* beam, SColor colour, bool highDetail,
                                           irr::scene::ISceneManager* sceneManager)
    : IRayNode(nullptr, sceneManager, -1), beam_(beam), handle_(particles::kNullParticleHandle)
{
    setName("tractor_beam");
    // The bounding box is that of a single ring and the node sits at the camera, so culling by it
    // could hide a beam that is in view.
    setAutomaticCulling(irr::scene::EAC_OFF);
    material_.MaterialType = irr::video::EMT_TRANSPARENT_ALPHA_CHANNEL;
    material_.Wireframe = false;
    material_.GouraudShading = true;
    material_.Lighting = false;
    material_.ZWriteEnable = false;
    material_.BackfaceCulling = false;
    material_.FrontfaceCulling = false;
    mesh_ = MakeTractorRingMesh(colour, highDetail);
    // The first sections spread evenly along the beam; later ones start at the source's end.
    for (int i = 0; i < kSections; ++i)
        sections_.push_back({irr::core::matrix4(), static_cast<float>(i + 1) / kSections});
    CreateBeamSystem(colour);
    UpdateBeamSystem();
}

TractorBeamSceneNode::~TractorBeamSceneNode()
{
    if (mesh_ != nullptr)
        mesh_->drop();
    particles::DestroyParticleSystem(handle_);
}

void TractorBeamSceneNode::CreateBeamSystem(SColor colour)
{
    handle_ = particles::CreateParticleSystem(particles::kTractorBeam);
    particles::ParticleSystem* system = particles::FindParticleSystem(handle_);
    if (system == nullptr)
        return;
    if (!system->clock.Running())
        system->clock.SetRunning(true);
    if (irr::scene::ISceneNode* node = system->binding.Node())
    {
        node->setAutomaticCulling(irr::scene::EAC_OFF);
        // The beam's own node follows the camera, and a child would be dragged along with it.
        node->setParent(SceneManager->getRootSceneNode());
    }
    if (decls::KeyValues* values = system->GetParameters())
    {
        const decls::Colour4 c = ColourOf(colour, 0.4f);
        // A starting value: UpdateBeamSystem replaces it once the beam has both ends.
        decls::SetNamedFloat(*values, "particle_count", 10000.0f);
        decls::SetNamedFloat(*values, "min_particle_size", 10.0f);
        decls::SetNamedFloat(*values, "max_particle_size", 50.0f);
        values->SetColour(0x90, {0.6f * c.r + 0.4f, 0.6f * c.g + 0.4f, 0.6f * c.b + 0.4f, 0.6f * c.a + 0.4f * 0.8f});
        values->SetColour(0x91, c);
        values->SetColour(0x92, {1.0f, 1.0f, 1.0f, 1.0f});
        if (const int32_t code = values->Schema().FindCode("sprite_index"); code >= 0)
            values->SetInt(static_cast<uint8_t>(code), 1);
        decls::SetNamedFloat(*values, "rotation_speed", 0.2f);
    }
    box_.reset(PositionOf(beam_ != nullptr ? beam_->PullSource() : nullptr));
    box_.addInternalPoint(PositionOf(beam_ != nullptr ? beam_->PullTarget() : nullptr));
}

void TractorBeamSceneNode::UpdateBeamSystem()
{
    particles::ParticleSystem* system = particles::FindParticleSystem(handle_);
    if (system == nullptr)
        return;
    // A hidden beam lets its sparks die at the system's next update.
    auto* sparks = dynamic_cast<particles::tractor_beam::TractorBeamParticles*>(system);
    if (sparks != nullptr)
        sparks->stale = IsVisible ? 0 : 1;
    if (beam_ == nullptr)
        return;
    const SpaceObject* source = beam_->PullSource();
    const SpaceObject* target = beam_->PullTarget();
    if (source == nullptr || target == nullptr)
        return;
    // Half the target's larger size, at most 30: a size of 40 gives 20, and 60 or more gives 30.
    const float r0 = std::min(0.5f * static_cast<float>(std::max(target->m_size, target->m_size2)), 30.0f);
    if (sparks != nullptr)
        sparks->SetBeam(PositionOf(source), PositionOf(target), 0.8f * r0);
    // Ends closer than one unit count as one unit apart: the speeds stay finite.
    const float h = static_cast<float>(std::max(source->DistanceTo(target), 1.0)) / 3000.0f;
    decls::KeyValues* values = system->GetParameters();
    if (values == nullptr)
        return;
    // h is the beam's length in units of 3000. At 6000 it is 2, which gives a count of 1000 and a
    // shaft_speed of 0.15: a longer beam gets more particles and a lower speed value.
    decls::SetNamedFloat(*values, "particle_count", 500.0f * h);
    decls::SetNamedFloat(*values, "emission_radius", 2.5f * r0);
    decls::SetNamedFloat(*values, "shaft_speed", 0.3f / h);
    decls::SetNamedFloat(*values, "head_speed", 1.5f);
}

void TractorBeamSceneNode::OnRegisterSceneNode()
{
    // A hidden beam is not drawn, but its system is still updated so that it learns of the hiding.
    if (IsVisible)
        SceneManager->registerNodeForRendering(this, static_cast<irr::scene::E_SCENE_NODE_RENDER_PASS>(kTractorPass),
                                               0.0f);
    else
        UpdateBeamSystem();
    ISceneNode::OnRegisterSceneNode();
}

void TractorBeamSceneNode::OnAnimate(irr::u32 timeMs)
{
    // With postProcess_ set, render reuses the matrices already built; ageing the rings here as
    // well would advance them again.
    if (postProcess_)
        return;
    if (irr::scene::ICameraSceneNode* camera = SceneManager->getActiveCamera())
        setPosition(camera->getPosition());
    const SpaceObject* sourceObject = beam_ != nullptr ? beam_->PullSource() : nullptr;
    const SpaceObject* targetObject = beam_ != nullptr ? beam_->PullTarget() : nullptr;
    const vector3df source = PositionOf(sourceObject);
    const vector3df target = PositionOf(targetObject);
    box_.reset(source);
    box_.addInternalPoint(target);
    ringWidth_ = TractorRingWidth(targetObject);

    const auto dt = static_cast<float>(GameClock - rendering::PreviousFrameTime());
    ringTimer_ -= dt * 0.001f;
    if (ringTimer_ < 0.0f)
    {
        sections_.push_back({irr::core::matrix4(), 1.0f});
        ringTimer_ = kRingInterval;
    }

    const float dx = source.X - target.X;
    const float dy = source.Y - target.Y;
    const float dz = source.Z - target.Z;
    const float yaw = IntoTurn(std::atan2(dx, dz) * irr::core::RADTODEG);
    // Turns the ring's axis along the line between the ends. Ends at one height give 90 - 90 = 0;
    // a source straight above its target gives -90, stored as 270.
    const float pitch = IntoTurn(std::atan2(std::sqrt(dz * dz + dx * dx), dy) * irr::core::RADTODEG - 90.0f);
    const bool towardSource = beam_ != nullptr && beam_->BeamValue() > 0.0;
    for (irr::u32 i = 0; i < sections_.size();)
    {
        TractorSection& section = sections_[i];
        section.phase -= dt * kPhasePerMs;
        irr::core::matrix4 turn;
        turn.setRotationRadians(vector3df(pitch * irr::core::DEGTORAD, yaw * irr::core::DEGTORAD, 0.0f));
        // v is the share of the way from source to target. A phase of 0.25 puts the ring a quarter
        // of the way along when it moves towards the source and three quarters otherwise, so one
        // falling phase serves both directions.
        const float v = towardSource ? section.phase : 1.0f - section.phase;
        turn.setTranslation(source * (1.0f - v) + target * v);
        irr::core::matrix4 scale;
        scale.setScale(TractorRingScale(section.phase, ringWidth_));
        // Scales first, then turns and moves; the other way round the scale would also stretch the
        // ring's position.
        section.transformation = turn * scale;
        // erase moves the next ring into slot i, so the index advances only when nothing was
        // removed.
        if (section.phase < 0.0f)
            sections_.erase(i);
        else
            ++i;
    }
    UpdateBeamSystem();
    ISceneNode::OnAnimate(timeMs);
}

void TractorBeamSceneNode::render()
{
    if (mesh_ == nullptr || !IsVisible || mesh_->getMeshBufferCount() == 0)
        return;
    irr::video::IVideoDriver* driver = SceneManager->getVideoDriver();
    if (postProcess_)
    {
        irr::video::SMaterial dark = material_;
        dark.Lighting = true;
        dark.AmbientColor = SColor(0);
        dark.DiffuseColor = SColor(0);
        dark.SpecularColor = SColor(0);
        dark.EmissiveColor = SColor(0xFF010101);
        driver->setMaterial(dark);
    }
    else
    {
        driver->setMaterial(material_);
    }
    for (irr::u32 i = 0; i < sections_.size(); ++i)
    {
        driver->setTransform(irr::video::ETS_WORLD, sections_[i].transformation);
        driver->drawMeshBuffer(mesh_->getMeshBuffer(0));
    }
}

const irr::core::aabbox3df& TractorBeamSceneNode::getBoundingBox() const
{
    // The mesh's box covers a ring of radius 1, not the beam; the box spanning both ends is
    // returned only without a mesh.
    return mesh_ != nullptr ? mesh_->getBoundingBox() : box_;
}

// Gives null for an object that is not a TractorBeam or when there is no scene manager. The node
// is made without a parent, so the caller holds the creating reference and has to attach it.
irr::scene::ISceneNode* MakeTractorBeamNode(SpaceObject& object)
{
    auto* beam = dynamic_cast<TractorBeam*>(&object);
    irr::scene::ISceneManager* scene = GraphSceneManager();
    if (beam == nullptr || scene == nullptr)
        return nullptr;
    const auto* mod = dynamic_cast<const ModVisage*>(object.GetVisage());
    const SColor colour(mod != nullptr ? mod->modColour : kDefaultColour);
    return new TractorBeamSceneNode(beam, colour, rendering::FrameGraphicsLevel() > 0, scene);
}

} // namespace effects
