// Team flags: an image flag (a shipped image for small ids, a downloaded player image for ids from 1000 on)
// or an overlay flag (a pattern image in one colour over a plain quad in another). A FlagImage resolves the
// flag to a texture and colours; for a space object of a team it also shows the flag as a camera-facing
// billboard beside the object's name label. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class SpaceObject;

namespace irr::video
{
class ITexture;
}
namespace irr::scene
{
class ISceneNode;
}
namespace httpdl
{
class HttpDownloader;
}
namespace rendering
{
class ExtendedBillboardSceneNode;
}

namespace flagimage
{

// Image ids from this one on are downloaded; lower ones ship with the client.
inline constexpr int32_t kFirstDownloadedFlag = 1000;
// The overlay number of an image flag (no overlay pattern).
inline constexpr int32_t kNoOverlay = -2;
// At most this many downloads run at once in the process.
inline constexpr std::size_t kMaxActiveDownloads = 5;
// A download of the same image running longer than this is abandoned and started again.
inline constexpr int64_t kDownloadPatienceSeconds = 20;
// The driver's cache is asked for a downloaded image at most once in this many game-clock milliseconds.
inline constexpr int64_t kCacheRetryMs = 1000;

enum class DownloadState : int32_t
{
    Idle = 0,
    Downloading = 1,
    Finished = 2,
};

class FlagImage
{
public:
    FlagImage();
    virtual ~FlagImage();
    FlagImage(const FlagImage&) = delete;
    FlagImage& operator=(const FlagImage&) = delete;

    // Stores the flag and releases what was built for the old one; false (nothing touched) when all five
    // values equal the stored ones.
    bool SetFlag(int32_t overlayNumber, uint32_t backgroundColour, uint32_t patternColour,
                 const std::string& overlayName, int32_t imageId);
    // The flag's texture once available, else null (asked again on later frames).
    irr::video::ITexture* GetTexture();
    // Opaque white for an image flag; otherwise the stored colours.
    uint32_t PatternColour() const;
    uint32_t BackgroundColour() const;
    // Lets go of the download, the texture and the billboards.
    void Release();
    // The per-frame update of a space object's flag: registers the image under the object's id, builds the
    // billboards once the texture is there and places them beside the label. Null: released and
    // unregistered, false.
    bool UpdateForObject(SpaceObject* object);

    DownloadState State() const { return downloadState_; }
    int32_t RegisteredId() const { return registeredId_; }
    rendering::ExtendedBillboardSceneNode* FlagBillboard() const { return flagBillboard_; }
    rendering::ExtendedBillboardSceneNode* BackingBillboard() const { return backingBillboard_; }
    bool IsAlive() const { return guards_[0] == kAliveGuard; }

    static constexpr uint32_t kAliveGuard = 0x55555555u;
    static constexpr uint32_t kDeadGuard = 0xAAAAAAAAu;

private:
    irr::video::ITexture* GetImageFlagTexture();
    irr::video::ITexture* DownloadFlagTexture();
    irr::video::ITexture* LoadDownloadedFlag(const std::string& name);
    void DiscardDownloader();
    void Unregister();
    void BuildBillboards(irr::video::ITexture* texture, irr::scene::ISceneNode* parent);
    void PlaceBillboards(SpaceObject& object);
    // Keeps the texture with one reference of the image's own (given back in Release).
    void HoldTexture(irr::video::ITexture* texture);

    std::array<uint32_t, 3> guards_;
    DownloadState downloadState_ = DownloadState::Idle;
    int32_t registeredId_ = -1;
    int32_t overlayNumber_ = 0;
    uint32_t backgroundColour_ = 0;
    uint32_t patternColour_ = 0;
    std::string overlayName_;
    int32_t imageId_ = -1;
    int64_t lastCacheTry_ = 0;
    std::unique_ptr<httpdl::HttpDownloader> downloader_;
    irr::video::ITexture* texture_ = nullptr;
    bool textureHeld_ = false;
    // The last download was not a readable image; no new one until the flag is set again.
    bool unreadable_ = false;
    rendering::ExtendedBillboardSceneNode* flagBillboard_ = nullptr;
    rendering::ExtendedBillboardSceneNode* backingBillboard_ = nullptr;
};

// How many downloads of the image id were started in this process.
int32_t DownloadStarts(int32_t imageId);
// The address of a downloaded image (id from 1000 on) on the deployment's web host.
std::string DownloadAddress(int32_t imageId);
// The driver's name of a downloaded image.
std::string DownloadedTextureName(int32_t imageId);

// Fills the space objects' and labels' team-flag hooks.
void InstallTeamFlagServices();

} // namespace flagimage
