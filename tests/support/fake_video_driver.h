// A video driver that draws nothing, for tests that need a driver whose answers they choose: it hands out
// an option record when given one, keeps the present hooks like the engine's drivers, and counts the frames
// it began and ended (from any thread). Everything else does nothing and answers zero.
#pragma once

#include <irrlicht.h>

#include <atomic>
#include <cstdlib>
#include <thread>

// Routes each frame call through a hook when one is set and otherwise to the plain scene call or
// default, which does the counting. beginFrame leads to beginScene, endFrame to endScene and
// stopPresentThread to stopPresentThreadDefault, so a hook that wants the usual effect calls that
// second function itself. The counters and switches are atomic because a test may watch them while
// another thread presents. The rest of the interface satisfies the pure virtual functions with
// empty bodies, null, false or zero, and with static objects where a reference must be returned.
class FakeVideoDriver : public irr::video::IVideoDriver
{
public:
    // Options: null for a driver without an option record (as OpenGL's).
    explicit FakeVideoDriver(irr::video::DriverOptions* options = nullptr) : options_(options) {}

    // Goes up in beginScene only: a frame whose begin hook does not call beginScene is not counted
    // here.
    std::atomic<int> scenesBegun{0};
    // Goes up when endScene gets past its hold, so while a call is held the frame is begun but not
    // yet counted as ended.
    std::atomic<int> scenesEnded{0};
    // Counts only stops that reach the default. With a stop hook set it stays unchanged unless the
    // hook calls stopPresentThreadDefault.
    std::atomic<int> defaultStops{0};
    // What endScene answers.
    std::atomic<bool> endSceneResult{true};
    // The answer of isValid. Clearing it has no other effect: scenes still begin, end and count.
    std::atomic<bool> valid{true};
    // Set to hold endScene (on whichever thread calls it) until cleared.
    std::atomic<bool> holdEndScene{false};

    // Null means no hook, and the driver's own behaviour applies. Unlike the counters, these four
    // are not atomic, so set them before another thread starts calling the driver and change them
    // only once it has stopped.
    irr::video::StopPresentThreadHook stopHook = nullptr;
    irr::video::PresentPendingHook pendingHook = nullptr;
    irr::video::BeginFrameHook beginHook = nullptr;
    irr::video::EndFrameHook endHook = nullptr;

    bool beginScene(bool, bool, irr::video::SColor, const irr::video::SExposedVideoData&,
                    irr::core::rect<irr::s32>*) override
    {
        // Begins succeed whatever the arguments, and nothing checks that an earlier scene was
        // ended. A test finds unbalanced frames by comparing the two counters.
        ++scenesBegun;
        return true;
    }
    bool endScene() override
    {
        // Spins instead of sleeping on a condition, giving up its time slice on each turn. The
        // flag must be cleared before the calling thread is joined, or the join never returns.
        while (holdEndScene)
            std::this_thread::yield();
        // Counted even when the answer is false, so this is the number of finished calls, not of
        // successful ones. The answer is read after the hold, so a test may still change it while
        // the call waits.
        ++scenesEnded;
        return endSceneResult;
    }
    irr::video::DriverOptions* getDriverOptions() override { return options_; }
    bool isValid() override { return valid; }

