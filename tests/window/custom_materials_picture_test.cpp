// The custom materials 1000 to 1009 under the OpenGL driver: quads of each over a checker, compared with
// their stored picture, with probes of the colour arithmetic worked out here from the textures, the vertex
// colour and the target: sums clamped after every step, then blended.
#define GL_GLEXT_PROTOTYPES
#include "rendering/materials/custom_materials.h"
#include "rendering/materials/shader_loader.h"

#include "picture_reference.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>

namespace
{

using namespace materials;

constexpr irr::u32 kWidth = 320;
constexpr irr::u32 kHeight = 160;
constexpr irr::u32 kCell = 8;
const irr::video::SColor kDark(255, 40, 40, 40);
const irr::video::SColor kLight(255, 190, 190, 190);

// Texture layers 0 to 3, one colour each (A, R, G, B), the vertex colour, the stasis tint and the specular
// light (given as the current secondary colour: the quads are unlit).
// Layer 2 makes the green sums of three and four layers overflow under a vertex green below 1.
const irr::video::SColor kLayers[4] = {
    {128, 200, 40, 80}, {64, 100, 60, 20}, {64, 0, 200, 40}, {32, 20, 20, 200}};
const irr::video::SColor kVertex(200, 255, 128, 255);
const irr::video::SColor kTint(255, 40, 0, 90);
constexpr float kSpecular[3] = {0.2f, 0.4f, 0.6f};
// The front-to-back pair: the first covers everything it is drawn over, the second comes nearer.
const irr::video::SColor kCovering(255, 255, 128, 255);
const irr::video::SColor kSecondLayer(128, 255, 255, 255);
// The blend of the one-texture-blend material: source alpha, one minus source alpha, 1x, alpha from the
// vertex colour and the texture.
constexpr irr::u32 kSolidBlend = 0x3167;

struct Rgba
{
    float r, g, b, a;
};

Rgba Of(irr::video::SColor c)
{
    return {c.getRed() / 255.0f, c.getGreen() / 255.0f, c.getBlue() / 255.0f, c.getAlpha() / 255.0f};
}
float Clamp(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}
Rgba Add(Rgba x, Rgba y)
{
    return {Clamp(x.r + y.r), Clamp(x.g + y.g), Clamp(x.b + y.b), Clamp(x.a + y.a)};
}
Rgba Mul(Rgba x, Rgba y)
{
    return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a};
}
Rgba AddRgb(Rgba x, Rgba y)
{
    return {Clamp(x.r + y.r), Clamp(x.g + y.g), Clamp(x.b + y.b), x.a};
}
Rgba TimesSpecular(Rgba x)
{
    return {x.r * kSpecular[0], x.g * kSpecular[1], x.b * kSpecular[2], 0.0f};
}

irr::video::SColor Checker(irr::u32 x, irr::u32 y)
{
    return ((x / kCell + y / kCell) % 2) == 0 ? kDark : kLight;
}

// Source colour over the target by the source alpha.
irr::video::SColor Over(Rgba source, irr::video::SColor target)
{
    const Rgba t = Of(target);
    auto mix = [&](float s, float d)
    { return static_cast<irr::u32>(std::lround((s * source.a + d * (1 - source.a)) * 255)); };
    return {255, mix(source.r, t.r), mix(source.g, t.g), mix(source.b, t.b)};
}

// Target colour plus source colour weighted by the target alpha (1 over the checker).
irr::video::SColor Added(Rgba source, irr::video::SColor target, float targetAlpha)
{
    const Rgba t = Of(target);
    auto add = [&](float s, float d)
    { return static_cast<irr::u32>(std::lround(Clamp(d + s * targetAlpha) * 255)); };
    return {255, add(source.r, t.r), add(source.g, t.g), add(source.b, t.b)};
}

