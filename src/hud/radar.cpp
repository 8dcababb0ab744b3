/*
 * Draws the space around a reference object as a small three-dimensional map and turns clicks on
 * it into a target or an autopilot course. draw() eases the zoom, and at intervals render() fills
 * a texture with range rings and a blip for each object that passes its tests; in between, the
 * last texture is shown again. Picking goes the other way: rayThrough() sends a ray through the
 * clicked pixel with the matrices placeCamera() left, so placeCamera() has to run first. Drawing
 * and picking share scale(), RadarPosition() and BlipScale(), and stay in step only while both use
 * them.
 */
#include "hud/radar.h"

#include "core/config.h"
#include "core/process_values.h"
#include "game/autopilot.h"
#include "game/game_status.h"
#include "game/targeting.h"
#include "gui/toolkit/qvgui_environment.h"
#include "hud/hud_dialogs.h"
#include "model/objects/sob_services.h"
#include "model/objects/sob_type.h"
#include "model/objects/space_object.h"
#include "model/objects/spaceship.h"
#include "rendering/game_view.h"

#include <IAttributes.h>
#include <IGeometryCreator.h>
#include <IMeshCache.h>
#include <ISceneManager.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <glog/logging.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace qvgui
{

namespace
{

constexpr const char* kShipModel = "Models/UI/radarShip.obj";
constexpr const char* kCubeModel = "Models/UI/cube.obj";
constexpr const char* kSphereName = "radar_sphere";
constexpr double kFieldOfView = 45.0 * 3.14159265358979323846 / 180.0;
constexpr float kNear = 1.0f;
constexpr float kFar = 50000.0f;
constexpr int64_t kRenderInterval = 2;
constexpr uint32_t kCrossHairColour = 0xAAFFFFFF;
constexpr uint32_t kOwnShipColour = 0x77FFFFFF;
constexpr uint32_t kTargetColour = 0xAAFFFFFF;

// One list for all radars, kept between clicks; pickAt() hands it to NextRadarPick() each time.
RadarPickList gPickList;

// The blip's two scales: the object's sizes x S x 0.5, each at least 0.02.
std::pair<float, float> BlipScale(const SpaceObject& object, double scale)
{
    // The floor keeps small objects visible when zoomed far out: a size of 10 at scale 0.0005
    // would give 0.0025 and becomes 0.02.
    const auto sx = static_cast<float>(std::max(object.m_size * scale * 0.5, 0.02));
    const auto sy = static_cast<float>(std::max(object.m_size2 * scale * 0.5, 0.02));
    return {sx, sy};
}

// The reference lands at (0, 0, 1), the point the camera looks at, and y is turned over. At scale
// 0.001 an object 200 further in x and 100 further in y goes to (0.2, -0.1, 1).
irr::core::vector3df RadarPosition(const SpaceObject& object, const SpaceObject& reference, double scale)
{
    return irr::core::vector3df(static_cast<float>((object.m_x - reference.m_x) * scale),
                                static_cast<float>(-(object.m_y - reference.m_y) * scale),
                                static_cast<float>((object.m_z - reference.m_z) * scale + 1.0));
}

double Distance3d(const SpaceObject& a, const SpaceObject& b)
{
    const double dx = a.m_x - b.m_x;
    const double dy = a.m_y - b.m_y;
    const double dz = a.m_z - b.m_z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The own ship is known by its address, so a null playerShip simply leaves every ship coloured by
// relation.
uint32_t ColourOf(const SpaceObject& object, const SpaceObject* playerShip)
{
    if (object.SobType() == SOB_SPACESHIP)
        return RadarShipColour(static_cast<int8_t>(object.m_relation), &object == playerShip);
    return RadarKindColour(object.SobType());
}

irr::video::SMaterial BlipMaterial(uint32_t colour, irr::video::ITexture* texture)
{
    irr::video::SMaterial material;
    material.MaterialType = irr::video::EMT_ONETEXTURE_BLEND;
    // The final alpha is the texture's alpha times the lit vertex alpha, which is why the diffuse
    // alpha is set below.
    material.MaterialTypeParam =
        irr::video::pack_textureBlendFunc(irr::video::EBF_SRC_ALPHA, irr::video::EBF_ONE_MINUS_SRC_ALPHA,
                                          irr::video::EMFN_MODULATE_1X,
                                          irr::video::EAS_TEXTURE | irr::video::EAS_VERTEX_COLOR);
    const irr::video::SColor given(colour);
    // Lit without lights: the emissive colour is the blip's colour, the diffuse alpha its transparency.
    material.ColorMaterial = irr::video::ECM_NONE;
    // Black ambient and specular leave the emissive colour alone to light the blip, and ECM_NONE
    // keeps the mesh's own vertex colours out of it.
    material.AmbientColor = irr::video::SColor(0);
    material.DiffuseColor = irr::video::SColor(given.getAlpha(), 0, 0, 0);
    material.SpecularColor = irr::video::SColor(0);
    material.EmissiveColor = given;
    material.Shininess = 10.0f;
    material.Lighting = true;
    // Both sides are drawn, so the target square, flattened to no depth, shows from either side.
    material.BackfaceCulling = false;
    material.setTexture(0, texture);
    return material;
}

// The row-vector product of the engine's matrices with a homogeneous point, divided by w.
irr::core::vector3df Unproject(const irr::core::matrix4& inverse, float x, float y, float z)
{
    float out[4] = {};
    inverse.transformVect(out, irr::core::vector3df(x, y, z));
    // With w of zero there is nothing to divide by; the raw coordinates are returned instead of
    // infinities.
    return out[3] != 0 ? irr::core::vector3df(out[0] / out[3], out[1] / out[3], out[2] / out[3])
                       : irr::core::vector3df(out[0], out[1], out[2]);
}

} // namespace

// Zero means the kind is not on the radar: render() and pickAt() skip it. Ships need an entry here
// too, although RadarShipColour() then gives their colour.
uint32_t RadarKindColour(int32_t sobType)
{
    switch (sobType)
    {
    case 1:
        return 0x996EAADE;
    case 2:
        return 0x99A1A4A6;
    case 3:
        return 0x99EDCE21;
    case 4:
        return 0x77FF1E00;
    case 8:
        return 0x990000D1;
    case 9:
        return 0x778BF744;
    case 13:
        return 0x77D9A20E;
    case 14:
        return 0x77727272;
    case 15:
        return 0x77FFAF50;
    case 16:
    case 24:
    case 25:
        return 0x778DEA8B;
    case 31:
        return 0x99AA42F5;
    default:
        return 0;
    }
}

uint32_t RadarShipColour(int32_t relation, bool own)
{
    if (own)
        return 0xFFD5D5D5;
    switch (relation)
    {
    case 1:
        return 0xFFFF5F81;
    case 2:
        return 0xFF0BD88A;
    case 3:
        return 0xFF009AD5;
    default:
        return 0xFFC0F8FD;
    }
}

RadarPickList& QVGUIRadar::PickList()
{
    return gPickList;
}

// Without a QVGUIEnvironment the driver and scene stay null; draw() then skips the picture and
// loadMeshes() returns at once.
QVGUIRadar::QVGUIRadar(IElementEnvironment* environment, IGUIElement* parent, const irr::core::recti& rectangle)
    : QVGUIElement(kRadarType, environment, parent, -1, rectangle)
{
    if (auto* gui = dynamic_cast<QVGUIEnvironment*>(environment))
    {
        Driver = gui->getVideoDriver();
        if (gui->getDevice() != nullptr)
            Scene = gui->getDevice()->getSceneManager();
    }
    if (const Config* config = GetConfig())
    {
        Pan = config->Settings().panGuiRadar;
        ZoomLevel = std::clamp(config->Settings().guiRadarZoom, 0, kRadarZoomLevels - 1);
        MaximumRange = kRadarMaximumRange;
        // Both start at the goal, so the radar opens at its saved zoom without gliding there.
        TargetMagnification = Magnification = RadarTargetMagnification(ZoomLevel, MaximumRange);
    }
    if (Driver != nullptr)
    {
        // Held for the radar's whole life, because the destructor still needs the driver to remove
        // the render targets.
        Driver->grab();
        for (auto [file, texture] : {std::pair{"UI/Images/Radar/blip.png", &Blip},
                                     std::pair{"UI/Images/Radar/target.png", &TargetTexture},
                                     std::pair{"UI/Images/Radar/ring3.png", &Ring}})
        {
            *texture = Driver->getTexture(file);
            // A file that fails to load leaves null; draw() shows no picture without the blip and
            // target textures.
            if (*texture != nullptr)
                (*texture)->grab();
        }
    }
    loadMeshes();
}

QVGUIRadar::~QVGUIRadar()
{
    for (irr::video::ITexture* texture : {Blip, TargetTexture, Ring})
        if (texture != nullptr)
            texture->drop();
    for (irr::scene::IMesh* mesh : Meshes)
        if (mesh != nullptr)
            mesh->drop();
    if (TargetCube != nullptr)
        TargetCube->drop();
    // Has to run before the driver is dropped, since it removes the textures through it.
    releaseRenderTargets();
    if (Driver != nullptr)
        Driver->drop();
}

void QVGUIRadar::loadMeshes()
{
    if (Scene == nullptr)
        return;
    auto keep = [](irr::scene::IAnimatedMesh* animated) -> irr::scene::IMesh*
    {
        irr::scene::IMesh* mesh = animated != nullptr ? animated->getMesh(0) : nullptr;
        if (mesh == nullptr)
            return nullptr;
        mesh->setHardwareMappingHint(irr::scene::EHM_STATIC);
        // The table holds one reference per slot, so a mesh shared by several kinds is grabbed as
        // often as the destructor drops it.
        mesh->grab();
        return mesh;
    };
    auto model = [&](const char* file)
    {
        irr::scene::IMesh* mesh = keep(Scene->getMesh(file));
        if (mesh == nullptr)
            LOG(ERROR) << "qvguiRadar:: Invalid mesh/not found '" << file << "'";
        return mesh;
    };
    // The sphere stays in the mesh cache under its name, so a second radar finds it instead of
    // building it again.
    irr::scene::IAnimatedMesh* sphere = Scene->getMeshCache()->getMeshByName(kSphereName);
    if (sphere == nullptr)
        sphere = Scene->addSphereMesh(kSphereName, 1.0f, 12, 8);
    // Type 33 keeps a null mesh, and drawObject() draws no blip for it.
    for (int32_t type = 0; type < kRadarKinds; ++type)
    {
        if (type == SOB_SPACESHIP)
            Meshes[type] = model(kShipModel);
        else if (type == SOB_SPACEBASE || type == SOB_USERBASE || type == SOB_PILLBOX)
            Meshes[type] = model(kCubeModel);
        else if (type != 33)
            Meshes[type] = keep(sphere);
    }
    // A created mesh comes with a reference of its own, so unlike the meshes above it is not
    // grabbed.
    TargetCube = Scene->getGeometryCreator()->createCubeMesh(irr::core::vector3df(0.5f));
    if (TargetCube != nullptr)
        TargetCube->setHardwareMappingHint(irr::scene::EHM_STATIC);
}

void QVGUIRadar::serializeAttributes(irr::io::IAttributes* out, irr::io::SAttributeReadWriteOptions* options) const
{
    // The drawing switches are read from layouts but not written back.
    QVGUIElement::serializeAttributes(out, options);
}

void QVGUIRadar::deserializeAttributes(irr::io::IAttributes* in, irr::io::SAttributeReadWriteOptions* options)
{
    QVGUIElement::deserializeAttributes(in, options);
    // A switch that the layout leaves out reads as false, whatever it was before.
    DrawCrossHair = in->getAttributeAsBool("DrawCrossHair");
    DrawShip = in->getAttributeAsBool("DrawShip");
    DrawFixedRanges = in->getAttributeAsBool("DrawFixedRanges");
    DrawWeaponRange = in->getAttributeAsBool("DrawWeaponRange");
    DrawDetectionRange = in->getAttributeAsBool("DrawDetectionRange");
}

void QVGUIRadar::setZoomLevel(int32_t level)
{
    // Only the level changes here; draw() derives the new goal from it and stepMagnification()
    // moves there over the next draws.
    ZoomLevel = std::clamp(level, 0, kRadarZoomLevels - 1);
}

double QVGUIRadar::scale() const
{
    return RadarScale(UserScale, Magnification, MaximumRange);
}

SpaceObject* QVGUIRadar::ReferenceForDraw()
{
    // Drawing prefers the docked base and orders prefer the ship; the two differ only when both
    // exist.
    SpaceObject* base = GetDockedBase();
    return base != nullptr ? base : GetPlayerShip();
}

SpaceObject* QVGUIRadar::ReferenceForOrders()
{
    SpaceObject* ship = GetPlayerShip();
    return ship != nullptr ? ship : GetDockedBase();
}

// Sets View and Projection for rendering and for rayThrough(). The camera turns around the point
// (0, 0, 1) by Tilt, so the reference stays in the middle; with no tilt it stands at (0, 0, -0.5)
// and looks along z.
void QVGUIRadar::placeCamera()
{
    UserScale = 1;
    Tilt = Pan ? GameCamera.currentPitch : 0.0f;
    irr::core::matrix4 turn;
    turn.setRotationDegrees(irr::core::vector3df(Tilt, 0, 0));
    irr::core::vector3df direction(0, 0, 1);
    irr::core::vector3df up(0, 1, 0);
    turn.rotateVect(direction);
    turn.rotateVect(up);
    const irr::core::vector3df centre(0, 0, 1);
    View.buildCameraLookAtMatrixLH(centre - direction * 1.5f, centre, up);
    // At least one pixel each way, as the aspect ratio divides by the height.
    const irr::core::dimension2di size(std::max(AbsoluteRect.getWidth(), 1), std::max(AbsoluteRect.getHeight(), 1));
    Projection.buildProjectionMatrixPerspectiveFovLH(static_cast<float>(kFieldOfView),
                                                     static_cast<float>(size.Width) / static_cast<float>(size.Height),
                                                     kNear, kFar);
}

void QVGUIRadar::stepMagnification()
{
    // The first draw has no earlier time, so it counts as no time passed instead of the whole
    // clock. Later a difference of 16 gives 0.016 seconds.
    const double seconds = LastDraw != 0 ? static_cast<double>(GameClock - LastDraw) * 0.001 : 0.0;
    Magnification = StepRadarMagnification(Magnification, TargetMagnification, seconds);
    LastDraw = GameClock;
}

void QVGUIRadar::releaseRenderTargets()
{
    for (irr::video::ITexture** target : {&MainTarget, &RingsTarget, &DetectionTarget, &WeaponTarget})
    {
        // The driver owns render target textures, so they are removed through it and not dropped.
        if (*target != nullptr && Driver != nullptr)
            Driver->removeTexture(*target);
        *target = nullptr;
    }
}

void QVGUIRadar::makeRenderTargets(irr::core::dimension2du size)
{
    releaseRenderTargets();
    // Without render-to-texture all targets stay null, and draw() and renderRings() pass over
    // them.
    if (Driver == nullptr || !Driver->queryFeature(irr::video::EVDF_RENDER_TO_TARGET))
        return;
    MainTarget = Driver->addRenderTargetTexture(size, "radar_render_target", irr::video::ECF_A8R8G8B8);
    RingsTarget = Driver->addRenderTargetTexture(size, "radar_render_target_circledists", irr::video::ECF_A8R8G8B8);
    DetectionTarget =
        Driver->addRenderTargetTexture(size, "radar_render_target_detection", irr::video::ECF_A8R8G8B8);
    WeaponTarget = Driver->addRenderTargetTexture(size, "radar_render_target_weapon", irr::video::ECF_A8R8G8B8);
}

void QVGUIRadar::drawRing(irr::video::ITexture* target, double radius, double scale, bool weapon)
{
    const irr::core::dimension2du size = target->getSize();
    const double aspect = static_cast<double>(size.Width) / std::max(size.Height, 1u);
    const double rx = scale * radius * aspect;
    const double ry = scale * radius;
    // Fixed rings that would be tiny are left out: a radius of 500 at scale 0.0001 gives 0.05,
    // below 0.075. The weapon ring is drawn at any size.
    if (!weapon && (rx < 0.075 || ry < 0.075))
        return;
    const auto width = static_cast<int32_t>(size.Width);
    const auto height = static_cast<int32_t>(size.Height);
    const int32_t count = weapon ? WeaponRingVertexCount(width, height, rx, scale * radius)
                                 : RingVertexCount(width, height, rx, ry);
    const Config* config = GetConfig();
    const bool fine = config != nullptr && config->GetGraphicsSettings().antiAlias > 1;
    const uint32_t grey[3] = {fine ? 0x99AAAAAAu : 0x33AAAAAAu, fine ? 0x77AAAAAAu : 0x11AAAAAAu,
                              fine ? 0xCCAAAAAAu : 0x55AAAAAAu};
    const uint32_t red[3] = {fine ? 0xAAFF0000u : 0x66FF0000u, 0x88FF0000u, fine ? 0xCCFF0000u : 0x33FF0000u};
    const uint32_t* colours = weapon ? red : grey;
    // Weapon ring: inner 0x66, outer 0x33, ring 0x88 (high quality 0xAA, 0x88, 0xCC).
    const uint32_t inner = colours[0];
    const uint32_t outer = weapon ? (fine ? 0x88FF0000u : 0x33FF0000u) : colours[1];
    const uint32_t ring = weapon ? (fine ? 0xCCFF0000u : 0x88FF0000u) : colours[2];
    const double r = (height / 2.0) * rx * 1.625;
    const irr::core::position2di centre(width / 2, height / 2);
    // Seven outlines half a pixel apart, fainter away from the middle, make one soft line: with r
    // = 100 they run from 98.5 to 101.5, and the strongest is drawn last on top.
    const std::pair<double, uint32_t> circles[] = {{0.5, inner}, {-0.5, inner}, {1, inner}, {-1, inner},
                                                   {1.5, outer}, {-1.5, outer}, {0, ring}};
    for (const auto& [offset, colour] : circles)
        Driver->draw2DPolygon(centre, static_cast<float>(r + offset), irr::video::SColor(colour), count);
}

void QVGUIRadar::renderRings(double scale, bool fixed, bool withWeapon, float weaponRange)
{
    if (fixed && DrawFixedRanges && RingsTarget != nullptr)
    {
        Driver->setRenderTarget(RingsTarget, true, true, irr::video::SColor(0));
        for (int32_t level = 0; level < kRadarZoomLevels; ++level)
            drawRing(RingsTarget, RadarZoomRange(level), scale, false);
    }
    if (withWeapon && DrawWeaponRange && WeaponTarget != nullptr)
    {
        // Cleared even when the range is 0, so the ring of an earlier weapon goes away.
        Driver->setRenderTarget(WeaponTarget, true, true, irr::video::SColor(0));
        if (weaponRange > 0)
            drawRing(WeaponTarget, weaponRange, scale, true);
    }
}

void QVGUIRadar::drawObject(const SpaceObject& object, const SpaceObject& reference, double scale, uint32_t colour,
                            irr::video::ITexture* texture, float sizeFactor, bool flatSquare)
{
    const int32_t type = object.SobType();
    irr::scene::IMesh* mesh = flatSquare ? TargetCube : (type >= 0 && type < kRadarKinds ? Meshes[type] : nullptr);
    if (mesh == nullptr)
        return;
    auto [sx, sy] = BlipScale(object, scale);
    sx *= sizeFactor;
    sy *= sizeFactor;
    irr::core::matrix4 world;
    world.setTranslation(RadarPosition(object, reference, scale));
    irr::core::matrix4 size;
    // The cube's side is 0.5, so the square is 3 x sx wide around a sphere blip of 2 x sx; a depth
    // scale of 0 makes it flat.
    if (flatSquare)
        size.setScale(irr::core::vector3df(6 * sx, 6 * sy, 0));
    else
    {
        size.setScale(irr::core::vector3df(sx, sy, std::min(sx, sy)));
        irr::core::matrix4 heading;
        heading.setRotationRadians(irr::core::vector3df(0, 0, static_cast<float>(object.m_heading)));
        irr::core::matrix4 kind;
        if (type == SOB_SPACESHIP)
            kind.setRotationRadians(irr::core::vector3df(1.5f * irr::core::PI, 0, 0.5f * irr::core::PI));
        // The rightmost matrix acts first: scale, then the ship model's own turn, then the
        // heading, then the move to its place.
        world = world * heading * kind;
    }
    queueBlip(*mesh, world * size, BlipMaterial(colour, texture));
}

// Gathers blips of the same material into one buffer to save draw calls. Order is kept, because a
// change of material first draws what is waiting.
void QVGUIRadar::queueBlip(const irr::scene::IMesh& mesh, const irr::core::matrix4& transform,
                           const irr::video::SMaterial& material)
{
    if (BlipBatch.Vertices.size() != 0 && BlipBatch.Material != material)
        flushBlips();
    BlipBatch.Material = material;
    for (irr::u32 i = 0; i < mesh.getMeshBufferCount(); ++i)
    {
        const irr::scene::IMeshBuffer& buffer = *mesh.getMeshBuffer(i);
        const irr::u32 vertexCount = buffer.getVertexCount();
        if (buffer.getVertexType() != irr::video::EVT_STANDARD || buffer.getIndexType() != irr::video::EIT_16BIT)
        {
            // Only plain vertices gather; any other buffer is drawn on its own, in its turn.
            flushBlips();
            Driver->setTransform(irr::video::ETS_WORLD, transform);
            Driver->setMaterial(material);
            Driver->drawMeshBuffer(&buffer);
            continue;
        }
        // Indices are 16 bits wide: with 65,500 vertices waiting, a mesh of 40 more would pass
        // 65,535, so the batch is drawn first.
        if (BlipBatch.Vertices.size() + vertexCount > 65535)
            flushBlips();
        const auto first = static_cast<irr::u16>(BlipBatch.Vertices.size());
        const auto* vertices = static_cast<const irr::video::S3DVertex*>(buffer.getVertices());
        for (irr::u32 v = 0; v < vertexCount; ++v)
        {
            // Vertices are moved here and not by the world matrix, as the blips in a batch each
            // have their own transform; normals are turned but not shifted.
            irr::video::S3DVertex vertex = vertices[v];
            transform.transformVect(vertex.Pos);
            transform.rotateVect(vertex.Normal);
            BlipBatch.Vertices.push_back(vertex);
        }
        const irr::u16* indices = buffer.getIndices();
        // The mesh counts its vertices from 0; first shifts them to their place in the batch, so
        // index 3 after 96 waiting vertices becomes 99.
        for (irr::u32 k = 0; k < buffer.getIndexCount(); ++k)
            BlipBatch.Indices.push_back(static_cast<irr::u16>(first + indices[k]));
    }
}

void QVGUIRadar::flushBlips()
{
    if (BlipBatch.Vertices.size() == 0)
        return;
    // The vertices already carry their transforms, so the world matrix must be the identity.
    Driver->setTransform(irr::video::ETS_WORLD, irr::core::IdentityMatrix);
    Driver->setMaterial(BlipBatch.Material);
    Driver->drawMeshBuffer(&BlipBatch);
    BlipBatch.Vertices.set_used(0);
    BlipBatch.Indices.set_used(0);
}

void QVGUIRadar::render(const SpaceObject& reference)
{
    const double S = scale();
    SpaceObject* ship = GetPlayerShip();
    float weaponRange = 0;
    // Stays 0 when there is no ship or the selected weapon has no range in its table.
    if (const auto* own = dynamic_cast<const Spaceship*>(ship))
        if (const auto range = own->m_weaponRanges.find(SelectedWeaponItemId); range != own->m_weaponRanges.end())
            weaponRange = range->second;
    const bool scaleChanged = std::fabs(S - LastScale) > 0.000001;
    const bool weaponChanged = weaponRange != LastWeaponRange;
    // The rings are drawn again only when the scale, the weapon range or the device changed.
    renderRings(S, Dirty || scaleChanged, Dirty || scaleChanged || weaponChanged, weaponRange);
    LastScale = S;
    LastWeaponRange = weaponRange;

    placeCamera();
    Driver->setRenderTarget(MainTarget, true, true, irr::video::SColor(0xAA000000));
    if (DrawFixedRanges && RingsTarget != nullptr)
        Driver->draw2DImage(RingsTarget, irr::core::position2di(0, 0),
                            irr::core::recti(irr::core::position2di(0, 0), RingsTarget->getSize()), nullptr,
                            irr::video::SColor(0xFFFFFFFF), true);
    if (DrawWeaponRange && WeaponTarget != nullptr)
        Driver->draw2DImage(WeaponTarget, irr::core::position2di(0, 0),
                            irr::core::recti(irr::core::position2di(0, 0), WeaponTarget->getSize()), nullptr,
                            irr::video::SColor(0xFFFFFFFF), true);
    Driver->setTransform(irr::video::ETS_PROJECTION, Projection);
    Driver->setTransform(irr::video::ETS_VIEW, View);
    Driver->setTransform(irr::video::ETS_WORLD, irr::core::IdentityMatrix);
    if (DrawCrossHair)
    {
        irr::video::SMaterial lines;
        lines.Lighting = false;
        Driver->setMaterial(lines);
        // The cross reaches 250 world units each way: at S = 0.001 that is 0.25.
        const auto half = static_cast<float>(0.5 * S * 500);
        Driver->draw3DLine({-half, 0, 1}, {half, 0, 1}, irr::video::SColor(kCrossHairColour));
        Driver->draw3DLine({0, -half, 1}, {0, half, 1}, irr::video::SColor(kCrossHairColour));
    }
    if (DrawShip)
        drawObject(reference, reference, S, kOwnShipColour, Blip, 1.0f, false);
    const SpaceObject* target = GetTargetSob();
    for (const auto& [id, object] : sobs)
    {
        // The same tests stand in pickAt(), which adds IsTargetable(); change both together, or
        // blips and clicks part ways.
        if (object == nullptr || object == &reference || !object->m_shown || !IsFriendlyToPlayer(*object))
            continue;
        const uint32_t colour = ColourOf(*object, ship);
        if (RadarKindColour(object->SobType()) == 0 ||
            !RadarReaches(Distance3d(*object, reference), object->m_size, object->m_size2, MaximumRange))
            continue;
        // The target gets both a square and its usual blip, the square queued first.
        if (object == target)
            drawObject(*object, reference, S, kTargetColour, TargetTexture, 1.0f, true);
        drawObject(*object, reference, S, colour, Blip, object->SobType() == SOB_ASTEROID ? 0.2f : 1.0f, false);
    }
    // The last batch is still waiting and must be drawn before the target changes, or it would
    // land on the screen.
    flushBlips();
    Driver->setRenderTarget(nullptr, false, false);
}

void QVGUIRadar::draw()
{
    IGUIElement* root = Services->getRootGUIElement();
    const irr::core::recti screen = root != nullptr ? root->getAbsolutePosition() : irr::core::recti();
    if (screen != LastScreen)
    {
        LastScreen = screen;
        Dirty = true;
    }
    // Comes before the visibility test, so a hidden radar that is still asked to draw does not
    // save up one big step.
    stepMagnification();
    if (IsVisible && Driver != nullptr && Blip != nullptr && TargetTexture != nullptr)
    {
        const irr::core::dimension2du size(static_cast<irr::u32>(std::max(AbsoluteRect.getWidth(), 1)),
                                           static_cast<irr::u32>(std::max(AbsoluteRect.getHeight(), 1)));
        if (Dirty || MainTarget == nullptr || MainTarget->getSize() != size)
            makeRenderTargets(size);
        SpaceObject* reference = ReferenceForDraw();
        // Unless Dirty is set, renders again only after more than kRenderInterval clock units;
        // other draws reuse the picture already in MainTarget.
        if (MainTarget != nullptr && reference != nullptr && (Dirty || GameClock - LastRender > kRenderInterval))
        {
            LastRender = GameClock;
            render(*reference);
        }
        if (MainTarget != nullptr)
            Driver->draw2DImage(MainTarget, AbsoluteRect,
                                irr::core::recti(irr::core::position2di(0, 0), MainTarget->getSize()),
                                &AbsoluteClippingRect, nullptr, true);
    }
    Dirty = false;
    TargetMagnification = RadarTargetMagnification(ZoomLevel, MaximumRange);
    QVGUIElement::draw();
}

bool QVGUIRadar::rayThrough(irr::core::position2di point, irr::core::vector3df& start,
                            irr::core::vector3df& direction) const
{
    const s32 width = AbsoluteRect.getWidth();
    const s32 height = AbsoluteRect.getHeight();
    if (width <= 0 || height <= 0)
        return false;
    // Pixels become -1 to 1 with y upwards: on a radar 200 by 200, the pixel 50 right and 50 down
    // is (-0.5, 0.5).
    const float nx = static_cast<float>(point.X - AbsoluteRect.UpperLeftCorner.X) / static_cast<float>(width) * 2 - 1;
    const float ny = 1 - static_cast<float>(point.Y - AbsoluteRect.UpperLeftCorner.Y) / static_cast<float>(height) * 2;
    irr::core::matrix4 inverse = Projection * View;
    if (!inverse.makeInverse())
        return false;
    start = Unproject(inverse, nx, ny, 0);
    direction = (Unproject(inverse, nx, ny, 1) - start).normalize();
    return true;
}

int32_t QVGUIRadar::pickAt(irr::core::position2di point)
{
    placeCamera();
    SpaceObject* reference = ReferenceForOrders();
    SpaceObject* ship = GetPlayerShip();
    const double S = scale();
    // Lists the objects under the pointer, best first; NextRadarPick() receives it as a callback.
    auto build = [&]
    {
        std::vector<int32_t> ids;
        irr::core::vector3df start;
        irr::core::vector3df direction;
        if (reference == nullptr || !rayThrough(point, start, direction))
            return ids;
        struct Hit
        {
            int32_t id;
            double key;
            double distance;
        };
        std::vector<Hit> hits;
        for (const auto& [id, object] : sobs)
        {
            if (object == nullptr || object == reference || !object->m_shown || !IsFriendlyToPlayer(*object) ||
                RadarKindColour(object->SobType()) == 0 || !object->IsTargetable() ||
                !RadarReaches(Distance3d(*object, *reference), object->m_size, object->m_size2, MaximumRange))
                continue;
            const irr::core::vector3df centre = RadarPosition(*object, *reference, S);
            const auto [sx, sy] = BlipScale(*object, S);
            const double radius = 1.5 * std::max(sx, sy);
            const irr::core::vector3df toCentre = centre - start;
            // With direction of unit length, along is the way to the point nearest the centre and
            // apart the squared miss distance. A centre with squared distance 2.25 and along
            // 1.4998 gives 0.0006, a hit for radius 0.03, whose square is 0.0009.
            const double along = toCentre.dotProduct(direction);
            const double apart = toCentre.getLengthSQ() - along * along;
            if (apart > radius * radius)
                continue;
            const irr::core::vector3df entry = start + direction * static_cast<float>(along - std::sqrt(radius * radius - apart));
            // The entry point lies on the sphere, so its distance to the centre is the radius: of
            // two hits with equal key, the smaller blip comes first.
            hits.push_back({id, object->m_z + object->m_size / 3.0, entry.getDistanceFrom(centre)});
        }
        std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b)
                         { return a.key != b.key ? a.key > b.key : a.distance < b.distance; });
        for (const Hit& hit : hits)
            ids.push_back(hit.id);
        return ids;
    };
    return NextRadarPick(gPickList, point.X, point.Y, GameClock, ship != nullptr ? ship->m_id : 0, build,
                         [](int32_t id) { return LookUpSob(id) != nullptr; });
}

