// The per-frame update of a crowd of projectiles: plasma bolts (some homing) and torpedoes.
#include "core/process_values.h"
#include "model/objects/projectile.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
// Lets a projectile be built and destroyed by the benchmark alone, with the flags that Update
// finds set here.
template <class Kind> struct BenchKind : Kind
{
    BenchKind()
    {
        this->m_properlyRemoved = true;
        this->m_hasVisuals = 1;
        this->m_stateFlags = 0;
    }
    // Set again before the base destructors run, so they find it true whatever the updates left in
    // it.
    ~BenchKind() override { this->m_properlyRemoved = true; }
};

struct BenchTarget : SpaceObject
{
    BenchTarget() { m_properlyRemoved = true; }
};

void BM_ProjectileFrame(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    // Declared before the projectiles, so it is destroyed after them and their links never outlive
    // it.
    BenchTarget target;
    target.SetPosition(5000, 5000, 0.0);
    std::vector<std::unique_ptr<Projectile>> projectiles;
    projectiles.reserve(count);
    for (int i = 0; i < count; ++i)
    {
        std::unique_ptr<Projectile> projectile;
        // With 5000 projectiles, 500 are torpedoes and 1250 home; i divisible by 20 is both, so
        // 250 torpedoes home.
        if (i % 10 == 0)
        {
            auto torpedo = std::make_unique<BenchKind<TorpedoPod>>();
            torpedo->m_ignitionDelay = 200;
            torpedo->m_burnTime = 1000;
            torpedo->m_acceleration = 0.0002;
            projectile = std::move(torpedo);
        }
        else
        {
            projectile = std::make_unique<BenchKind<Plasma>>();
        }
        // Rows of 200, 10 apart: i = 4999 starts at (1990, 240), well short of the target at
        // (5000, 5000).
        projectile->SetPosition(i % 200 * 10, i / 200 * 10, 0.0);
        projectile->m_heading = 0.5 + (i % 64) * 0.01;
        if (i % 4 == 0)
        {
            projectile->m_homingRate = 0.001;
            projectile->LinkTarget(&target);
        }
        projectiles.push_back(std::move(projectile));
    }
    for (auto _ : state)
    {
        // The clock and each projectile's frame delta advance by the same 16. Positions carry over
        // from one iteration to the next; nothing is reset.
        GameClock += 16;
        for (std::unique_ptr<Projectile>& projectile : projectiles)
        {
            projectile->m_frameDelta = 16;
            projectile->Update();
        }
        benchmark::DoNotOptimize(projectiles.back()->m_x);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ProjectileFrame)->Arg(5000);
} // namespace
