// The engine's matrix product, box transformation and heapsort: each is computed four lanes at a
// time or without swaps, and must give exactly what the plain element-by-element rule gives.

#include <irrlicht.h>

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

using namespace irr;

namespace
{

// Random elements, some of them zero of either sign, so that the order of the additions and the
// choice between equal products show in the bits.
struct RandomMatrices
{
    std::mt19937 random{11};
    std::uniform_real_distribution<f32> value{-500.f, 500.f};

    f32 element()
    {
        switch (random() % 8)
        {
        case 0: return 0.f;
        case 1: return -0.f;
        default: return value(random);
        }
    }

    core::matrix4 matrix()
    {
        core::matrix4 m;
        for (u32 i = 0; i < 16; ++i)
            m[i] = element();
        return m;
    }
};

// Element (column j, row k) of the product is the sum of four products, added in row order.
core::matrix4 productByTheRule(const core::matrix4& a, const core::matrix4& b)
{
    core::matrix4 product;
    for (u32 j = 0; j < 4; ++j)
        for (u32 k = 0; k < 4; ++k)
            product[4 * j + k] =
                a[k] * b[4 * j] + a[4 + k] * b[4 * j + 1] + a[8 + k] * b[4 * j + 2] + a[12 + k] * b[4 * j + 3];
    return product;
}

bool sameBits(const core::matrix4& a, const core::matrix4& b)
{
    return std::memcmp(a.pointer(), b.pointer(), 16 * sizeof(f32)) == 0;
}

TEST(MatrixProductTest, EveryWayOfMultiplyingGivesTheRulesBits)
{
    RandomMatrices random;
    for (int trial = 0; trial < 20000; ++trial)
    {
        const core::matrix4 a = random.matrix();
        const core::matrix4 b = random.matrix();
        const core::matrix4 expected = productByTheRule(a, b);

        ASSERT_TRUE(sameBits(a * b, expected)) << "trial " << trial;

        core::matrix4 inPlace = a;
        inPlace *= b;
        ASSERT_TRUE(sameBits(inPlace, expected)) << "trial " << trial;

        core::matrix4 product;
        product.setbyproduct_nocheck(a, b);
        ASSERT_TRUE(sameBits(product, expected)) << "trial " << trial;
    }
}

TEST(MatrixProductTest, TheResultMayBeEitherFactor)
{
    RandomMatrices random;
    const core::matrix4 a = random.matrix();
    const core::matrix4 b = random.matrix();
    const core::matrix4 expected = productByTheRule(a, b);

    core::matrix4 left = a;
    left.setbyproduct_nocheck(left, b);
    EXPECT_TRUE(sameBits(left, expected));

    core::matrix4 right = b;
    right.setbyproduct_nocheck(a, right);
    EXPECT_TRUE(sameBits(right, expected));
}

// Row i of the box gathers m(j, i) times either edge, the smaller product into the minimum.
core::aabbox3df transformedByTheRule(const core::matrix4& m, const core::aabbox3df& box)
{
    const f32 low[3] = {box.MinEdge.X, box.MinEdge.Y, box.MinEdge.Z};
    const f32 high[3] = {box.MaxEdge.X, box.MaxEdge.Y, box.MaxEdge.Z};
    f32 newLow[3] = {m[12], m[13], m[14]};
    f32 newHigh[3] = {m[12], m[13], m[14]};
    for (u32 i = 0; i < 3; ++i)
        for (u32 j = 0; j < 3; ++j)
        {
            const f32 a = m(j, i) * low[j];
            const f32 b = m(j, i) * high[j];
            newLow[i] += a < b ? a : b;
            newHigh[i] += a < b ? b : a;
        }
    return core::aabbox3df(newLow[0], newLow[1], newLow[2], newHigh[0], newHigh[1], newHigh[2]);
}

TEST(BoxTransformationTest, GivesTheRulesBits)
{
    RandomMatrices random;
    for (int trial = 0; trial < 20000; ++trial)
    {
        const core::matrix4 m = random.matrix();
        const core::aabbox3df box(random.element(), random.element(), random.element(), random.element(),
                                  random.element(), random.element());
        core::aabbox3df transformed = box;
        m.transformBoxEx(transformed);
        const core::aabbox3df expected = transformedByTheRule(m, box);
        ASSERT_EQ(std::memcmp(&transformed, &expected, sizeof expected), 0) << "trial " << trial;
    }
}

// An entry sorted by its key alone; its tag tells equal keys apart.
struct Entry
{
    int Key;
    int Tag;
    bool operator<(const Entry& other) const { return Key < other.Key; }
};

// Heapsort as the engine first had it: the sinking element swapped down level by level.
void sinkBySwapping(Entry* heap, s32 element, s32 max)
{
    while ((element << 1) < max)
    {
        s32 j = element << 1;
        if (j + 1 < max && heap[j] < heap[j + 1])
            j = j + 1;
        if (!(heap[element] < heap[j]))
            return;
        std::swap(heap[j], heap[element]);
        element = j;
    }
}

void heapsortBySwapping(Entry* entries, s32 size)
{
    // as the engine's array sort: a list of fewer than two entries is left as it is
    if (size < 2)
        return;
    Entry* heap = entries - 1;
    for (s32 i = (size - 1) / 2; i >= 0; --i)
        sinkBySwapping(heap, i + 1, size + 1);
    for (s32 i = size - 1; i > 0; --i)
    {
        std::swap(entries[0], entries[i]);
        sinkBySwapping(heap, 1, i + 1);
    }
}

TEST(HeapsortTest, SortsIntoTheOrderOfSwappingLevelByLevel)
{
    // Equal keys must come out in the same order as before: the scene's lists draw nodes of one
    // texture in the order the sort leaves them.
    std::mt19937 random(5);
    for (int size : {0, 1, 2, 3, 4, 5, 7, 8, 9, 16, 31, 100, 1000, 5000})
        for (int keyRange : {1, 3, 1000000})
        {
            std::vector<Entry> entries(size);
            for (int i = 0; i < size; ++i)
                entries[i] = {int(random() % keyRange), i};
            std::vector<Entry> expected = entries;
            heapsortBySwapping(expected.data(), size);

            core::array<Entry> sorted;
            for (const Entry& entry : entries)
                sorted.push_back(entry);
            sorted.sort();

            ASSERT_EQ(sorted.size(), u32(size));
            for (int i = 0; i < size; ++i)
            {
                ASSERT_EQ(sorted[i].Tag, expected[i].Tag) << "size " << size << ", keys below " << keyRange;
                if (i > 0)
                {
                    ASSERT_FALSE(sorted[i] < sorted[i - 1]);
                }
            }
        }
}

} // namespace