// Uses the matrices as they stand, and being const cannot place the camera itself; leaves x and y
// alone when it returns false.
bool QVGUIRadar::worldPointAt(irr::core::position2di point, int32_t& x, int32_t& y) const
{
    const SpaceObject* reference = ReferenceForOrders();
    irr::core::vector3df start;
    irr::core::vector3df direction;
    if (reference == nullptr || !rayThrough(point, start, direction) || direction.Z == 0)
        return false;
    // Meets the plane z = 1, where the reference lies: from z = 0.5 straight ahead, t is 0.5. The
    // test above rules out a ray parallel to the plane, which would divide by zero.
    const float t = (1.0f - start.Z) / direction.Z;
    const irr::core::vector3df onPlane = start + direction * t;
    RadarToWorld(reference->m_x, reference->m_y, onPlane.X, onPlane.Y, scale(), x, y);
    return true;
}

bool QVGUIRadar::OnEvent(const irr::SEvent& event)
{
    if (event.EventType == irr::EET_MOUSE_INPUT_EVENT && isEnabled() &&
        AbsoluteRect.isPointInside({event.MouseInput.X, event.MouseInput.Y}))
    {
        const irr::core::position2di point(event.MouseInput.X, event.MouseInput.Y);
        if (event.MouseInput.Event == irr::EMIE_LMOUSE_PRESSED_DOWN)
        {
            // A picked target does not end the event; a left press still goes on to the base
            // class.
            if (SpaceObject* picked = LookUpSob(pickAt(point)))
                SelectTarget(picked, false);
        }
        else if (event.MouseInput.Event == irr::EMIE_RMOUSE_PRESSED_DOWN)
        {
            placeCamera();
            int32_t x = 0;
            int32_t y = 0;
            if (worldPointAt(point, x, y))
                AutopilotStart(x, y);
            // A right press inside the radar is taken even when it names no point.
            return true;
        }
    }
    return QVGUIElement::OnEvent(event);
}

void ConnectRadarPan(Config& config)
{
    // Works on a copy and puts it back whole, so the other callbacks in it survive.
    ConfigNeighbours neighbours = config.Neighbours();
    neighbours.setRadarPan = [](bool pan)
    {
        // The radar is looked up on each call, because the dialog may have closed since.
        if (QVGUIRadar* radar = FindRadar())
            radar->setPan(pan);
    };
    config.SetNeighbours(neighbours);
}

QVGUIRadar* FindRadar()
{
    IGUIElement* dialog = FindHudDialog("radarDialog", 1);
    if (dialog == nullptr)
        return nullptr;
    // Searches the dialog's children depth first with its own stack; the first radar met wins.
    std::vector<IGUIElement*> open{dialog};
    while (!open.empty())
    {
        IGUIElement* element = open.back();
        open.pop_back();
        if (auto* radar = dynamic_cast<QVGUIRadar*>(element))
            return radar;
        const auto& children = element->getChildren();
        for (irr::u32 i = 0; i < children.size(); ++i)
            open.push_back(children[i]);
    }
    return nullptr;
}

} // namespace qvgui