// The colour before blending of each material over its layers and vertex colour d.
Rgba Source(int32_t id, irr::video::SColor vertex)
{
    const Rgba t0 = Of(kLayers[0]), t1 = Of(kLayers[1]), t2 = Of(kLayers[2]), t3 = Of(kLayers[3]);
    const Rgba d = Of(vertex);
    switch (id)
    {
    case ECMT_TRANSPARENT_DIFFUSE_ALPHA:
        return Mul(t0, d);
    case ECMT_TRANSPARENT_2X_DIFFUSE_ALPHA:
        return Mul(Add(t0, t1), d);
    case ECMT_TRANSPARENT_3X_DIFFUSE_ALPHA:
        return Mul(Add(Add(t0, t1), t2), d);
    case ECMT_TRANSPARENT_4X_DIFFUSE_ALPHA:
        return Mul(Add(Add(Add(Mul(d, t0), t1), t2), t3), d);
    case ECMT_TRANSPARENT_FB_DIFFUSE_ALPHA:
        return {t0.r * t0.a * d.a * d.r, t0.g * t0.a * d.a * d.g, t0.b * t0.a * d.a * d.b,
                (1 - t0.a) * (1 - d.a)};
    case ECMT_TRANSPARENT_SOLID:
        return Mul(t0, d);
    case ECMT_TRANSPARENT_SPECULAR_SOLID:
        return AddRgb(Mul(t0, d), TimesSpecular(t1));
    case ECMT_TRANSPARENT_CAUSTICS_SOLID:
        return AddRgb(AddRgb(Mul(t0, d), t1), TimesSpecular(t2));
    case ECMT_TRANSPARENT_CAUSTICS_SPECULAR_SOLID:
        return AddRgb(AddRgb(AddRgb(Mul(t0, d), t1), TimesSpecular(t2)), TimesSpecular(t3));
    default: // the stasis tint plus the caustics, the vertex alpha
    {
        Rgba c = AddRgb(Of(kTint), t1);
        c.a = d.a;
        return c;
    }
    }
}

struct PixelRect
{
    irr::s32 left, top, right, bottom;
};

// Where id's quad lies: 1000 to 1004 on the upper row, 1005 to 1009 on the lower one.
PixelRect QuadOf(int32_t id)
{
    const int32_t i = id - ECMT_FIRST;
    const irr::s32 left = 8 + 64 * (i % 5);
    const irr::s32 top = i < 5 ? 8 : 88;
    return {left, top, left + 48, top + 64};
}
const PixelRect kSecondLayerQuad = {288, 40, 320, 80};

class CustomMaterialPicture : public testing::Test
{
protected:
    void SetUp() override
    {
        device_ = OpenPictureWindow(kWidth, kHeight, true);
        ASSERT_NE(device_, nullptr);
        driver_ = device_->getVideoDriver();
        registry_ = std::make_unique<CustomMaterials>(driver_);
        for (int i = 0; i < 4; ++i)
            layers_[i] = Plain(i, kLayers[i]);
    }
    void TearDown() override
    {
        registry_.reset();
        if (device_)
            ClosePictureWindow(device_);
    }

    irr::video::ITexture* Plain(int index, irr::video::SColor colour)
    {
        irr::video::IImage* image = driver_->createImage(irr::video::ECF_A8R8G8B8, {4, 4});
        image->fill(colour);
        irr::video::ITexture* texture = driver_->addTexture(("layer" + std::to_string(index)).c_str(), image);
        image->drop();
        return texture;
    }

    void DrawChecker()
    {
        for (irr::u32 y = 0; y < kHeight; y += kCell)
            for (irr::u32 x = 0; x < kWidth; x += kCell)
                driver_->draw2DRectangle(Checker(x, y), irr::core::recti(x, y, x + kCell, y + kCell));
    }

