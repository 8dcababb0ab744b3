// The custom material registry on a driver that records the renderers it is given, and on the engine's
// null driver: the order of the engine numbers, the driver branches, the fallbacks and the errors.
#include "rendering/materials/custom_materials.h"

#include "rendering/materials/transparent_solid_materials.h"
#include "support/fake_video_driver.h"
#include "support/log_capture.h"
#include "support/null_device.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace materials;

// The one-texture-blend renderer the transparent solid renderers wrap: counts what they forward.
struct BlendRenderer : irr::video::IMaterialRenderer
{
    // One counter for each forwarded call, so a test can tell how often the wrapping renderers
    // passed it on.
    int sets = 0;
    int unsets = 0;
    int renders = 0;
    void OnSetMaterial(const irr::video::SMaterial&, const irr::video::SMaterial&, bool,
                       irr::video::IMaterialRendererServices*) override
    {
        ++sets;
    }
    bool OnRender(irr::video::IMaterialRendererServices*, irr::video::E_VERTEX_TYPE) override
    {
        ++renders;
        return false;
    }
    void OnUnsetMaterial() override { ++unsets; }
    // A recognisable value: a wrapper that answers 7 must have asked this renderer.
    irr::s32 getRenderCapability() const override { return 7; }
};

// Numbers its renderers from 30 on in the order they come and holds a reference on each, as drivers do.
class MaterialDriver : public FakeVideoDriver
{
public:
    explicit MaterialDriver(irr::video::E_DRIVER_TYPE type) : type_(type) {}
    ~MaterialDriver() override
    {
        // Gives back the references taken in addMaterialRenderer. The registry keeps none, so
        // these are normally the last ones and the renderers end here; the driver's own reference
        // on the blend renderer follows.
        for (irr::video::IMaterialRenderer* renderer : renderers)
            renderer->drop();
        blend->drop();
    }

    irr::s32 addMaterialRenderer(irr::video::IMaterialRenderer* renderer, const irr::c8* name) override
    {
        renderer->grab();
        renderers.push_back(renderer);
        names.emplace_back(name);
        // The size already includes the new renderer, so the first one gets 29 + 1 = 30 and the
        // fifth gets 34.
        return static_cast<irr::s32>(29 + renderers.size());
    }
    irr::video::IMaterialRenderer* getMaterialRenderer(irr::u32 index) override
    {
        // Every other index answers null, even the numbers handed out above.
        return index == irr::video::EMT_ONETEXTURE_BLEND ? blend : nullptr;
    }
    irr::video::E_DRIVER_TYPE getDriverType() const override { return type_; }

    BlendRenderer* blend = new BlendRenderer();
    std::vector<irr::video::IMaterialRenderer*> renderers;
    std::vector<std::string> names;

private:
    irr::video::E_DRIVER_TYPE type_;
};

// Lets the expected lists be written as ids: 1005 becomes "transparentSolid".
std::vector<std::string> Names(std::initializer_list<int32_t> ids)
{
    std::vector<std::string> names;
    for (int32_t id : ids)
        names.emplace_back(CustomMaterialName(id));
    return names;
}

// On each driver the solid materials 1005 to 1009 register first and get the numbers 30 to 34.
// Only OpenGL goes on to 1000 to 1004, which get 35 to 39, so the engine numbers do not follow the
// order of the ids.
TEST(CustomMaterials, EngineNumbersFollowTheRegistrationOrderOfEachDriver)
{
    struct Case
    {
        irr::video::E_DRIVER_TYPE driver;
        std::vector<std::string> added;
        // How many registration failure warnings RegisterAll must log for this driver.
        size_t warnings;
    };
    const std::vector<std::string> solid = Names({1005, 1006, 1007, 1008, 1009});
    std::vector<std::string> solidThenTransparency = solid;
    for (const std::string& name : Names({1000, 1001, 1002, 1003, 1004}))
        solidThenTransparency.push_back(name);
    const Case cases[] = {
        {irr::video::EDT_OPENGL, solidThenTransparency, 0},
        // Its renderers come with its own layer.
        {irr::video::EDT_DIRECT3D9, solid, 1},
        {irr::video::EDT_NULL, solid, 0},
        {irr::video::EDT_BURNINGSVIDEO, solid, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.driver);
        MaterialDriver driver(c.driver);
        // Declared after the driver, so the registry is destroyed while the driver it points to
        // still exists.
        CustomMaterials registry(&driver);
        LogCapture log;
        registry.RegisterAll(false);
        EXPECT_EQ(driver.names, c.added);
        EXPECT_EQ(log.Containing("Custom material registration failed.").size(), c.warnings);
        EXPECT_TRUE(log.Errors().empty());
        // Each id answers the number its renderer got.
        for (size_t i = 0; i < c.added.size(); ++i)
        {
            // Turns a position in the registration order back into an id. Position 2 is 1005 + 2 =
            // 1007 with number 32; position 6 is 1000 + 6 - 5 = 1001 with number 36.
            const int32_t id = i < 5 ? ECMT_TRANSPARENT_SOLID + int32_t(i) : ECMT_FIRST + int32_t(i) - 5;
            EXPECT_EQ(registry.GetMaterialType(id), int32_t(30 + i)) << c.added[i];
            EXPECT_EQ(c.added[i], CustomMaterialName(id));
        }
        // The transparency renderers go with the transparent pass, the solid ones with the solids.
        for (size_t i = 0; i < driver.renderers.size(); ++i)
            EXPECT_EQ(driver.renderers[i]->isTransparent(), i >= 5) << c.added[i];
        // The registry keeps no reference: the driver's is the last one.
        for (irr::video::IMaterialRenderer* renderer : driver.renderers)
            EXPECT_EQ(renderer->getReferenceCount(), 1);
    }
    // The expected names above come from CustomMaterialName too, so in this test only these
    // literals pin the spelling. 1021 is the last id, as ECMT_LAST is 1022 and lies outside the
    // range.
    EXPECT_STREQ(CustomMaterialName(1005), "transparentSolid");
    EXPECT_STREQ(CustomMaterialName(1021), "warp_trail");
}

