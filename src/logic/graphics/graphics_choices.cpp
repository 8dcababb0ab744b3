/*
 * Picks automatic graphics settings from driver and memory, places the first window, and turns
 * stored settings into choice-list indices and texts and back. Nothing here keeps state between
 * calls: the functions work on the settings, config and platform objects handed in. The automatic
 * choice ranks the driver first, then lowers the result where memory is short. The anti-aliasing
 * and filtering functions come in pairs, one per direction, and the mode lists are built once and
 * then joined into text.
 */
#include "logic/graphics/graphics_choices.h"

#include "core/config.h"
#include "core/wide_text_rules.h"

#include <algorithm>

namespace
{

constexpr int64_t kBytesPerMegabyte = 1000000;
constexpr int32_t kDefaultDesktopWidth = 1024;
constexpr int32_t kDefaultDesktopHeight = 720;
// What the window placement leaves for the title bar beyond the caption itself, and round the window.
constexpr int32_t kTitleAllowance = 20;
constexpr int32_t kSideMargin = 30;
constexpr int32_t kBottomMargin = 20;
constexpr uint32_t kMinimumModeWidth = 800;
constexpr uint32_t kMinimumModeHeight = 600;

// Anti-aliasing codes by choice index: the sample count in the low five bits, the mode in bits 5 and 6.
constexpr int32_t kAntiAliasCodes[kAntiAliasChoiceCount] = {1, 2, 4, 8, 16, 36, 40, 68, 72};

std::wstring Number(int64_t value)
{
    return WidenBytes(std::to_string(value));
}

} // namespace

// Decimal megabytes make the figure larger than a binary count: 2 GiB, 2147483648 bytes, gives
// 2147 and so passes a limit of 2000.
int64_t TotalMemoryMegabytes(const platform::MemoryStatus& memory)
{
    const std::optional<platform::MemoryFigures> figures = memory.Query();
    return figures ? static_cast<int64_t>(figures->totalPhysical / kBytesPerMegabyte) : 0;
}

int64_t AvailableMemoryMegabytes(const platform::MemoryStatus& memory)
{
    const std::optional<platform::MemoryFigures> figures = memory.Query();
    return figures ? static_cast<int64_t>(figures->availablePhysical / kBytesPerMegabyte) : 0;
}

// Checks the stronger shader model first, since a driver may report both. The result is never 2.
int32_t DetectGraphicsTier(const std::optional<DriverCapabilities>& driver)
{
    if (driver && driver->pixelShader3)
        return 3;
    if (driver && driver->pixelShader2)
        return 1;
    return 0;
}

// Size, colour depth and full-screen state are left as the caller had them. With a null config
// only the working copy changes.
void ChooseAutomaticSettings(const std::optional<DriverCapabilities>& driver, Config* config,
                             GraphicsSettings& settings, int64_t totalMegabytes)
{
    // With compressed textures the memory test after the switch replaces the tier's low-quality
    // choice, in both directions: at 1400 MB tier 3 sets it to true and this turns it back to
    // false. Preloading and anti-aliasing keep the tier's values.
    const bool dxt = driver && driver->dxtTextures;
    settings.vsync = 0;
    settings.preloadTextures = false;
    settings.lowQualityTextures = false;
    settings.ambientLevel = 0.5;
    settings.bilinear = true;
    settings.trilinear = true;
    settings.anisotropic = false;
    const int64_t memory = totalMegabytes;
    const int32_t tier = DetectGraphicsTier(driver);
    settings.graphicsLevel = tier;
    // Only a weak Direct3D 9 adapter with its option bytes all off renders the GUI the plain way; this
    // platform's drivers have no such bytes.
    if (config != nullptr)
        config->SetOptimisedGuiRender(true);
    switch (tier)
    {
    case 3:
        settings.antiAlias = 8;
        settings.anisotropic = true;
        settings.preloadTextures = true;
        // At 2147 MB this lowers anti-aliasing to 2 and the level to kGraphicsHigh but keeps
        // preloading; at 1073 MB preloading goes too.
        if (memory <= 3000)
        {
            settings.lowQualityTextures = true;
            settings.antiAlias = 2;
            settings.graphicsLevel = kGraphicsHigh;
            if (memory <= 1500)
                settings.preloadTextures = false;
        }
        break;
    case 1:
        settings.antiAlias = 2;
        settings.preloadTextures = true;
        if (memory <= 2000)
        {
            settings.lowQualityTextures = true;
            if (memory <= 1000)
                settings.preloadTextures = false;
        }
        break;
    default:
        settings.antiAlias = 0;
        // An unknown total arrives as 0 and therefore counts as little memory.
        settings.lowQualityTextures = memory <= 1500;
        break;
    }
    // Compressed textures take little memory: only very small machines need the low-quality ones.
    if (dxt)
        settings.lowQualityTextures = memory <= 396;
    if (config != nullptr)
    {
        config->SetHardwareCursor(driver && driver->hardwareCursor);
        // Must come after the tier and texture decisions, so that the config receives the finished
        // values.
        config->SetGraphicsSettings(settings);
    }
}