    // A quad of the material over the pixels of the rectangle at depth z (nearer when smaller).
    void DrawQuad(int32_t id, PixelRect r, irr::video::SColor vertex, float z,
                  irr::video::SColor tint = kTint)
    {
        DrawQuadOfType(registry_->GetMaterialType(id), r, vertex, z, tint);
    }
    void DrawQuadOfType(int32_t type, PixelRect r, irr::video::SColor vertex, float z,
                        irr::video::SColor tint = kTint)
    {
        irr::video::SMaterial material;
        material.MaterialType = static_cast<irr::video::E_MATERIAL_TYPE>(type);
        material.MaterialTypeParam = irr::core::FR(kSolidBlend);
        material.Lighting = false;
        material.BackfaceCulling = false;
        material.EmissiveColor = tint;
        for (irr::u32 i = 0; i < 4; ++i)
            material.setTexture(i, layers_[i]);
        driver_->setMaterial(material);
        irr::core::matrix4 projection;
        projection.buildProjectionMatrixOrthoLH(float(kWidth), float(kHeight), 0.0f, 10.0f);
        driver_->setTransform(irr::video::ETS_PROJECTION, projection);
        driver_->setTransform(irr::video::ETS_VIEW, irr::core::IdentityMatrix);
        driver_->setTransform(irr::video::ETS_WORLD, irr::core::IdentityMatrix);
        auto x = [](irr::s32 px) { return float(px) - kWidth / 2.0f; };
        auto y = [](irr::s32 py) { return kHeight / 2.0f - float(py); };
        const irr::video::S3DVertex vertices[4] = {
            {x(r.left), y(r.top), z, 0, 0, -1, vertex, 0, 0},
            {x(r.right), y(r.top), z, 0, 0, -1, vertex, 1, 0},
            {x(r.right), y(r.bottom), z, 0, 0, -1, vertex, 1, 1},
            {x(r.left), y(r.bottom), z, 0, 0, -1, vertex, 0, 1},
        };
        const irr::u16 indices[6] = {0, 1, 2, 0, 2, 3};
        glSecondaryColor3f(kSpecular[0], kSpecular[1], kSpecular[2]);
        driver_->drawIndexedTriangleList(vertices, 4, indices, 2);
    }

    void DrawAll()
    {
        driver_->beginScene(true, true, irr::video::SColor(255, 0, 0, 0));
        DrawChecker();
        for (int32_t id = ECMT_FIRST; id <= ECMT_TRANSPARENT_CAUSTICS_SOLID_STASIS; ++id)
            DrawQuad(id, QuadOf(id), id == ECMT_TRANSPARENT_FB_DIFFUSE_ALPHA ? kCovering : kVertex, 5.0f);
        DrawQuad(ECMT_TRANSPARENT_FB_DIFFUSE_ALPHA, kSecondLayerQuad, kSecondLayer, 4.0f);
    }

    irr::IrrlichtDevice* device_ = nullptr;
    irr::video::IVideoDriver* driver_ = nullptr;
    std::unique_ptr<CustomMaterials> registry_;
    std::array<irr::video::ITexture*, 4> layers_{};
};