TEST(CustomMaterials, UnavailableIdsAnswerMinusOneAndShaderIdsFallBackQuietly)
{
    MaterialDriver driver(irr::video::EDT_NULL);
    CustomMaterials registry(&driver);
    registry.RegisterAll(false);
    // The number that the shader ids without a renderer of their own must answer further down.
    const int32_t solid = registry.GetMaterialType(ECMT_TRANSPARENT_SOLID);

    LogCapture log;
    EXPECT_EQ(registry.GetMaterialType(ECMT_TRANSPARENT_DIFFUSE_ALPHA), -1);
    EXPECT_EQ(registry.GetMaterialType(ECMT_TRANSPARENT_FB_DIFFUSE_ALPHA), -1);
    // Ids outside the table are refused, not read past it.
    EXPECT_EQ(registry.GetMaterialType(ECMT_FIRST - 1), -1);
    EXPECT_EQ(registry.GetMaterialType(ECMT_LAST), -1);
    EXPECT_EQ(registry.GetMaterialType(-100000), -1);
    // The whole list is compared, so each of the five lookups must log exactly one error, in the
    // order of the calls. An id inside the table is reported by name, one outside it by number.
    EXPECT_EQ(log.Errors(),
              (std::vector<std::string>{"Custom material unavailable.transparentDiffuseAlpha",
                                        "Custom material unavailable.transparentFBDiffuseAlpha",
                                        "Custom material 999 does not exist.",
                                        "Custom material 1022 does not exist.",
                                        "Custom material -100000 does not exist."}));

    // A fresh capture, because the first one already holds the five errors above.
    LogCapture quiet;
    for (int32_t id = ECMT_OPTICAL_FLARE; id < ECMT_LAST; ++id)
        EXPECT_EQ(registry.GetMaterialType(id), solid) << id;
    // A registered number ends the fallback for this one id; its neighbour below still answers the
    // solid type. No renderer has to exist for 77, since RegisterType only records the number.
    registry.RegisterType(ECMT_LASER_BEAM_CORE, 77);
    EXPECT_EQ(registry.GetMaterialType(ECMT_LASER_BEAM_CORE), 77);
    EXPECT_EQ(registry.GetMaterialType(ECMT_LASER_BEAM_NEW_CORE), solid);
    EXPECT_TRUE(quiet.Errors().empty());
    EXPECT_TRUE(quiet.Warnings().empty());
}

TEST(CustomMaterials, RegisteringAgainAddsNothingAndRaisingTheLevelKeepsTheNumbers)
{
    NullDevice device;
    irr::video::IVideoDriver* driver = device.driver();
    CustomMaterials registry(driver);
    registry.RegisterAll(false);
    std::vector<int32_t> before;
    for (int32_t id = ECMT_TRANSPARENT_SOLID; id <= ECMT_TRANSPARENT_CAUSTICS_SOLID_STASIS; ++id)
        before.push_back(registry.GetMaterialType(id));
    // Taken after the first registration, so any renderer added by the later calls would show as a
    // higher count.
    const irr::u32 renderers = driver->getMaterialRendererCount();

    {
        LogCapture log;
        registry.RegisterAll(false);
        EXPECT_TRUE(log.Errors().empty());
        EXPECT_TRUE(log.Warnings().empty());
    }
    EXPECT_EQ(driver->getMaterialRendererCount(), renderers);
    // The null driver compiles no shader: the shader ids stay on the solid type.
    registry.RegisterAll(true);
    // Repeated on purpose: at the raised level, too, a second call must add nothing.
    registry.RegisterAll(true);
    EXPECT_EQ(driver->getMaterialRendererCount(), renderers);
    std::vector<int32_t> after;
    for (int32_t id = ECMT_TRANSPARENT_SOLID; id <= ECMT_TRANSPARENT_CAUSTICS_SOLID_STASIS; ++id)
        after.push_back(registry.GetMaterialType(id));
    EXPECT_EQ(after, before);
    // The list starts at ECMT_TRANSPARENT_SOLID, so its first entry is the solid type used as the
    // fallback.
    EXPECT_EQ(registry.GetMaterialType(ECMT_ENVELOPMENT), before[0]);
    // The engine's driver has renderers of its own and picks the numbers, so none is written out
    // here. Looking up the name behind each number shows that it still leads to the right
    // renderer.
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_STREQ(driver->getMaterialRendererName(static_cast<irr::u32>(before[i])),
                     CustomMaterialName(ECMT_TRANSPARENT_SOLID + int32_t(i)));
}

