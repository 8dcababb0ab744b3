/*
 * Does the repetition at draw time: each repeating node registers once, and its render method
 * covers the plane. The first node walks its visible subtree, moves one node from cell to cell,
 * tests culling there, renders it and puts it back. A scan leaves its range and time in stored_,
 * where the next quick scan starts; a full scan over the view follows when that draws nothing or
 * the range is too old. All nodes drawn in one subtree share stored_, grid_ and the count of
 * tries. The second node moves nothing and computes four world-space vertices around the line of
 * sight from its template.
 */
#include "rendering/grid_repeat_scene_node.h"

#include "core/process_values.h"
#include "game/background_planes.h"
#include "rendering/game_view.h"
#include "rendering/materials/custom_materials.h"

#include <glog/logging.h>

#include <algorithm>
#include <cmath>

namespace rendering::gridrepeat
{
namespace
{

using irr::core::vector3df;
using irr::scene::ISceneNode;

// Offsets reached by repeated float additions differ slightly from those computed as a
// neighbour's, so cells this close count as one.
constexpr float kSameOffset = 0.001f;
// Below this spacing a grid does not repeat: the steps would never end.
constexpr float kSmallestSpacing = 0.001f;
// Compared with GameClock: a stored range of this age or older is not tried, and a full scan is
// made at once.
constexpr int64_t kQuickScanAge = 60000;
constexpr int32_t kRunawayTries = 100;
// As the node's render pass or its registration pass, this value leaves the choice to
// EffectivePass.
constexpr irr::u32 kAutomaticPass = 40;

const vector3df kAxisX(1, 0, 0);
const vector3df kAxisY(0, 1, 0);

// Restores the scene manager's current pass and the child's place on every way out of a drawing.
class ChildDrawing
{
public:
    // Saves the pass and the position before anything changes, so it must be constructed before
    // the child is first moved.
    ChildDrawing(irr::scene::ISceneManager* scene, ISceneNode* child, irr::u32 pass)
        : scene_(scene), child_(child), savedPass_(scene->getSceneNodeRenderPass()),
          relative_(child->getPosition())
    {
        scene_->setSceneNodeRenderPass(static_cast<irr::scene::E_SCENE_NODE_RENDER_PASS>(pass));
    }
    ~ChildDrawing()
    {
        scene_->setSceneNodeRenderPass(savedPass_);
        // The absolute position must follow the restored one: DrawSubtree goes on to the
        // descendants, which read it as their parent's place.
        child_->setPosition(relative_);
        child_->updateAbsolutePosition();
    }
    ChildDrawing(const ChildDrawing&) = delete;
    ChildDrawing& operator=(const ChildDrawing&) = delete;

private:
    irr::scene::ISceneManager* scene_;
    ISceneNode* child_;
    irr::scene::E_SCENE_NODE_RENDER_PASS savedPass_;
    vector3df relative_;
};

bool Near(float a, float b)
{
    return std::fabs(a - b) < kSameOffset;
}

} // namespace

// Returns a reference into the vectors, which the next insertion can invalidate, so callers use it
// at once. An existing cell keeps its state.
CellGrid::Cell& CellGrid::FindOrInsert(float y, float x)
{
    // Stops at the first row that matches or lies beyond y, so inserting there keeps the order
    // ascending. Cells work alike: with 0, 100 and 200 present, 150 goes in before 200, while
    // 100.0005 finds 100.
    auto row = std::find_if(rows_.begin(), rows_.end(), [y](const Row& r) { return Near(r.y, y) || r.y > y; });
    if (row == rows_.end() || !Near(row->y, y))
        row = rows_.insert(row, Row{y, {}});
    std::vector<Cell>& cells = row->cells;
    auto cell = std::find_if(cells.begin(), cells.end(), [x](const Cell& c) { return Near(c.x, x) || c.x > x; });
    if (cell == cells.end() || !Near(cell->x, x))
        cell = cells.insert(cell, Cell{x, kToTry});
    return *cell;
}

// Searches from the lowest row and its lowest cell; y and x are written only when a cell is found.
bool CellGrid::NextToTry(float& y, float& x) const
{
    for (const Row& row : rows_)
        for (const Cell& cell : row.cells)
            if (cell.state == kToTry)
            {
                y = row.y;
                x = cell.x;
                return true;
            }
    return false;
}

GridRepeatSceneNode::GridRepeatSceneNode(ISceneNode* parent, irr::scene::ISceneManager* manager, float cellWidth,
                                         float cellHeight, int32_t pass)
    : ISceneNode(parent, manager, -1), pass_(pass), cellWidth_(cellWidth), cellHeight_(cellHeight)
{
    setAutomaticCulling(irr::scene::EAC_BOX);
}

// A new child may bring the first transparent material, so the kept pass is marked for another
// look.
void GridRepeatSceneNode::addChild(ISceneNode* child)
{
    childrenChanged_ = true;
    ISceneNode::addChild(child);
}

bool GridRepeatSceneNode::removeChild(ISceneNode* child)
{
    childrenChanged_ = true;
    return ISceneNode::removeChild(child);
}

// The result is kept until a direct child is added or removed; the start value 40 also forces the
// first calculation.
int32_t GridRepeatSceneNode::EffectivePass()
{
    if (!childrenChanged_ && effectivePass_ != static_cast<int32_t>(kAutomaticPass))
        return effectivePass_;
    childrenChanged_ = false;
    if (getRenderPass() != kAutomaticPass)
        return effectivePass_ = static_cast<int32_t>(getRenderPass());
    irr::video::IVideoDriver* driver = SceneManager->getVideoDriver();
    // Solid stands unless a material of a direct child has a transparent renderer. Without a
    // driver no renderer is found, and it stays solid.
    effectivePass_ = irr::scene::ESNRP_SOLID;
    for (ISceneNode* child : getChildren())
        for (irr::u32 i = 0; child != nullptr && i < child->getMaterialCount(); ++i)
        {
            irr::video::IMaterialRenderer* renderer =
                driver != nullptr ? driver->getMaterialRenderer(child->getMaterial(i).MaterialType) : nullptr;
            if (renderer != nullptr && renderer->isTransparent())
                effectivePass_ = irr::scene::ESNRP_TRANSPARENT;
        }
    return effectivePass_;
}

// Registers this node alone: the base method is not called, so the children do not register
// themselves and render draws them. With no visible direct child there is nothing to draw and
// nothing is registered.
void GridRepeatSceneNode::OnRegisterSceneNode()
{
    if (!AllowBackgroundPlane(false, true) || !IsVisible)
        return;
    bool anyVisible = false;
    for (ISceneNode* child : getChildren())
        anyVisible = anyVisible || (child != nullptr && child->isVisible());
    if (!anyVisible)
        return;
    const int32_t effective = EffectivePass();
    const int32_t pass = pass_ == static_cast<int32_t>(kAutomaticPass) ? effective : pass_;
    // Sorted at the point of the line of sight across from the node.
    if (irr::scene::ICameraSceneNode* camera = SceneManager->getActiveCamera())
    {
        const vector3df target = camera->getTarget();
        const vector3df dir = (target - camera->getPosition()).normalize();
        // Only the depth along the view counts, not the distance sideways. With the camera at (0,
        // 0, -100), the target at the origin and the node at (500, 0, 300), d is 300 and the
        // sorting point is (0, 0, 300).
        const float d = getAbsolutePosition().dotProduct(dir);
        AbsoluteTransformation.setTranslation(target + dir * d);
    }
    SceneManager->registerNodeForRendering(this, static_cast<irr::scene::E_SCENE_NODE_RENDER_PASS>(pass), sortBias_);
    // The shifted translation served the registration only; the real place must be back before
    // render reads it as the children's parent position.
    updateAbsolutePosition();
}

void GridRepeatSceneNode::render()
{
    if (!AllowBackgroundPlane(false, false))
        return;
    irr::scene::ICameraSceneNode* camera = SceneManager->getActiveCamera();
    if (camera == nullptr)
        return;
    DoPerspective(true);
    // Fetched again after DoPerspective, so the frustum belongs to the camera active during the
    // drawing. The copy stays the same for every child.
    camera = SceneManager->getActiveCamera();
    const irr::scene::SViewFrustum frustum = *camera->getViewFrustum();
    // Reset once per drawing, so all nodes of the subtree draw on the same budget of tries.
    tried_ = 0;
    for (ISceneNode* child : getChildren())
        DrawSubtree(child, frustum);
    DoPerspective(false);
}

// A visible node and then its visible descendants, depth first.
void GridRepeatSceneNode::DrawSubtree(ISceneNode* node, const irr::scene::SViewFrustum& frustum)
{
    if (node == nullptr || !node->isVisible())
        return;
    DrawRepeated(node, frustum);
    for (ISceneNode* child : node->getChildren())
        DrawSubtree(child, frustum);
}

bool GridRepeatSceneNode::IsCulled(ISceneNode* child)
{
    return SceneManager->isCulled(child);
}

// Tries the cheap scan first and falls back to the full one. The guard object puts the child back
// on each return after it is made.
void GridRepeatSceneNode::DrawRepeated(ISceneNode* child, const irr::scene::SViewFrustum& frustum)
{
    // A spacing this small would never step on: the child is drawn where it is.
    if (cellWidth_ < kSmallestSpacing || cellHeight_ < kSmallestSpacing)
    {
        child->render();
        return;
    }
    ChildDrawing drawing(SceneManager, child, static_cast<irr::u32>(EffectivePass()));
    const vector3df a = child->getAbsolutePosition();
    const vector3df p = child->getParent() != nullptr ? child->getParent()->getAbsolutePosition() : vector3df();
    ScanResult scan;
    grid_.Clear();
    // Before the first stored scan the range is empty, with its minimum above its maximum, so a
    // quick scan draws nothing and the full scan follows.
    lastQuick_ = GameClock - stored_.time < kQuickScanAge;
    if (lastQuick_ && QuickScan(child, a, p, scan))
        return;
    lastQuick_ = false;
    // Drops the counts and cells of the failed quick scan; its tries still count against the
    // budget.
    scan = ScanResult();
    grid_.Clear();
    FullScan(child, frustum, a, p, scan);
}

// Tries the stored range again, then grows outwards from the drawn cells, which follows a view
// that moved a little. False means that nothing was drawn and stored_ is unchanged.
bool GridRepeatSceneNode::QuickScan(ISceneNode* child, const vector3df& a, const vector3df& p, ScanResult& scan)
{
    ScanRange(child, a, p, static_cast<float>(stored_.minY), static_cast<float>(stored_.maxY),
              static_cast<float>(stored_.minX), static_cast<float>(stored_.maxX), scan);
    DrainGrid(child, a, p, scan);
    if (scan.drawn == 0)
        return false;
    // The age restarts with each successful quick scan, so a range in steady use does not expire.
    scan.time = GameClock;
    stored_ = scan;
    return true;
}

// Finds the rectangle of the plane that the view covers and tries each cell in it. The result is
// false, with nothing drawn or stored, when a view corner has no intersection with the plane.
bool GridRepeatSceneNode::FullScan(ISceneNode* child, const irr::scene::SViewFrustum& frustum, const vector3df& a,
                                   const vector3df& p, ScanResult& scan)
{
    using F = irr::scene::SViewFrustum;
    child->updateAbsolutePosition();
    const irr::core::plane3df plane(vector3df(0, 0, a.Z), vector3df(0, 0, 1));
    // Two neighbouring side planes meet in one edge of the view; where that edge cuts the child's
    // plane lies one corner of the rectangle.
    const int corners[4][2] = {{F::VF_LEFT_PLANE, F::VF_TOP_PLANE},
                               {F::VF_TOP_PLANE, F::VF_RIGHT_PLANE},
                               {F::VF_RIGHT_PLANE, F::VF_BOTTOM_PLANE},
                               {F::VF_BOTTOM_PLANE, F::VF_LEFT_PLANE}};
    float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (int i = 0; i < 4; ++i)
    {
        vector3df point;
        if (!plane.getIntersectionWithPlanes(frustum.planes[corners[i][0]], frustum.planes[corners[i][1]], point))
            return false;
        const float x = point.dotProduct(kAxisX);
        const float y = point.dotProduct(kAxisY);
        x1 = i == 0 ? x : std::min(x1, x);
        x2 = i == 0 ? x : std::max(x2, x);
        y1 = i == 0 ? y : std::min(y1, y);
        y2 = i == 0 ? y : std::max(y2, y);
    }
    // Only the size of the box is used, so it does not matter in which cell a failed quick scan
    // left the child. The largest side serves as margin in both directions.
    const vector3df extent = child->getTransformedBoundingBox().getExtent();
    const float edge = std::max({extent.X, extent.Y, extent.Z});
    x1 -= cellWidth_ + edge;
    x2 += cellWidth_ + edge;
    y1 -= cellHeight_ + edge;
    y2 += cellHeight_ + edge;
    // Starts on a whole multiple of the spacing, so the cells stay put while the view moves. fmod
    // rounds towards zero, hence the extra cell: with height 100, 250 starts at 100 and -250 at
    // -300, both below the limit.
    ScanRange(child, a, p, y1 - std::fmod(y1, cellHeight_) - cellHeight_, y2, x1 - std::fmod(x1, cellWidth_) - cellWidth_,
              x2, scan);
    scan.time = GameClock;
    stored_ = scan;
    return true;
}

void GridRepeatSceneNode::ScanRange(ISceneNode* child, const vector3df& a, const vector3df& p, float y1, float y2,
                                    float x1, float x2, ScanResult& scan)
{
    int32_t rows = 0;
    for (float u = y1; u < y2 && tried_ < kMaxCellsPerDraw; u += cellHeight_)
    {
        // The two counters run only while the scan has drawn nothing: it gives up after 100 rows
        // of at most 100 cells, 10000 tries. After the first drawn cell only the budget limits it.
        if (scan.drawn == 0 && rows++ >= kRunawayTries)
            break;
        int32_t cells = 0;
        for (float v = x1; v < x2 && tried_ < kMaxCellsPerDraw; v += cellWidth_)
        {
            if (scan.drawn == 0 && cells++ >= kRunawayTries)
                break;
            TryCell(child, a, p, u, v, scan);
        }
    }
    const auto width = static_cast<int32_t>(cellWidth_);
    const auto height = static_cast<int32_t>(cellHeight_);
    // Widens the result by one cell for the next quick scan. If 0, 100 and 200 were drawn at width
    // 100, the range becomes -100 to 300; the upper end is exclusive, so 300 is reached only by
    // growth from 200.
    scan.minX -= width;
    scan.maxX += width;
    scan.minY -= height;
    scan.maxY += height;
}

// Ends when no cell is left to try: drawn cells add neighbours, culled ones add none, and a tried
// cell does not become untried again.
void GridRepeatSceneNode::DrainGrid(ISceneNode* child, const vector3df& a, const vector3df& p, ScanResult& scan)
{
    float u = 0;
    float v = 0;
    while (tried_ < kMaxCellsPerDraw && grid_.NextToTry(u, v))
        TryCell(child, a, p, u, v, scan);
}

// Draws the child at offset (v, u) from its own place if it is not culled there, and records the
// outcome in both scan and grid_.
void GridRepeatSceneNode::TryCell(ISceneNode* child, const vector3df& a, const vector3df& p, float u, float v,
                                  ScanResult& scan)
{
    // The try that reaches the limit is still carried out; the callers' loops stop after it. The
    // warning appears once per node.
    if (++tried_ >= kMaxCellsPerDraw)
    {
        LOG_IF(WARNING, !limitLogged_) << "A grid repeat tried " << kMaxCellsPerDraw
                                       << " cells in one frame; the rest of its cells are left out";
        limitLogged_ = true;
    }
    // Positions are relative to the parent, so its absolute place is taken off: with a at 100, p
    // at 40 and v at 200, the x set is 260.
    child->setPosition(a + kAxisX * v + kAxisY * u - p);
    child->updateAbsolutePosition();
    const irr::u32 forced = child->getRenderPass();
    child->setRenderPass(kAutomaticPass);
    CellGrid::State state = CellGrid::kCulled;
    if (IsCulled(child))
        ++scan.culled;
    else
    {
        const auto x = static_cast<int32_t>(v);
        const auto y = static_cast<int32_t>(u);
        scan.minX = std::min(scan.minX, x);
        scan.maxX = std::max(scan.maxX, x);
        scan.minY = std::min(scan.minY, y);
        scan.maxY = std::max(scan.maxY, y);
        ++scan.drawn;
        ++scan.count;
        child->render();
        state = CellGrid::kDrawn;
    }
    child->setRenderPass(forced);
    // The state is written before the neighbours are added, so the cell cannot be picked again.
    grid_.FindOrInsert(u, v).state = state;
    if (state == CellGrid::kDrawn)
    {
        grid_.FindOrInsert(u, v - cellWidth_);
        grid_.FindOrInsert(u, v + cellWidth_);
        grid_.FindOrInsert(u - cellHeight_, v);
        grid_.FindOrInsert(u + cellHeight_, v);
    }
}

GridRepeat2SceneNode::GridRepeat2SceneNode(ISceneNode* parent, irr::scene::ISceneManager* manager,
                                           ISceneNode* templateNode, irr::core::vector2df tileSize,
                                           irr::core::vector2df spacing, int32_t pass)
    : ISceneNode(parent, manager, -1), pass_(pass), tileSize_(tileSize), spacing_(spacing),
      driver_(manager->getVideoDriver()), template_(templateNode)
{
    // Both references are held until the destructor drops them, so the template may leave the
    // scene earlier.
    if (driver_ != nullptr)
        driver_->grab();
    if (template_ != nullptr)
        template_->grab();
    // The quad follows the view and not the node's place, so a box test there could hide it
    // wrongly.
    setAutomaticCulling(irr::scene::EAC_OFF);
    const float corners[4][2] = {{0.5f, 0.5f}, {0.5f, -0.5f}, {-0.5f, -0.5f}, {-0.5f, 0.5f}};
    const float uv[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int k = 0; k < 4; ++k)
    {
        const irr::core::vector2df t(uv[k][0], uv[k][1]);
        vertices_[k] = irr::video::S3DVertex4TCoords(vector3df(corners[k][0], corners[k][1], 0), vector3df(0, 0, -1),
                                                     irr::video::SColor(0xFFFFFFFF), t, t, t, t);
    }
}

GridRepeat2SceneNode::~GridRepeat2SceneNode()
{
    if (template_ != nullptr)
        template_->drop();
    if (driver_ != nullptr)
        driver_->drop();
}

// Unlike the first node this one calls the base method, so its children register as usual, unless
// the background plane is refused.
void GridRepeat2SceneNode::OnRegisterSceneNode()
{
    if (!AllowBackgroundPlane(false, true))
        return;
    if (IsVisible)
        SceneManager->registerNodeForRendering(this, static_cast<irr::scene::E_SCENE_NODE_RENDER_PASS>(pass_),
                                               sortBias_);
    ISceneNode::OnRegisterSceneNode();
}

// Lays the quad around the point where the line of sight meets the node's z plane, then takes
// material and texture coordinates from the template.
void GridRepeat2SceneNode::render()
{
    if (!AllowBackgroundPlane(false, false) || !IsVisible || driver_ == nullptr || template_ == nullptr)
        return;
    irr::scene::ICameraSceneNode* camera = SceneManager->getActiveCamera();
    if (camera == nullptr)
        return;
    // Replaces the constructor's tile size on each drawing, so a rescaled template takes effect at
    // once.
    tileSize_ = irr::core::vector2df(template_->getScale().X, template_->getScale().Y);
    const vector3df n = getAbsolutePosition();
    const vector3df c = camera->getPosition();
    // Points from the target back to the camera, so t is negative for a plane ahead: with the
    // camera at z -1000 looking along +z and the plane at 500, t is -1500 and q.Z is 500.
    const vector3df dir = (c - camera->getTarget()).normalize();
    // A line of sight along the plane never meets it.
    if (std::fabs(dir.Z) < 1e-6f)
        return;
    const float t = (n.Z - c.Z) / dir.Z;
    const vector3df q = c + dir * t;
    // The view is 2 * tan(FOV / 2) * distance high, so the factor 5 makes the quad 2.5 times that.
    // The sign of t carries over to h and w.
    const float h = std::tan(camera->getFOV() * 0.5f) * t * 5.0f;
    const float w = camera->getAspectRatio() * h;
    const float corners[4][2] = {{0.5f, 0.5f}, {0.5f, -0.5f}, {-0.5f, -0.5f}, {-0.5f, 0.5f}};
    const float uv[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    const float angle = template_->getRotation().Z;
    const float s = std::sin(angle);
    const float co = std::cos(angle);
    const auto turn = [s, co](float a, float b) { return irr::core::vector2df(a * co - b * s, b * co - a * s); };

    // Copied afresh each time, so the changes below never reach the template and do not pile up.
    material_ = template_->getMaterial(0);
    const bool tiled = material_.MaterialType == irr::video::EMT_ONETEXTURE_BLEND ||
                       static_cast<int32_t>(material_.MaterialType) == materials::ECMT_TRANSPARENT_DIFFUSE_ALPHA;
    if (tiled)
    {
        for (int layer = 1; layer <= 3; ++layer)
            material_.TextureLayer[layer] = material_.TextureLayer[0];
        const auto repeats = [](float tile, float spacing)
        {
            // Repeats needed to cover one tile, held between 1 and 4: a tile of 250 at spacing 100
            // gives 2.5, rounded up to 3.
            const float r = std::ceil(tile / spacing);
            return r <= 0 ? 1.0f : std::min(r, 4.0f);
        };
        const float most = std::max(repeats(tileSize_.X, spacing_.X), repeats(tileSize_.Y, spacing_.Y));
        const int32_t id = most >= 4   ? materials::ECMT_TRANSPARENT_4X_DIFFUSE_ALPHA
                           : most >= 3 ? materials::ECMT_TRANSPARENT_3X_DIFFUSE_ALPHA
                           : most >= 2 ? materials::ECMT_TRANSPARENT_2X_DIFFUSE_ALPHA
                                       : materials::ECMT_TRANSPARENT_DIFFUSE_ALPHA;
        const materials::CustomMaterials* registry = materials::GetCustomMaterials();
        const int32_t type = registry != nullptr ? registry->GetMaterialType(id) : -1;
        // Without a registry or a registered type the template's own material type stays.
        if (type >= 0)
            material_.MaterialType = static_cast<irr::video::E_MATERIAL_TYPE>(type);
    }
    for (int k = 0; k < 4; ++k)
    {
        irr::video::S3DVertex4TCoords& vertex = vertices_[k];
        vertex.Pos = vector3df(w * corners[k][0] + q.X, h * corners[k][1] + q.Y, q.Z);
        const float u = uv[k][0];
        const float v = uv[k][1];
        if (!tiled)
        {
            // fmod keeps only the fraction of a repeat, so numbers stay small far from the origin:
            // 1250 at spacing 100 gives 12.5 and leaves 0.5.
            vertex.TCoords = turn((w / spacing_.X) * (u - 0.5f) - std::fmod(n.X / spacing_.X, 1.0f) +
                                      std::fmod(q.X / spacing_.X, 1.0f),
                                  (h / spacing_.Y) * (v - 0.5f) - std::fmod(n.Y / spacing_.Y, 1.0f) +
                                      std::fmod(q.Y / spacing_.Y, 1.0f));
            continue;
        }
        irr::core::vector2df* sets[4] = {&vertex.TCoords, &vertex.TCoords2, &vertex.TCoords3, &vertex.TCoords4};
        for (int j = 0; j < 4; ++j)
        {
            // Set j spans j + 1 times as many repeats as the first: a width of 1000 at spacing 100
            // gives 10 repeats in the first set and 40 in the fourth.
            const auto m = static_cast<float>(j + 1);
            *sets[j] = turn((m * w / spacing_.X) * (u - 0.5f) - std::fmod(n.X / spacing_.X, 1.0f) -
                                std::fmod(q.X / spacing_.X, 1.0f) + static_cast<float>(j) * (spacing_.X / tileSize_.X),
                            (m * h / spacing_.Y) * (v - 0.5f) - std::fmod(n.Y / spacing_.Y, 1.0f) -
                                std::fmod(q.Y / spacing_.Y, 1.0f) + static_cast<float>(j) * (spacing_.Y / tileSize_.Y));
        }
    }
    static const irr::u16 kIndices[6] = {0, 2, 1, 0, 3, 2};
    // The vertices are already in world coordinates, so the node's own transformation must not be
    // applied again.
    driver_->setTransform(irr::video::ETS_WORLD, irr::core::IdentityMatrix);
    driver_->setMaterial(material_);
    driver_->drawVertexPrimitiveList(vertices_, 4, kIndices, 2, irr::video::EVT_4TCOORDS, irr::scene::EPT_TRIANGLES,
                                     irr::video::EIT_16BIT);
}

} // namespace rendering::gridrepeat
