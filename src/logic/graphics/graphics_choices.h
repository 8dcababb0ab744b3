// The graphics settings window's rules that need no window: the tier of the driver, the automatic settings,
// the first-start window placement, the anti-aliasing and filtering choices and the video-mode lists.
#pragma once

#include "core/graphics_settings.h"
#include "logic/graphics/device_options_host.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class Config;

// The choice lists, their entries joined by "|" (a "|" at the end would make an empty last entry).
inline constexpr const wchar_t* kAntiAliasChoices = L"None|2x|4x|8x|16x|CSAA 8x|CSAA 8xQ|CSAA 16x|CSAA 16xQ";
inline constexpr const wchar_t* kFilteringChoices = L"None|Bilinear|Trilinear|Anisotropic";
inline constexpr const wchar_t* kFrameSkipChoices = L"0|1|2|3";
inline constexpr int32_t kAntiAliasChoiceCount = 9;
inline constexpr int32_t kFilteringChoiceCount = 4;
inline constexpr int32_t kFrameSkipChoiceCount = 4;

// Megabytes as the window counts them: bytes divided by 1,000,000; 0 when the system does not tell.
int64_t TotalMemoryMegabytes(const platform::MemoryStatus& memory);
int64_t AvailableMemoryMegabytes(const platform::MemoryStatus& memory);

// 3 with pixel shader 3.0, else 1 with 2.0, else 0 (also without a driver).
int32_t DetectGraphicsTier(const std::optional<DriverCapabilities>& driver);

// The automatic settings for the driver and the total memory, into the working copy; with a config also
// its GUI rendering and hardware-cursor switches and the copy itself (the caller saves the file).
void ChooseAutomaticSettings(const std::optional<DriverCapabilities>& driver, Config* config,
                             GraphicsSettings& settings, int64_t totalMegabytes);

// The first start's window: inside the work area, not full screen, at the primary screen's resolution.
void FitWindowToDesktop(Config& config, GraphicsSettings& settings, const platform::Desktop& desktop);

// The anti-aliasing code of a choice index (none outside the list), and the choice that shows a code.
std::optional<int32_t> AntiAliasCode(int32_t index);
int32_t AntiAliasChoiceIndex(int32_t code);
// The filtering choice that shows the flags, and the flags of a choice (false outside the list).
int32_t FilteringChoiceIndex(const GraphicsSettings& settings);
bool ApplyFilteringChoice(int32_t index, GraphicsSettings& settings);

struct ResolutionLists
{
    // Width and height of each entry; the first is the custom entry when `custom`.
    std::vector<std::pair<int32_t, int32_t>> sizes;
    int32_t selected = 0;
    bool custom = false;
    std::vector<int32_t> depths;

    // The entries joined by "|".
    std::wstring SizeText() const;
    std::wstring DepthText() const;
};

// The size list (modes of at least 800 x 600, the target size selected or put first as the custom entry)
// and the colour depths, for the working copy and the configured window rectangle.
ResolutionLists BuildResolutionLists(const GraphicsSettings& settings, int32_t windowWidth, int32_t windowHeight,
                                     const std::vector<DisplayMode>& modes);
