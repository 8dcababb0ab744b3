// The Direct3D 9 driver's fixed-function material renderers: the stage and render states each one
// leaves on the device, read back after a draw.
#include "direct3d9_test_device.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv::d3d9_tests
{
namespace
{

using namespace irr::video;

// One expected texture stage state: the value the device should return for this stage and type.
struct StageState
{
    DWORD stage;
    D3DTEXTURESTAGESTATETYPE type;
    DWORD value;
};
struct RenderState
{
    D3DRENDERSTATETYPE type;
    DWORD value;
};

// Draws through the driver and then asks the Direct3D device for its states, so the tests judge
// what reached the device and not what the driver believes it set.
class MaterialRenderers : public EngineDeviceTest
{
protected:
    MaterialRenderers() : EngineDeviceTest(true) {}

    //! Draws a triangle over the whole screen with the material, after one with the solid material.
    void drawWith(E_MATERIAL_TYPE type, irr::f32 parameter = 0.f, SColor colour = SColor(255, 255, 255, 255))
    {
        // The solid draw comes first so that each tested material is entered from the same known
        // one, whatever an earlier case left. It also paints the screen black, which the blending
        // test relies on.
        SMaterial solid;
        solid.Lighting = false;
        draw(solid, SColor(255, 0, 0, 0));
        // Copied from the solid material, so lighting stays off and just the type and its
        // parameter differ.
        SMaterial material = solid;
        material.MaterialType = type;
        material.MaterialTypeParam = parameter;
        draw(material, colour);
    }
    void draw(const SMaterial& material, SColor colour)
    {
        // With three identity matrices the vertex positions are already clip coordinates, which is
        // what lets the triangle below be given in screen terms.
        driver_->setTransform(ETS_WORLD, irr::core::IdentityMatrix);
        driver_->setTransform(ETS_VIEW, irr::core::IdentityMatrix);
        driver_->setTransform(ETS_PROJECTION, irr::core::IdentityMatrix);
        driver_->setMaterial(material);
        // The corners (-1, -1), (-1, 3) and (3, -1) put the long edge on x + y = 2, which passes
        // through the screen corner (1, 1), so one triangle covers the whole square from -1 to 1.
        // Texture coordinates run to 2 and -1 at the far corners, which makes them span 0 to 1 on
        // the visible part.
        const S3DVertex vertices[] = {{-1, -1, 0.5f, 0, 0, -1, colour, 0, 1},
                                      {-1, 3, 0.5f, 0, 0, -1, colour, 0, -1},
                                      {3, -1, 0.5f, 0, 0, -1, colour, 2, 1}};
        const irr::u16 indices[] = {0, 1, 2};
        driver_->drawVertexPrimitiveList(vertices, 3, indices, 1, EVT_STANDARD, irr::scene::EPT_TRIANGLES, EIT_16BIT);
    }
    DWORD stageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type)
    {
        // A value that no expectation uses: if the query fails and writes nothing, the comparison
        // fails instead of matching a zero by chance.
        DWORD value = 0xdeadbeef;
        DeviceOf(driver_)->GetTextureStageState(stage, type, &value);
        return value;
    }
    // Works like stageState, with the same filler for a query that writes nothing.
    DWORD renderState(D3DRENDERSTATETYPE type)
    {
        DWORD value = 0xdeadbeef;
        DeviceOf(driver_)->GetRenderState(type, &value);
        return value;
    }
    // Checks just the listed states; one that a case leaves out may have any value. The messages
    // carry the stage and state numbers, since one call compares many values.
    void expectStates(const std::vector<StageState>& stages, const std::vector<RenderState>& renders)
    {
        for (const StageState& s : stages)
            EXPECT_EQ(stageState(s.stage, s.type), s.value) << "stage " << s.stage << " state " << s.type;
        for (const RenderState& r : renders)
            EXPECT_EQ(renderState(r.type), r.value) << "render state " << r.type;
    }
};

// Stage 0 as several materials share it: texture times vertex colour, with the alpha operation
// off.
const StageState Stage0Modulated[] = {{0, D3DTSS_COLOROP, D3DTOP_MODULATE},
                                      {0, D3DTSS_COLORARG1, D3DTA_TEXTURE},
                                      {0, D3DTSS_COLORARG2, D3DTA_DIFFUSE},
                                      {0, D3DTSS_ALPHAOP, D3DTOP_DISABLE}};

// Builds a case's stage list, by default starting with the four entries of Stage0Modulated. One
// extra entry thus gives five to check, or just that one when modulatedStage0 is false.
std::vector<StageState> With(std::initializer_list<StageState> extra, bool modulatedStage0 = true)
{
    std::vector<StageState> states;
    if (modulatedStage0)
        states.assign(std::begin(Stage0Modulated), std::end(Stage0Modulated));
    // Entries are added, not replaced. An extra entry with the stage and type of a shared one but
    // another value would leave two expectations that can't both hold, so cases whose stage 0
    // differs pass false.
    states.insert(states.end(), extra);
    return states;
}

// Draws with each listed type and compares the states left behind. The draws share one device, and
// drawWith returns to the solid material between them, so a case doesn't start from the states of
// the one before.
TEST_F(MaterialRenderers, EachFixedFunctionTypeLeavesItsStates)
{
    struct Case
    {
        E_MATERIAL_TYPE type;
        irr::f32 parameter;
        std::vector<StageState> stages;
        std::vector<RenderState> renders;
    };
    // An empty or short list means that those states aren't checked, as with the render states of
    // EMT_LIGHTMAP_ADD. The alpha reference of 127 fits the parameter 0.5 (0.5 * 255 = 127.5, cut
    // to a whole number), while EMT_TRANSPARENT_ALPHA_CHANNEL_REF has to give 127 with the
    // parameter 0.
    const std::vector<Case> cases = {
        {EMT_SOLID, 0, With({{1, D3DTSS_COLOROP, D3DTOP_DISABLE}}), {{D3DRS_ALPHABLENDENABLE, FALSE}}},
        {EMT_SOLID_2_LAYER, 0,
         With({{0, D3DTSS_COLOROP, D3DTOP_SELECTARG1}, {0, D3DTSS_COLORARG1, D3DTA_TEXTURE},
               {0, D3DTSS_ALPHAOP, D3DTOP_DISABLE}, {1, D3DTSS_TEXCOORDINDEX, 0},
               {1, D3DTSS_COLOROP, D3DTOP_BLENDDIFFUSEALPHA}}, false),
         {{D3DRS_ALPHABLENDENABLE, FALSE}}},
        {EMT_LIGHTMAP_M2, 0,
         With({{0, D3DTSS_COLOROP, D3DTOP_SELECTARG1}, {0, D3DTSS_ALPHAOP, D3DTOP_DISABLE},
               {1, D3DTSS_TEXCOORDINDEX, 1}, {1, D3DTSS_COLOROP, D3DTOP_MODULATE2X},
               {1, D3DTSS_COLORARG1, D3DTA_TEXTURE}, {1, D3DTSS_COLORARG2, D3DTA_CURRENT},
               {1, D3DTSS_ALPHAOP, D3DTOP_DISABLE}}, false),
         {{D3DRS_ALPHABLENDENABLE, FALSE}}},
        {EMT_LIGHTMAP_LIGHTING_M4, 0,
         With({{1, D3DTSS_COLOROP, D3DTOP_MODULATE4X}, {1, D3DTSS_ALPHAOP, D3DTOP_DISABLE}}),
         {{D3DRS_ALPHABLENDENABLE, FALSE}}},
        {EMT_LIGHTMAP_ADD, 0, With({{1, D3DTSS_COLOROP, D3DTOP_ADD}}, false), {}},
        {EMT_DETAIL_MAP, 0,
         With({{1, D3DTSS_COLOROP, D3DTOP_ADDSIGNED}, {1, D3DTSS_COLORARG2, D3DTA_CURRENT},
               {1, D3DTSS_ALPHAOP, D3DTOP_DISABLE}, {1, D3DTSS_TEXCOORDINDEX, 1}}),
         {{D3DRS_ALPHABLENDENABLE, FALSE}}},
        {EMT_SPHERE_MAP, 0,
         With({{1, D3DTSS_COLOROP, D3DTOP_DISABLE}, {0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2},
               {0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACENORMAL}}),
         {{D3DRS_ALPHABLENDENABLE, FALSE}}},
        {EMT_REFLECTION_2_LAYER, 0,
         With({{1, D3DTSS_COLOROP, D3DTOP_MODULATE}, {1, D3DTSS_COLORARG2, D3DTA_CURRENT},
               {1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2},
               {1, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR}}),
         {{D3DRS_ALPHABLENDENABLE, FALSE}}},
        {EMT_TRANSPARENT_ADD_COLOR, 0, With({{1, D3DTSS_COLOROP, D3DTOP_DISABLE}}),
         {{D3DRS_ALPHABLENDENABLE, TRUE}, {D3DRS_SRCBLEND, D3DBLEND_ONE}, {D3DRS_DESTBLEND, D3DBLEND_INVSRCCOLOR}}},
        {EMT_TRANSPARENT_ALPHA_CHANNEL, 0.5f,
         With({{0, D3DTSS_COLOROP, D3DTOP_MODULATE}, {0, D3DTSS_COLORARG2, D3DTA_CURRENT},
               {0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1}, {0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE},
               {1, D3DTSS_COLOROP, D3DTOP_DISABLE}, {1, D3DTSS_ALPHAOP, D3DTOP_DISABLE}}, false),
         {{D3DRS_ALPHABLENDENABLE, TRUE}, {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
          {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA}, {D3DRS_ALPHAREF, 127},
          {D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL}, {D3DRS_ALPHATESTENABLE, TRUE}}},
        {EMT_TRANSPARENT_ALPHA_CHANNEL_REF, 0,
         With({{0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1}, {1, D3DTSS_ALPHAOP, D3DTOP_DISABLE}}, false),
         {{D3DRS_ALPHABLENDENABLE, FALSE}, {D3DRS_ALPHAREF, 127}, {D3DRS_ALPHATESTENABLE, TRUE}}},
        {EMT_TRANSPARENT_VERTEX_ALPHA, 0,
         With({{0, D3DTSS_COLOROP, D3DTOP_MODULATE}, {0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1},
               {0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE}, {1, D3DTSS_COLOROP, D3DTOP_DISABLE},
               {1, D3DTSS_ALPHAOP, D3DTOP_DISABLE}}, false),
         {{D3DRS_ALPHABLENDENABLE, TRUE}, {D3DRS_SRCBLEND, D3DBLEND_ONE}, {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA}}},
        {EMT_TRANSPARENT_REFLECTION_2_LAYER, 0,
         With({{1, D3DTSS_COLOROP, D3DTOP_MODULATE}, {1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2}}),
         {{D3DRS_ALPHABLENDENABLE, TRUE}, {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
          {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        drawWith(c.type, c.parameter);
        expectStates(c.stages, c.renders);
    }
}

// States such as a texture transform or the alpha test would distort later draws whose materials
// don't set them, so a renderer has to put them back when another material follows. The coordinate
// index returns to the stage's own number: 0 for stage 0, 1 for stage 1.
TEST_F(MaterialRenderers, LeavingAMaterialUndoesItsTextureTransformsAndAlphaTest)
{
    struct Case
    {
        E_MATERIAL_TYPE type;
        std::vector<StageState> stages;
        std::vector<RenderState> renders;
    };
    const std::vector<Case> cases = {
        {EMT_SPHERE_MAP, {{0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE}, {0, D3DTSS_TEXCOORDINDEX, 0}}, {}},
        {EMT_REFLECTION_2_LAYER,
         {{1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE}, {1, D3DTSS_TEXCOORDINDEX, 1}}, {}},
        {EMT_TRANSPARENT_ALPHA_CHANNEL_REF, {}, {{D3DRS_ALPHATESTENABLE, FALSE}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        // The type has to be drawn first; the solid draw after it is what makes the driver leave
        // the material.
        drawWith(c.type);
        SMaterial solid;
        solid.Lighting = false;
        draw(solid, SColor(255, 0, 0, 0));
        expectStates(c.stages, c.renders);
        // The solid material puts stage 0's alpha back off whatever came before.
        EXPECT_EQ(stageState(0, D3DTSS_ALPHAOP), DWORD(D3DTOP_DISABLE));
    }
}

// The source factor is one and the destination factor is one minus source alpha. Red with alpha 0
// over black gives red * 1 + black * 1, which is full red; a source factor of source alpha would
// have left the screen black.
TEST_F(MaterialRenderers, VertexAlphaAddsTheFullColourOfATransparentVertex)
{
    drawWith(EMT_TRANSPARENT_VERTEX_ALPHA, 0, SColor(0, 255, 0, 0));
    EXPECT_EQ(BackBufferPixel(DeviceOf(driver_), 20, 20), 0xffff0000u);
}

// Packs both blend factors, the modulation and the alpha source into the one float that a material
// has for its parameter.
irr::f32 BlendParameter(E_BLEND_FACTOR source, E_BLEND_FACTOR destination, E_MODULATE_FUNC modulate,
                        irr::u32 alphaSource)
{
    return pack_textureBlendFunc(source, destination, modulate, alphaSource);
}

TEST_F(MaterialRenderers, OneTextureBlendSetsTheColourStageOnlyWhenTheModulationChanges)
{
    // The renderer is called directly, without a draw, so that the test chooses which material
    // counts as the previous one.
    IMaterialRenderer* blend = driver_->getMaterialRenderer(EMT_ONETEXTURE_BLEND);
    ASSERT_NE(blend, nullptr);
    SMaterial solid;
    SMaterial first;
    first.MaterialType = EMT_ONETEXTURE_BLEND;
    first.MaterialTypeParam = BlendParameter(EBF_SRC_ALPHA, EBF_ONE_MINUS_SRC_ALPHA, EMFN_MODULATE_2X, EAS_TEXTURE);
    // No services: the basic states are skipped, the renderer's own are set.
    blend->OnSetMaterial(first, solid, false, nullptr);
    expectStates({{0, D3DTSS_COLOROP, D3DTOP_MODULATE2X}, {0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1},
                  {0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE}, {1, D3DTSS_COLOROP, D3DTOP_DISABLE}},
                 {{D3DRS_ALPHABLENDENABLE, TRUE}, {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
                  {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA}});

    // The same modulation with other factors: the colour stage is left as it is.
    DeviceOf(driver_)->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_ADD);
    // Differs from the first material in its factors alone. The D3DTOP_ADD planted above would
    // turn back into D3DTOP_MODULATE2X if the renderer wrote the colour stage again.
    SMaterial second = first;
    second.MaterialTypeParam = BlendParameter(EBF_ONE, EBF_ONE, EMFN_MODULATE_2X, EAS_TEXTURE);
    blend->OnSetMaterial(second, first, false, nullptr);
    // Stage 0's alpha goes off although the alpha source is still EAS_TEXTURE, as neither factor
    // is now one that uses source alpha.
    expectStates({{0, D3DTSS_COLOROP, D3DTOP_ADD}, {0, D3DTSS_ALPHAOP, D3DTOP_DISABLE}},
                 {{D3DRS_SRCBLEND, D3DBLEND_ONE}, {D3DRS_DESTBLEND, D3DBLEND_ONE}});

    // Source colour onto zero is no blending.
    SMaterial third = first;
    // Going from 2X to 1X changes the modulation, so this time the colour stage is written and the
    // planted D3DTOP_ADD gives way to D3DTOP_MODULATE.
    third.MaterialTypeParam = BlendParameter(EBF_SRC_COLOR, EBF_ZERO, EMFN_MODULATE_1X, EAS_NONE);
    blend->OnSetMaterial(third, second, false, nullptr);
    expectStates({{0, D3DTSS_COLOROP, D3DTOP_MODULATE}}, {{D3DRS_ALPHABLENDENABLE, FALSE}});
}

} // namespace
} // namespace qv::d3d9_tests