float TargetAlpha(irr::u32 x, irr::u32 y)
{
    std::uint8_t p[4] = {};
    glReadBuffer(GL_BACK);
    glReadPixels(x, kHeight - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return p[3] / 255.0f;
}

TEST_F(CustomMaterialPicture, EachMaterialGivesItsColourArithmetic)
{
    LogCapture log;
    registry_->RegisterAll(false);
    EXPECT_TRUE(log.Warnings().empty());
    DrawAll();
    const Frame frame = ReadBackBuffer(kWidth, kHeight);
    EXPECT_TRUE(log.Errors().empty());

    for (int32_t id = ECMT_FIRST; id <= ECMT_TRANSPARENT_CAUSTICS_SOLID_STASIS; ++id)
    {
        if (id == ECMT_TRANSPARENT_FB_DIFFUSE_ALPHA)
            continue;
        const PixelRect r = QuadOf(id);
        for (const auto& [px, py] : {std::pair{r.left + 12, r.top + 12}, std::pair{r.left + 20, r.top + 12}})
        {
            const irr::video::SColor expected = Over(Source(id, kVertex), Checker(px, py));
            EXPECT_LE(ChannelDistance(frame.at(px, py), expected), 3)
                << CustomMaterialName(id) << " at " << px << "," << py << ": " << frame.at(px, py).color
                << " for " << expected.color;
        }
    }

    // Front to back: the first layer adds its colour in full over the open checker and covers it all; the
    // second adds nothing where the first lies and half its weight (by its own alpha) beyond it.
    const Rgba covering = Source(ECMT_TRANSPARENT_FB_DIFFUSE_ALPHA, kCovering);
    const Rgba second = Source(ECMT_TRANSPARENT_FB_DIFFUSE_ALPHA, kSecondLayer);
    struct Probe
    {
        irr::u32 x, y;
        irr::video::SColor expected;
        float alpha;
    };
    const Probe probes[] = {
        {276, 20, Added(covering, Checker(276, 20), 1.0f), 0.0f},
        {300, 60, Added(covering, Checker(300, 60), 1.0f), 0.0f},
        {316, 76, Added(second, Checker(316, 76), 1.0f), second.a},
    };
    for (const Probe& p : probes)
    {
        EXPECT_LE(ChannelDistance(frame.at(p.x, p.y), p.expected), 3)
            << p.x << "," << p.y << ": " << frame.at(p.x, p.y).color << " for " << p.expected.color;
        EXPECT_NEAR(TargetAlpha(p.x, p.y), p.alpha, 2.0f / 255) << p.x << "," << p.y;
    }

    ExpectMatchesReference(driver_, frame, "custom_materials");
    driver_->endScene();
}

TEST_F(CustomMaterialPicture, APlainMaterialAfterwardsFindsTheStatesTakenBack)
{
    registry_->RegisterAll(false);
    driver_->beginScene(true, true, irr::video::SColor(255, 0, 0, 0));
    for (int32_t id = ECMT_FIRST; id <= ECMT_TRANSPARENT_CAUSTICS_SOLID_STASIS; ++id)
    {
        SCOPED_TRACE(CustomMaterialName(id));
        DrawQuad(id, QuadOf(id), kVertex, 5.0f);
        DrawQuad(id, QuadOf(id), kVertex, 4.0f);
        // A solid quad of the engine's own with the same depth test as the custom one.
        irr::video::SMaterial solid;
        solid.Lighting = false;
        driver_->setMaterial(solid);
        driver_->draw3DLine({0, 0, 1}, {1, 1, 1}, irr::video::SColor(255, 255, 255, 255));
        GLint program = -1;
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        EXPECT_EQ(program, 0);
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
        GLint depth = 0;
        glGetIntegerv(GL_DEPTH_FUNC, &depth);
        EXPECT_EQ(depth, GL_LEQUAL);
    }
    driver_->endScene();
}

// A shader material keeps its own program over any custom material as its base, which gives it the fixed
// states (blend, depth) only.
TEST_F(CustomMaterialPicture, AShaderMaterialOnEachBaseDrawsWithItsOwnProgram)
{
    registry_->RegisterAll(false);
    constexpr const char* kGreen = R"(
#ifdef VERTEX_STAGE
void main() { gl_Position = ftransform(); }
#endif
#ifdef PIXEL_STAGE
void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }
#endif
)";
    const ShaderProgramSpec spec{"green", "vertexMain", "pixelMain", ShaderModel::Two};
    driver_->beginScene(true, true, irr::video::SColor(255, 0, 0, 0));
    DrawChecker();
    for (int32_t id = ECMT_FIRST; id <= ECMT_TRANSPARENT_CAUSTICS_SOLID_STASIS; ++id)
    {
        const int32_t type = AddShaderMaterial(driver_, kGreen, spec, nullptr, registry_->GetMaterialType(id), 0);
        ASSERT_GE(type, 0) << CustomMaterialName(id);
        DrawQuadOfType(type, QuadOf(id), kVertex, 5.0f);
    }
    const Frame frame = ReadBackBuffer(kWidth, kHeight);
    for (int32_t id = ECMT_FIRST; id <= ECMT_TRANSPARENT_CAUSTICS_SOLID_STASIS; ++id)
    {
        // The front-to-back base's alpha test keeps only fragments below full alpha.
        if (id == ECMT_TRANSPARENT_FB_DIFFUSE_ALPHA)
            continue;
        const PixelRect r = QuadOf(id);
        const irr::video::SColor drawn = frame.at(r.left + 12, r.top + 12);
        EXPECT_EQ(drawn.color, 0xFF00FF00u) << CustomMaterialName(id);
    }
    driver_->endScene();
}