void FitWindowToDesktop(Config& config, GraphicsSettings& settings, const platform::Desktop& desktop)
{
    settings.fullscreen = false;
    settings.useDesktopResolution = false;
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = kDefaultDesktopWidth;
    int32_t height = kDefaultDesktopHeight;
    int32_t title = kTitleAllowance;
    // The work area and the screen size are asked for separately, and either may be missing.
    // Without a work area the default desktop applies; without a screen size the resolution stays
    // unchanged.
    if (const std::optional<platform::ScreenRect> area = desktop.WorkArea())
    {
        left = area->left;
        top = area->top;
        width = area->right - area->left;
        height = area->bottom - area->top;
        title = desktop.CaptionHeight() + kTitleAllowance;
    }
    if (const std::optional<std::pair<int32_t, int32_t>> screen = desktop.PrimaryScreenSize())
    {
        settings.width = screen->first;
        settings.height = screen->second;
    }
    // With the defaults (1024 x 720, title 20) the rectangle runs from 30, 20 to 994, 700.
    config.SetWindowRect(left + kSideMargin, top + title, left + width - kSideMargin,
                         top + height - kBottomMargin);
    config.SetWindowMaximized(false);
    config.SetGraphicsSettings(settings);
}

std::optional<int32_t> AntiAliasCode(int32_t index)
{
    if (index < 0 || index >= kAntiAliasChoiceCount)
        return std::nullopt;
    return kAntiAliasCodes[index];
}

// Reverses AntiAliasCode: 68 is 64 + 4, so mode 2 with 4 samples, index 7. Other combinations fall
// back to the sample count alone, and an unlisted count, including 0, shows as the first entry.
int32_t AntiAliasChoiceIndex(int32_t code)
{
    const int32_t samples = code & 0x1f;
    const int32_t mode = (code >> 5) & 0x3;
    if (mode == 1 && samples == 4)
        return 5;
    if (mode == 1 && samples == 8)
        return 6;
    if (mode == 2 && samples == 4)
        return 7;
    if (mode == 2 && samples == 8)
        return 8;
    switch (samples)
    {
    case 2:
        return 1;
    case 4:
        return 2;
    case 8:
        return 3;
    case 16:
        return 4;
    default:
        return 0;
    }
}

// The strongest flag wins, because the flags are cumulative.
int32_t FilteringChoiceIndex(const GraphicsSettings& settings)
{
    if (settings.anisotropic)
        return 3;
    if (settings.trilinear)
        return 2;
    return settings.bilinear ? 1 : 0;
}

// Each choice includes the weaker ones: index 2 sets bilinear and trilinear and clears
// anisotropic. A rejected index leaves the settings untouched.
bool ApplyFilteringChoice(int32_t index, GraphicsSettings& settings)
{
    if (index < 0 || index >= kFilteringChoiceCount)
        return false;
    settings.bilinear = index >= 1;
    settings.trilinear = index >= 2;
    settings.anisotropic = index >= 3;
    return true;
}

ResolutionLists BuildResolutionLists(const GraphicsSettings& settings, int32_t windowWidth, int32_t windowHeight,
                                     const std::vector<DisplayMode>& modes)
{
    std::pair<int32_t, int32_t> target{settings.width, settings.height};
    // In windowed mode the window's own size is the one to select, unless it is empty.
    if (!settings.fullscreen && windowWidth > 0 && windowHeight > 0)
        target = {windowWidth, windowHeight};

    ResolutionLists lists;
    if (settings.bitDepth > 0)
        lists.depths.push_back(settings.bitDepth);
    bool matched = false;
    for (const DisplayMode& mode : modes)
    {
        // A mode that is too small is skipped whole, so its colour depth is not listed either.
        if (mode.width < kMinimumModeWidth || mode.height < kMinimumModeHeight)
            continue;
        const std::pair<int32_t, int32_t> size{static_cast<int32_t>(std::min<uint32_t>(mode.width, INT32_MAX)),
                                               static_cast<int32_t>(std::min<uint32_t>(mode.height, INT32_MAX))};
        // Modes that differ only in depth share one size entry.
        if (std::find(lists.sizes.begin(), lists.sizes.end(), size) == lists.sizes.end())
        {
            if (size == target)
            {
                // Taken before the push, so the current count is the index the new entry will get.
                lists.selected = static_cast<int32_t>(lists.sizes.size());
                matched = true;
            }
            lists.sizes.push_back(size);
        }
        const int32_t depth = static_cast<int32_t>(std::min<uint32_t>(mode.depth, INT32_MAX));
        if (std::find(lists.depths.begin(), lists.depths.end(), depth) == lists.depths.end())
            lists.depths.push_back(depth);
    }
    // Also covers an empty mode list and a target below the minimum size, so the size list always
    // has at least one entry.
    if (!matched)
    {
        lists.sizes.insert(lists.sizes.begin(), target);
        lists.selected = 0;
        lists.custom = true;
    }
    // The configured depth was added first and needs sorting in; sizes keep the order of the
    // modes.
    std::sort(lists.depths.begin(), lists.depths.end());
    return lists;
}

std::wstring ResolutionLists::SizeText() const
{
    std::wstring text;
    for (std::size_t i = 0; i < sizes.size(); ++i)
    {
        const std::wstring size = Number(sizes[i].first) + L"x" + Number(sizes[i].second);
        // A custom 1000 x 700 before 800 x 600 gives "Custom (1000x700)|800x600".
        text += (i > 0 ? L"|" : L"") + (custom && i == 0 ? L"Custom (" + size + L")" : size);
    }
    return text;
}

std::wstring ResolutionLists::DepthText() const
{
    std::wstring text;
    // Empty text marks the first entry, which works because a number never yields an empty string.
    for (const int32_t depth : depths)
        text += (text.empty() ? L"" : L"|") + Number(depth);
    return text;
}