TEST(CustomMaterials, ASecondRegistrationOfAnIdIsAnErrorAndTheNewValueWins)
{
    MaterialDriver driver(irr::video::EDT_NULL);
    CustomMaterials registry(&driver);
    registry.RegisterAll(false);
    LogCapture log;
    // RegisterAll has already given this id a number. The second registration logs an error but
    // still replaces it with 99.
    registry.RegisterType(ECMT_TRANSPARENT_SOLID, 99);
    // The first of the two calls is no error, although lookups of this id already answered with
    // the fallback: falling back does not count as registered.
    registry.AddRenderer(ECMT_OPTICAL_FLARE, new BlendRenderer());
    registry.AddRenderer(ECMT_OPTICAL_FLARE, new BlendRenderer());
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"Material already registered.transparentSolid",
                                                      "Material already registered.opticalFlare"}));
    EXPECT_EQ(registry.GetMaterialType(ECMT_TRANSPARENT_SOLID), 99);
    // The five solids hold 30 to 34 and the two renderers added here got 35 and 36, so the later
    // one is answered.
    EXPECT_EQ(registry.GetMaterialType(ECMT_OPTICAL_FLARE), 36);
}

// Registration stops the program for ids that GetMaterialType merely answers with -1. ECMT_FIRST
// belongs to the range and ECMT_LAST does not. Each statement runs in a child process, so none of
// them changes the registry of this test, and the brackets are escaped because the expected
// message is a regular expression.
TEST(CustomMaterialsDeathTest, IdsOutsideTheRangeEndTheProgram)
{
    MaterialDriver driver(irr::video::EDT_NULL);
    CustomMaterials registry(&driver);
    EXPECT_DEATH(registry.RegisterType(999, 1), "Check failed: custom_type >= ECMT_FIRST \\(999 vs. 1000\\)");
    EXPECT_DEATH(registry.RegisterType(ECMT_LAST, 1),
                 "Check failed: custom_type < ECMT_LAST \\(1022 vs. 1022\\)");
    EXPECT_DEATH(registry.AddRenderer(ECMT_LAST, new BlendRenderer()), "custom_type < ECMT_LAST");
}

TEST(CustomMaterials, TheProcessWidePointerIsClearedWithItsRegistry)
{
    MaterialDriver driver(irr::video::EDT_NULL);
    {
        CustomMaterials registry(&driver);
        SetCustomMaterials(&registry);
        EXPECT_EQ(GetCustomMaterials(), &registry);
    }
    // The registry was destroyed at the brace above and must have withdrawn its own pointer, or
    // callers would be left with a dangling one.
    EXPECT_EQ(GetCustomMaterials(), nullptr);
}

TEST(TransparentSolidMaterials, SortWithTheSolidsAndLeaveTheBlendingToTheWrappedRenderer)
{
    MaterialDriver driver(irr::video::EDT_NULL);
    CustomMaterials registry(&driver);
    registry.RegisterAll(false);
    ASSERT_EQ(driver.renderers.size(), 5u);
    // One reference from the driver that created it and one from each of the five solid renderers.
    EXPECT_EQ(driver.blend->getReferenceCount(), 6) << "each renderer holds the wrapped one";
    irr::video::SMaterial material;
    for (irr::video::IMaterialRenderer* renderer : driver.renderers)
    {
        EXPECT_FALSE(renderer->isTransparent());
        EXPECT_EQ(renderer->getRenderCapability(), 7);
        // The services are null, so the wrapper can do no more than hand the pointer on.
        renderer->OnSetMaterial(material, material, true, nullptr);
        EXPECT_FALSE(renderer->OnRender(nullptr, irr::video::EVT_STANDARD));
        renderer->OnUnsetMaterial();
    }
    // One call forwarded by each of the five renderers.
    EXPECT_EQ(driver.blend->sets, 5);
    EXPECT_EQ(driver.blend->renders, 5);
    EXPECT_EQ(driver.blend->unsets, 0)
        << "only the OpenGL driver needs the wrapped renderer to take its states back";
}

} // namespace
