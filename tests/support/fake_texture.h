// A texture that unloads and loads itself as the budget asks, without a device: it reports the
// size it was given and counts its unloads.
#pragma once

#include <irrlicht.h>

// Holds its whole state in a few public fields, so a test can set up a case and read the result
// directly. The loaded flag starts true, is cleared by a successful unload and is set again by
// load, which ignores the image it is handed. No pixels exist: lock answers null.
class FakeTexture : public irr::video::ITexture
{
public:
    FakeTexture(const irr::io::path& name, irr::u32 width, irr::u32 height, bool renderTarget = false)
        : ITexture(name), Size(width, height), RenderTarget(renderTarget)
    {
    }

    bool unload() override
    {
        // A refused unload changes nothing, so two calls in a row count once: the second finds the
        // texture already unloaded.
        if (!Loaded || !Unloadable || RenderTarget)
            return false;
        Loaded = false;
        ++Unloads;
        return true;
    }
    void load(irr::video::IImage*) override { Loaded = true; }
    void setUnloadable(bool unloadable) override { Unloadable = unloadable; }

    void* lock(irr::video::E_TEXTURE_LOCK_MODE, irr::u32, irr::s32*) override { return nullptr; }
    void unlock() override {}
    const irr::core::dimension2d<irr::u32>& getOriginalSize() const override { return Size; }
    const irr::core::dimension2d<irr::u32>& getSize() const override { return Size; }
    irr::video::E_DRIVER_TYPE getDriverType() const override { return irr::video::EDT_NULL; }
    irr::video::ECOLOR_FORMAT getColorFormat() const override { return irr::video::ECF_A8R8G8B8; }
    // Four bytes per pixel, matching ECF_A8R8G8B8: a width of 256 gives a pitch of 1024.
    irr::u32 getPitch() const override { return Size.Width * 4; }
    void regenerateMipMapLevels(void*) override {}
    bool isRenderTarget() const override { return RenderTarget; }

    void breakGuardWord() { irr::writeGuardWord(GuardC, irr::EGW_DESTROYED); }

    bool Loaded = true;
    bool Unloadable = true;
    int Unloads = 0;

private:
    irr::core::dimension2d<irr::u32> Size;
    bool RenderTarget;
};
