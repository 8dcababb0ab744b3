// The texture cache's DDS conversion of a 1024 x 1024 texture with all its levels (format choice, box-filtered
// levels, compression, the file's bytes) against libsquish alone compressing the same levels, made beforehand.
// Goal: within 1.1 times libsquish's time. Opaque (DXT1) and soft-alpha (DXT5) textures.
#include "core/dds_writer.h"

#include <benchmark/benchmark.h>
#include <squish.h>

#include <vector>

namespace
{

RgbaImage Texture(bool softAlpha)
{
    RgbaImage image(1024, 1024);
    for (uint32_t y = 0; y < image.height; ++y)
        for (uint32_t x = 0; x < image.width; ++x)
        {
            uint8_t* p = image.At(x, y);
            p[0] = uint8_t(x * 7 + y);
            p[1] = uint8_t((x ^ y) * 3);
            p[2] = uint8_t(((x / 16 + y / 16) % 2) * 200 + 20);
            p[3] = softAlpha ? uint8_t(x / 4) : 255;
        }
    return image;
}

void DdsConversion(benchmark::State& state)
{
    const RgbaImage image = Texture(state.range(0) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(EncodeDds(image));
}

void LibsquishAlone(benchmark::State& state)
{
    const bool softAlpha = state.range(0) != 0;
    std::vector<RgbaImage> levels{Texture(softAlpha)};
    while (levels.back().width > 1 || levels.back().height > 1)
        levels.push_back(HalveImage(levels.back()));
    const int flags = (softAlpha ? squish::kDxt5 : squish::kDxt1) | squish::kColourClusterFit;
    std::vector<std::vector<uint8_t>> blocks;
    for (const RgbaImage& level : levels)
        blocks.emplace_back(squish::GetStorageRequirements(int(level.width), int(level.height), flags));
    for (auto _ : state)
    {
        for (size_t i = 0; i < levels.size(); ++i)
            squish::CompressImage(levels[i].pixels.data(), int(levels[i].width), int(levels[i].height),
                                  blocks[i].data(), flags);
        benchmark::DoNotOptimize(blocks.data());
    }
}

} // namespace

BENCHMARK(DdsConversion)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(LibsquishAlone)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