    void stopPresentThread() override
    {
        // The hook replaces the default instead of running before it. A hook may call
        // stopPresentThreadDefault to go on to it, but calling stopPresentThread from within would
        // come back here and recurse without end.
        if (stopHook)
            stopHook();
        else
            stopPresentThreadDefault();
    }
    void stopPresentThreadDefault() override { ++defaultStops; }
    void setStopPresentThreadHook(irr::video::StopPresentThreadHook hook) override { stopHook = hook; }
    // Without a hook there is no present thread to ask about, so nothing is ever pending.
    bool isPresentPending() override { return pendingHook ? pendingHook() : false; }
    void setIsPresentPendingHook(irr::video::PresentPendingHook hook) override { pendingHook = hook; }
    // The interface's defaults, as a frame begins in the renderer.
    bool beginFrame(bool backBuffer = true, bool zBuffer = true,
                    irr::video::SColor color = irr::video::SColor(255, 0, 0, 0),
                    const irr::video::SExposedVideoData& videoData = irr::video::SExposedVideoData(),
                    irr::core::rect<irr::s32>* sourceRect = nullptr) override
    {
        // The hook gets all five arguments unchanged and its result becomes the frame's result.
        // From inside a hook, call beginScene to begin the scene; beginFrame would enter the hook
        // again.
        return beginHook ? beginHook(backBuffer, zBuffer, color, videoData, sourceRect)
                         : beginScene(backBuffer, zBuffer, color, videoData, sourceRect);
    }
    void setBeginFrameHook(irr::video::BeginFrameHook hook) override { beginHook = hook; }
    // Without a hook this goes through endScene, so the hold and the chosen result apply to it
    // too. With one, they apply only if the hook calls endScene.
    bool endFrame() override { return endHook ? endHook() : endScene(); }
    void setEndFrameHook(irr::video::EndFrameHook hook) override { endHook = hook; }

