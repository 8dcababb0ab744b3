// Two nodes that repeat a space object's visual endlessly in a plane parallel to xy: GridRepeatSceneNode
// draws its children again on every grid cell the camera can see (found by projecting the view onto the
// plane, then by growing the cells drawn in the frame before); GridRepeat2SceneNode draws one quad over the
// view whose texture coordinates tile a template node's texture. Both are background planes under the lag
// killer's budget. Main thread only.
#pragma once

#include <irrlicht.h>

#include <cstdint>
#include <vector>

namespace rendering::gridrepeat
{

// One scan's cells: rows by y offset, each with its cells by x offset (offsets equal within 0.001).
class CellGrid
{
public:
    enum State : uint8_t
    {
        kToTry = 0,
        kDrawn = 1,
        kCulled = 2,
    };
    struct Cell
    {
        float x;
        State state;
    };
    struct Row
    {
        float y;
        std::vector<Cell> cells;
    };

    // The cell at (y, x), inserted in state kToTry when absent.
    Cell& FindOrInsert(float y, float x);
    // A cell still to be tried, or false.
    bool NextToTry(float& y, float& x) const;
    const std::vector<Row>& Rows() const { return rows_; }
    void Clear() { rows_.clear(); }

private:
    std::vector<Row> rows_;
};

class GridRepeatSceneNode : public irr::scene::ISceneNode
{
public:
    GridRepeatSceneNode(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* manager, float cellWidth,
                        float cellHeight, int32_t pass);

    void OnRegisterSceneNode() override;
    void render() override;
    const irr::core::aabbox3df& getBoundingBox() const override { return box_; }
    void addChild(irr::scene::ISceneNode* child) override;
    bool removeChild(irr::scene::ISceneNode* child) override;

    // The pass it registers with (40: its effective pass) and its sort bias.
    int32_t getRegistrationPass() const { return pass_; }
    void setRegistrationPass(int32_t pass) { pass_ = pass; }
    float getSortBias() const { return sortBias_; }
    void setSortBias(float bias) { sortBias_ = bias; }

    // The forced pass when set; else 32 when a direct child has a transparent material, else 8.
    int32_t EffectivePass();
    // The last stored scan.
    struct ScanResult
    {
        int32_t count = 0;
        int32_t minX = 99999999;
        int32_t minY = 99999999;
        int32_t maxX = -99999999;
        int32_t maxY = -99999999;
        int64_t time = 0;
        int32_t culled = 0;
        int32_t drawn = 0;
    };
    const ScanResult& LastScan() const { return stored_; }
    // Whether the last drawing used the quick scan.
    bool LastScanWasQuick() const { return lastQuick_; }

    // Cells tried in one drawing of one child at most (a runaway guard).
    static constexpr int32_t kMaxCellsPerDraw = 20000;

protected:
    // The scene manager's culling test; tests give their own.
    virtual bool IsCulled(irr::scene::ISceneNode* child);

private:
    void DrawSubtree(irr::scene::ISceneNode* node, const irr::scene::SViewFrustum& frustum);
    void DrawRepeated(irr::scene::ISceneNode* child, const irr::scene::SViewFrustum& frustum);
    bool QuickScan(irr::scene::ISceneNode* child, const irr::core::vector3df& a, const irr::core::vector3df& p,
                   ScanResult& scan);
    bool FullScan(irr::scene::ISceneNode* child, const irr::scene::SViewFrustum& frustum,
                  const irr::core::vector3df& a, const irr::core::vector3df& p, ScanResult& scan);
    void ScanRange(irr::scene::ISceneNode* child, const irr::core::vector3df& a, const irr::core::vector3df& p,
                   float y1, float y2, float x1, float x2, ScanResult& scan);
    void TryCell(irr::scene::ISceneNode* child, const irr::core::vector3df& a, const irr::core::vector3df& p,
                 float u, float v, ScanResult& scan);
    void DrainGrid(irr::scene::ISceneNode* child, const irr::core::vector3df& a, const irr::core::vector3df& p,
                   ScanResult& scan);

    irr::core::aabbox3df box_{-1, -1, -1, 1, 1, 1};
    int32_t pass_;
    int32_t effectivePass_ = 40;
    bool childrenChanged_ = true;
    float sortBias_ = 0.0f;
    float cellWidth_;
    float cellHeight_;
    ScanResult stored_;
    CellGrid grid_;
    int32_t tried_ = 0;
    bool limitLogged_ = false;
    bool lastQuick_ = false;
};

class GridRepeat2SceneNode : public irr::scene::ISceneNode
{
public:
    // The template is held and drives the quad's material, tile size and turn; it is not drawn itself.
    GridRepeat2SceneNode(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* manager,
                         irr::scene::ISceneNode* templateNode, irr::core::vector2df tileSize,
                         irr::core::vector2df spacing, int32_t pass);
    ~GridRepeat2SceneNode() override;

    void OnRegisterSceneNode() override;
    void render() override;
    const irr::core::aabbox3df& getBoundingBox() const override { return box_; }

    int32_t getRegistrationPass() const { return pass_; }
    void setRegistrationPass(int32_t pass) { pass_ = pass; }
    float getSortBias() const { return sortBias_; }
    void setSortBias(float bias) { sortBias_ = bias; }

    const irr::video::S3DVertex4TCoords* Vertices() const { return vertices_; }
    // The material of the last drawing.
    const irr::video::SMaterial& LastMaterial() const { return material_; }

private:
    int32_t pass_;
    float sortBias_ = 0.0f;
    irr::core::vector2df tileSize_;
    irr::core::vector2df spacing_;
    irr::video::IVideoDriver* driver_;
    irr::core::aabbox3df box_{-1, -1, -1, -1, -1, -1};
    irr::scene::ISceneNode* template_;
    irr::video::S3DVertex4TCoords vertices_[4];
    irr::video::SMaterial material_;
};

} // namespace rendering::gridrepeat