TEST_F(CustomMaterialPicture, StasisMaterialsInARowEachShowTheirOwnTint)
{
    registry_->RegisterAll(false);
    driver_->beginScene(true, true, irr::video::SColor(255, 0, 0, 0));
    DrawChecker();
    const irr::video::SColor second(255, 0, 120, 10);
    DrawQuad(ECMT_TRANSPARENT_CAUSTICS_SOLID_STASIS, QuadOf(ECMT_TRANSPARENT_DIFFUSE_ALPHA), kVertex, 5.0f);
    DrawQuad(ECMT_TRANSPARENT_CAUSTICS_SOLID_STASIS, QuadOf(ECMT_TRANSPARENT_2X_DIFFUSE_ALPHA), kVertex, 5.0f,
             second);
    const Frame frame = ReadBackBuffer(kWidth, kHeight);
    for (const auto& [quad, tint] : {std::pair{ECMT_TRANSPARENT_DIFFUSE_ALPHA, kTint},
                                     std::pair{ECMT_TRANSPARENT_2X_DIFFUSE_ALPHA, second}})
    {
        const PixelRect r = QuadOf(quad);
        Rgba expected = AddRgb(Of(tint), Of(kLayers[1]));
        expected.a = Of(kVertex).a;
        const irr::video::SColor want = Over(expected, Checker(r.left + 12, r.top + 12));
        EXPECT_LE(ChannelDistance(frame.at(r.left + 12, r.top + 12), want), 3) << tint.color;
    }
    driver_->endScene();
}

TEST_F(CustomMaterialPicture, AClearFrontToBackTexelWritesDepthOnlyUnderAnOpaqueVertex)
{
    registry_->RegisterAll(false);
    layers_[0] = Plain(4, irr::video::SColor(0, 200, 200, 200));
    driver_->beginScene(true, true, irr::video::SColor(255, 0, 0, 0));
    DrawChecker();
    const PixelRect seeThrough = QuadOf(ECMT_TRANSPARENT_DIFFUSE_ALPHA);
    const PixelRect covering = QuadOf(ECMT_TRANSPARENT_2X_DIFFUSE_ALPHA);
    // Source alpha 1: discarded. Source alpha 0: nothing added, the target covered and the depth written.
    DrawQuad(ECMT_TRANSPARENT_FB_DIFFUSE_ALPHA, seeThrough, irr::video::SColor(0, 255, 255, 255), 3.0f);
    DrawQuad(ECMT_TRANSPARENT_FB_DIFFUSE_ALPHA, covering, irr::video::SColor(255, 255, 255, 255), 3.0f);
    const irr::u32 x1 = seeThrough.left + 12, y1 = seeThrough.top + 12;
    const irr::u32 x2 = covering.left + 12, y2 = covering.top + 12;
    Frame frame = ReadBackBuffer(kWidth, kHeight);
    EXPECT_LE(ChannelDistance(frame.at(x1, y1), Checker(x1, y1)), 1);
    EXPECT_LE(ChannelDistance(frame.at(x2, y2), Checker(x2, y2)), 1);
    EXPECT_NEAR(TargetAlpha(x1, y1), 1.0f, 1.0f / 255);
    EXPECT_NEAR(TargetAlpha(x2, y2), 0.0f, 1.0f / 255);

    // A quad behind both shows only where no depth was written.
    layers_[0] = Plain(5, kLayers[0]);
    DrawQuad(ECMT_TRANSPARENT_DIFFUSE_ALPHA, seeThrough, kVertex, 4.0f);
    DrawQuad(ECMT_TRANSPARENT_DIFFUSE_ALPHA, covering, kVertex, 4.0f);
    frame = ReadBackBuffer(kWidth, kHeight);
    EXPECT_LE(ChannelDistance(frame.at(x1, y1),
                              Over(Source(ECMT_TRANSPARENT_DIFFUSE_ALPHA, kVertex), Checker(x1, y1))),
              3);
    EXPECT_LE(ChannelDistance(frame.at(x2, y2), Checker(x2, y2)), 1);
    driver_->endScene();
}

} // namespace