    // The rest of the interface.
    bool queryFeature(irr::video::E_VIDEO_DRIVER_FEATURE) const override { return false; }
    void disableFeature(irr::video::E_VIDEO_DRIVER_FEATURE, bool) override {}
    // The return type is a reference to an abstract interface, so there is no null or zero to
    // give. A test whose code asks for the attributes ends here at once.
    const irr::io::IAttributes& getDriverAttributes() const override { std::abort(); }
    bool checkDriverReset() override { return false; }
    void setTransform(irr::video::E_TRANSFORMATION_STATE, const irr::core::matrix4&) override {}
    const irr::core::matrix4& getTransform(irr::video::E_TRANSFORMATION_STATE) const override
    {
        // Static because a reference must outlive the call. setTransform discards its matrix, so
        // each state reads back as the identity that matrix4 constructs by default.
        static irr::core::matrix4 value;
        return value;
    }
    irr::u32 getImageLoaderCount() const override { return {}; }
    irr::video::IImageLoader* getImageLoader(irr::u32) override { return nullptr; }
    irr::u32 getImageWriterCount() const override { return {}; }
    irr::video::IImageWriter* getImageWriter(irr::u32) override { return nullptr; }
    void setMaterial(const irr::video::SMaterial&) override {}
    // No lookup finds or loads a texture, so code under test takes its path for a missing texture.
    // A test that needs one makes it itself and passes it in.
    irr::video::ITexture* getTexture(const irr::io::path&) override { return nullptr; }
    irr::video::ITexture* getTexture(irr::io::IReadFile*) override { return nullptr; }
    irr::video::ITexture* getTextureByIndex(irr::u32) override { return nullptr; }
    irr::u32 getTextureCount() const override { return {}; }
    void renameTexture(irr::video::ITexture*, const irr::io::path&) override {}
    irr::video::ITexture* addTexture(const irr::core::dimension2d<unsigned int>&, const irr::io::path&,
                                     irr::video::ECOLOR_FORMAT) override
    {
        return nullptr;
    }
    irr::video::ITexture* addTexture(const irr::io::path&, irr::video::IImage*, void*) override
    {
        return nullptr;
    }
    irr::video::ITexture* addRenderTargetTexture(const irr::core::dimension2d<unsigned int>&,
                                                 const irr::io::path&, irr::video::ECOLOR_FORMAT,
                                                 irr::u32) override
    {
        return nullptr;
    }
    // Drops no reference, because the driver never took one: the test's own textures keep their
    // counts.
    void removeTexture(irr::video::ITexture*) override {}
    void removeAllTextures() override {}
    void removeHardwareBuffer(const irr::scene::IMeshBuffer*) override {}
    void removeAllHardwareBuffers() override {}
    void addOcclusionQuery(irr::scene::ISceneNode*, const irr::scene::IMesh*) override {}
    void removeOcclusionQuery(irr::scene::ISceneNode*) override {}
    void removeAllOcclusionQueries() override {}
    void runOcclusionQuery(irr::scene::ISceneNode*, bool) override {}
    void runAllOcclusionQueries(bool) override {}
    void updateOcclusionQuery(irr::scene::ISceneNode*, bool) override {}
    void updateAllOcclusionQueries(bool) override {}
    // Zero reads as no visible pixels, so code that hides nodes by this result treats each node as
    // covered.
    irr::u32 getOcclusionQueryResult(irr::scene::ISceneNode*) const override { return {}; }
    void makeColorKeyTexture(irr::video::ITexture*, irr::video::SColor, bool) const override {}
    void makeColorKeyTexture(irr::video::ITexture*, irr::core::vector2d<int>, bool) const override {}
    void makeNormalMapTexture(irr::video::ITexture*, irr::f32) const override {}
    // All three overloads refuse, so code that draws into a texture sees the switch fail and the
    // current target is unchanged.
    bool setRenderTarget(irr::video::ITexture*, bool, bool, irr::video::SColor) override { return false; }
    bool setRenderTarget(irr::video::E_RENDER_TARGET, bool, bool, irr::video::SColor) override
    {
        return false;
    }
    bool setRenderTarget(const irr::core::array<irr::video::IRenderTarget>&, bool, bool,
                         irr::video::SColor) override
    {
        return false;
    }
    void setViewPort(const irr::core::rect<int>&) override {}
    const irr::core::rect<int>& getViewPort() const override
    {
        // Stays an empty rectangle, since setViewPort does not store what it is given.
        static irr::core::rect<int> value;
        return value;
    }
    // The drawing calls from here on accept their arguments without reading them, so null or empty
    // vertex data does no harm and leaves no trace for a test to check.
    void drawVertexPrimitiveList(const void*, irr::u32, const void*, irr::u32, irr::video::E_VERTEX_TYPE,
                                 irr::scene::E_PRIMITIVE_TYPE, irr::video::E_INDEX_TYPE) override
    {
    }
    void draw2DVertexPrimitiveList(const void*, irr::u32, const void*, irr::u32, irr::video::E_VERTEX_TYPE,
                                   irr::scene::E_PRIMITIVE_TYPE, irr::video::E_INDEX_TYPE) override
    {
    }
    void draw3DLine(const irr::core::vector3df&, const irr::core::vector3df&, irr::video::SColor) override {}
    void draw3DTriangle(const irr::core::triangle3df&, irr::video::SColor) override {}
    void draw3DBox(const irr::core::aabbox3d<float>&, irr::video::SColor) override {}
    void draw2DImage(const irr::video::ITexture*, const irr::core::vector2d<int>&) override {}
    void draw2DImage(const irr::video::ITexture*, const irr::core::vector2d<int>&,
                     const irr::core::rect<int>&, const irr::core::rect<int>*, irr::video::SColor,
                     bool) override
    {
    }
    void draw2DImageBatch(const irr::video::ITexture*, const irr::core::vector2d<int>&,
                          const irr::core::array<irr::core::rect<int>>&, const irr::core::array<int>&,
                          irr::s32, const irr::core::rect<int>*, irr::video::SColor, bool) override
    {
    }
    void draw2DImageBatch(const irr::video::ITexture*, const irr::core::array<irr::core::vector2d<int>>&,
                          const irr::core::array<irr::core::rect<int>>&, const irr::core::rect<int>*,
                          irr::video::SColor, bool) override
    {
    }
    void draw2DImage(const irr::video::ITexture*, const irr::core::rect<int>&, const irr::core::rect<int>&,
                     const irr::core::rect<int>*, const irr::video::SColor*, bool) override
    {
    }
    void draw2DRectangle(irr::video::SColor, const irr::core::rect<int>&,
                         const irr::core::rect<int>*) override
    {
    }
    void draw2DRectangle(const irr::core::rect<int>&, irr::video::SColor, irr::video::SColor,
                         irr::video::SColor, irr::video::SColor, const irr::core::rect<int>*) override
    {
    }
    void draw2DRectangleOutline(const irr::core::recti&, irr::video::SColor) override {}
    void draw2DLine(const irr::core::vector2d<int>&, const irr::core::vector2d<int>&,
                    irr::video::SColor) override
    {
    }
    void drawPixel(irr::u32, irr::u32, const irr::video::SColor&) override {}
    void draw2DPolygon(irr::core::vector2d<int>, irr::f32, irr::video::SColor, irr::s32) override {}
    void drawStencilShadowVolume(const irr::core::array<irr::core::vector3d<float>>&, bool, irr::u32) override
    {
    }
    void drawStencilShadow(bool, irr::video::SColor, irr::video::SColor, irr::video::SColor,
                           irr::video::SColor) override
    {
    }
    void drawMeshBuffer(const irr::scene::IMeshBuffer*) override {}
    void drawMeshBufferNormals(const irr::scene::IMeshBuffer*, irr::f32, irr::video::SColor) override {}
    void setFog(irr::video::SColor, irr::video::E_FOG_TYPE, irr::f32, irr::f32, irr::f32, bool, bool) override
    {
    }
    void getFog(irr::video::SColor&, irr::video::E_FOG_TYPE&, irr::f32&, irr::f32&, irr::f32&, bool&,
                bool&) override
    {
    }
    // The zero enumerator, which in Irrlicht is ECF_A1R5G5B5, and not the ECF_A8R8G8B8 that a
    // 32-bit screen would report.
    irr::video::ECOLOR_FORMAT getColorFormat() const override { return {}; }
    const irr::core::dimension2d<unsigned int>& getScreenSize() const override
    {
        // The size is 0 by 0 and OnResize does not change it. Code that divides by the height for
        // an aspect ratio would divide by zero.
        static irr::core::dimension2d<unsigned int> value;
        return value;
    }
    const irr::core::dimension2d<unsigned int>& getCurrentRenderTargetSize() const override
    {
        static irr::core::dimension2d<unsigned int> value;
        return value;
    }
    irr::s32 getFPS() const override { return {}; }
    irr::u32 getPrimitiveCountDrawn(irr::u32) const override { return {}; }
    void deleteAllDynamicLights() override {}
    irr::s32 addDynamicLight(const irr::video::SLight&) override { return {}; }
    // Zero tells callers that no dynamic light fits. addDynamicLight still answers index 0, but
    // the light is not kept.
    irr::u32 getMaximalDynamicLightAmount() const override { return {}; }
    irr::u32 getDynamicLightCount() const override { return {}; }
    const irr::video::SLight& getDynamicLight(irr::u32) const override
    {
        static irr::video::SLight value;
        return value;
    }
    void turnLightOn(irr::s32, bool) override {}
    // A null pointer, not an empty string: do not build a string from it or print it.
    const wchar_t* getName() const override { return nullptr; }
    void addExternalImageLoader(irr::video::IImageLoader*) override {}
    void addExternalImageWriter(irr::video::IImageWriter*) override {}
    irr::u32 getMaximalPrimitiveCount() const override { return {}; }
    void setTextureCreationFlag(irr::video::E_TEXTURE_CREATION_FLAG, bool) override {}
    // Flags are not remembered, so a flag just switched on still reads as off. Code that saves and
    // restores a flag around its work restores false.
    bool getTextureCreationFlag(irr::video::E_TEXTURE_CREATION_FLAG) const override { return false; }
    // Image creation yields null in each overload, so the caller gets no reference and has nothing
    // to drop.
    irr::video::IImage* createImageFromFile(const irr::io::path&) override { return nullptr; }
    irr::video::IImage* createImageFromFile(irr::io::IReadFile*) override { return nullptr; }
    bool writeImageToFile(irr::video::IImage*, const irr::io::path&, irr::u32) override { return false; }
    bool writeImageToFile(irr::video::IImage*, irr::io::IWriteFile*, irr::u32) override { return false; }
    irr::video::IImage* createImageFromData(irr::video::ECOLOR_FORMAT,
                                            const irr::core::dimension2d<unsigned int>&, void*, bool, bool,
                                            irr::s32) override
    {
        return nullptr;
    }
    irr::video::IImage* createImage(irr::video::ECOLOR_FORMAT,
                                    const irr::core::dimension2d<unsigned int>&) override
    {
        return nullptr;
    }
    irr::video::IImage* createImage(irr::video::ECOLOR_FORMAT, irr::video::IImage*) override
    {
        return nullptr;
    }
    irr::video::IImage* createImage(irr::video::IImage*, const irr::core::vector2d<int>&,
                                    const irr::core::dimension2d<unsigned int>&) override
    {
        return nullptr;
    }
    irr::video::IImage* createImage(irr::video::ITexture*, const irr::core::vector2d<int>&,
                                    const irr::core::dimension2d<unsigned int>&) override
    {
        return nullptr;
    }
    void OnResize(const irr::core::dimension2d<unsigned int>&) override {}
    // Answers 0, a valid index, where Irrlicht reports failure as -1. The caller therefore
    // believes the renderer was added, while getMaterialRenderer(0) is null and the count stays 0.
    irr::s32 addMaterialRenderer(irr::video::IMaterialRenderer*, const irr::c8*) override { return {}; }
    irr::video::IMaterialRenderer* getMaterialRenderer(irr::u32) override { return nullptr; }
    irr::u32 getMaterialRendererCount() const override { return {}; }
    const irr::c8* getMaterialRendererName(irr::u32) const override { return nullptr; }
    void setMaterialRendererName(irr::s32, const irr::c8*) override {}
    irr::io::IAttributes* createAttributesFromMaterial(const irr::video::SMaterial&,
                                                       irr::io::SAttributeReadWriteOptions*) override
    {
        return nullptr;
    }
    void fillMaterialStructureFromAttributes(irr::video::SMaterial&, irr::io::IAttributes*) override {}
    const irr::video::SExposedVideoData& getExposedVideoData() override
    {
        static irr::video::SExposedVideoData value;
        return value;
    }
    // The zero enumerator is EDT_NULL in Irrlicht, so code that branches on Direct3D or OpenGL
    // skips both.
    irr::video::E_DRIVER_TYPE getDriverType() const override { return {}; }
    // Null, so code that compiles shaders must check for it before use.
    irr::video::IGPUProgrammingServices* getGPUProgrammingServices() override { return nullptr; }
    irr::scene::IMeshManipulator* getMeshManipulator() override { return nullptr; }
    void clearZBuffer() override {}
    irr::video::IImage* createScreenShot(irr::video::ECOLOR_FORMAT, irr::video::E_RENDER_TARGET) override
    {
        return nullptr;
    }
    irr::video::ITexture* findTexture(const irr::io::path&) override { return nullptr; }
    bool setClipPlane(irr::u32, const irr::core::plane3df&, bool) override { return false; }
    void enableClipPlane(irr::u32, bool) override {}
    void setMinHardwareBufferVertexCount(irr::u32) override {}
    irr::video::SOverrideMaterial& getOverrideMaterial() override
    {
        // The reference is writable and the object is shared by all fake drivers in the process.
        // What one test changes here is still there for the next, so restore it afterwards.
        static irr::video::SOverrideMaterial value;
        return value;
    }
    irr::video::SMaterial& getMaterial2D() override
    {
        // Writable and shared in the same way, and enableMaterial2D does not affect it.
        static irr::video::SMaterial value;
        return value;
    }
    void enableMaterial2D(bool) override {}
    irr::core::stringc getVendorInfo() override { return {}; }
    void setAmbientLight(const irr::video::SColorf&) override {}
    void setAllowZWriteOnTransparent(bool) override {}
    // 0 by 0, so code that clamps a texture to this limit ends up with an empty size.
    irr::core::dimension2du getMaxTextureSize() const override { return {}; }
    // Leaves the destination untouched: a caller reads back whatever its buffer held before.
    void convertColor(const void*, irr::video::ECOLOR_FORMAT, irr::s32, void*,
                      irr::video::ECOLOR_FORMAT) const override
    {
    }

private:
    // Not owned: there is no destructor to free it, so the record a test passes must outlive the
    // driver's use of it.
    irr::video::DriverOptions* options_;
};
