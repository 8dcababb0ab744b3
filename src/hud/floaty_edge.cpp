#include "hud/floaty_edge.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include <emmintrin.h>
#include <immintrin.h>

namespace qvgui
{

float FloatyEdge::keyToward(float referenceX, float referenceY, float objectX, float objectY) const
{
    const auto V = static_cast<float>(verticalRun());
    const auto U = static_cast<float>(horizontalRun());
    const int32_t innerLeft = (left + right) / 2 - horizontalRun() / 2;
    const int32_t innerTop = (top + bottom) / 2 - verticalRun() / 2;
    const float a = referenceX - static_cast<float>(innerLeft);
    const float b = referenceY - static_cast<float>(innerTop);
    const float dx = objectX - referenceX;
    const float dy = objectY - referenceY;
    const float qy = dy < 0 ? -dy / b : dy / (V - b);
    const float qx = dx < 0 ? -dx / a : dx / (U - a);
    float key = 0;
    if (qy < qx)
        key = dx < 0 ? V - b - dy / qx : V + U + b + dy / qx;
    else
        key = dy < 0 ? V + a + dx / qy : 2 * V + U + (U - a) - dx / qy;
    // The same point for both (nothing to point along) gives no direction.
    return std::isfinite(key) ? key : 0.0f;
}

void FloatyEdge::pointOf(float key, float& x, float& y) const
{
    const int32_t V = verticalRun();
    const int32_t U = horizontalRun();
    const int32_t xl = left + kFloatySize / 2;
    const int32_t xr = right - kFloatySize / 2;
    const int32_t yt = screenHeight - kFloatySize / 2 - top;
    const int32_t yb = screenHeight + kFloatySize / 2 - bottom;
    const auto truncated = [](float value) { return static_cast<int32_t>(value); };
    if (key < static_cast<float>(V))
        x = static_cast<float>(xl),
        y = static_cast<float>(yb + truncated(key * static_cast<float>(yt - yb) / static_cast<float>(V)));
    else if (key < static_cast<float>(V + U))
        x = static_cast<float>(xl + truncated((key - static_cast<float>(V)) * static_cast<float>(xr - xl) /
                                              static_cast<float>(U))),
        y = static_cast<float>(yt);
    else if (key < static_cast<float>(2 * V + U))
        x = static_cast<float>(xr),
        y = static_cast<float>(yt - truncated((key - static_cast<float>(V + U)) *
                                              static_cast<float>(yt - yb) / static_cast<float>(V)));
    else
        x = static_cast<float>(xr - truncated(static_cast<float>(xr - xl) *
                                              (key - static_cast<float>(2 * V + U)) / static_cast<float>(U))),
        y = static_cast<float>(yb);
}

void FloatyEdge::exactPointOf(float key, float& x, float& y) const
{
    const auto V = static_cast<float>(verticalRun());
    const auto U = static_cast<float>(horizontalRun());
    const float xl = static_cast<float>(left) + kFloatySize / 2.0f;
    const float xr = static_cast<float>(right) - kFloatySize / 2.0f;
    const float yt = static_cast<float>(screenHeight - top) - kFloatySize / 2.0f;
    const float yb = static_cast<float>(screenHeight - bottom) + kFloatySize / 2.0f;
    if (key < V)
        x = xl, y = yb + key * (yt - yb) / V;
    else if (key < V + U)
        x = xl + (key - V) * (xr - xl) / U, y = yt;
    else if (key < 2 * V + U)
        x = xr, y = yt - (key - V - U) * (yt - yb) / V;
    else
        x = xr - (xr - xl) * (key - 2 * V - U) / U, y = yb;
}

bool WrapEdgeKey(float& key, float length)
{
    if (key > 2e9f || key < -2e9f || !(length > 0))
        return false;
    // One step of the remainder instead of a loop of additions: a far key on a short edge stays cheap.
    // A key less than one length out (spread groups reach just past the ends) takes one exact step, which
    // is what the remainder gives there.
    if (key < 0 && key > -length)
        key += length;
    else if (key > length && key < 2 * length)
        key -= length;
    else if (key < 0 || key > length)
    {
        key = std::fmod(key, length);
        if (key < 0)
            key += length;
    }
    return true;
}

namespace
{

// A group member as one number that orders by key, then by entry: the key's bits made to sort as
// unsigned integers above the entry's index.
uint64_t MemberOrder(float key, size_t index)
{
    key += 0.0f; // -0 orders as 0
    uint32_t bits = 0;
    std::memcpy(&bits, &key, sizeof bits);
    bits = (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
    return (static_cast<uint64_t>(bits) << 32) | static_cast<uint32_t>(index);
}

// What a group does with four keys, lane by lane, each lane against its own centre and reach: a lane whose
// bits are all ones joins, as it is, moved up by the length or down by it (by the first test that holds).
// The same arithmetic as one key at a time.
struct Joining
{
    __m128 near;
    __m128 behind;
    __m128 joining;

    Joining(__m128 keys, __m128 centre, __m128 reach, __m128 length)
    {
        const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
        const __m128 d = _mm_sub_ps(centre, keys);
        near = _mm_cmpgt_ps(reach, _mm_and_ps(d, magnitude));
        behind = _mm_cmpgt_ps(reach, _mm_and_ps(_mm_sub_ps(d, length), magnitude));
        const __m128 ahead = _mm_cmpgt_ps(reach, _mm_and_ps(_mm_add_ps(d, length), magnitude));
        joining = _mm_or_ps(near, _mm_or_ps(behind, ahead));
    }
    unsigned joins() const { return static_cast<unsigned>(_mm_movemask_ps(joining)); }
    // The keys as they join, in the lanes that do.
    __m128 joined(__m128 keys, __m128 length) const
    {
        const __m128 shifted = _mm_or_ps(_mm_and_ps(behind, _mm_add_ps(keys, length)),
                                         _mm_andnot_ps(behind, _mm_sub_ps(keys, length)));
        return _mm_or_ps(_mm_and_ps(near, keys), _mm_andnot_ps(near, shifted));
    }
};

// By four bits, one a lane: the number of bits set below each lane, as floats and as counts, and in all.
struct LaneTables
{
    __m128 before[16];
    uint8_t below[16][4];
    uint8_t count[16];

    LaneTables()
    {
        for (unsigned bits = 0; bits < 16; ++bits)
        {
            alignas(16) float lanes[4];
            for (unsigned lane = 0; lane < 4; ++lane)
            {
                below[bits][lane] = static_cast<uint8_t>(__builtin_popcount(bits & ((1u << lane) - 1)));
                lanes[lane] = static_cast<float>(below[bits][lane]);
            }
            count[bits] = static_cast<uint8_t>(__builtin_popcount(bits));
            before[bits] = _mm_load_ps(lanes);
        }
    }
};

// Half the reach of a group of this many members, and the same for four groups at once.
float ReachOf(float members, float width)
{
    return ((members - 1) * 0.5f + 1) * width;
}
__m128 ReachOf(__m128 members, __m128 width)
{
    const __m128 one = _mm_set1_ps(1.0f);
    return _mm_mul_ps(_mm_add_ps(_mm_mul_ps(_mm_sub_ps(members, one), _mm_set1_ps(0.5f)), one), width);
}

// The group's members in entry order, the group's own entry first: the keys as they joined, and the same
// as numbers that order by key, then entry (MemberOrder).
struct Members
{
    std::vector<float> keys;
    std::vector<uint64_t> orders;
};

// The group in the order of its keys, ties by entry: the keys spread over twice as many buckets as members
// (a spread group's keys are a width apart, so most buckets hold at most one), then an insertion pass.
void OrderGroup(Members& group, size_t count, std::vector<uint64_t>& ordered)
{
    static thread_local std::vector<int32_t> buckets;
    static thread_local std::vector<uint32_t> starts;
    // Grown only: a size that changes from group to group costs a call and a mispredicted branch a group.
    if (buckets.size() < count + 3)
    {
        buckets.resize(count + 3);
        starts.resize(2 * count + 20);
    }
    if (ordered.size() < count)
        ordered.resize(count);
    float* keys = group.keys.data();
    uint32_t* bucketStarts = starts.data();
    // The lowest and the highest key four at a time, the lanes past the last member repeating the first;
    // meanwhile the counts of eight buckets are cleared for each four members, which covers the 2 x count
    // buckets that the starts are summed from.
    for (size_t i = count; i < count + 3; ++i)
        keys[i] = keys[0];
    __m128 lows = _mm_set1_ps(keys[0]);
    __m128 highs = lows;
    const __m128i zeros = _mm_setzero_si128();
    for (size_t i = 0; i < count; i += 4)
    {
        const __m128 four = _mm_loadu_ps(keys + i);
        lows = _mm_min_ps(lows, four);
        highs = _mm_max_ps(highs, four);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bucketStarts + 2 * i), zeros);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bucketStarts + 2 * i + 4), zeros);
    }
    lows = _mm_min_ps(lows, _mm_shuffle_ps(lows, lows, _MM_SHUFFLE(1, 0, 3, 2)));
    lows = _mm_min_ps(lows, _mm_shuffle_ps(lows, lows, _MM_SHUFFLE(2, 3, 0, 1)));
    highs = _mm_max_ps(highs, _mm_shuffle_ps(highs, highs, _MM_SHUFFLE(1, 0, 3, 2)));
    highs = _mm_max_ps(highs, _mm_shuffle_ps(highs, highs, _MM_SHUFFLE(2, 3, 0, 1)));
    const float low = _mm_cvtss_f32(lows);
    const float high = _mm_cvtss_f32(highs);
    const size_t bucketCount = 2 * count;
    const float last = static_cast<float>(bucketCount - 1);
    const float scale = high > low ? last / (high - low) : 0.0f;
    // Four buckets at a time; the last bucket takes every position at or past it, and a position that is
    // no number.
    const __m128 scales = _mm_set1_ps(scale);
    const __m128 lasts = _mm_set1_ps(last);
    for (size_t i = 0; i < count; i += 4)
    {
        const __m128 position = _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(keys + i), lows), scales);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(&buckets[i]),
                         _mm_cvttps_epi32(_mm_min_ps(position, lasts)));
    }
    // The buckets' starts: each bucket's count summed over the buckets before it, four at a time.
    for (size_t i = 0; i < count; ++i)
        ++starts[static_cast<size_t>(buckets[i]) + 1];
    __m128i carried = _mm_setzero_si128();
    for (size_t b = 0; b <= bucketCount; b += 4)
    {
        __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&starts[b]));
        four = _mm_add_epi32(four, _mm_slli_si128(four, 4));
        four = _mm_add_epi32(four, _mm_slli_si128(four, 8));
        four = _mm_add_epi32(four, carried);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(&starts[b]), four);
        carried = _mm_shuffle_epi32(four, _MM_SHUFFLE(3, 3, 3, 3));
    }
    for (size_t i = 0; i < count; ++i)
        ordered[starts[static_cast<size_t>(buckets[i])]++] = group.orders[i];
    // An insertion pass. Members out of order share a bucket, and most buckets hold one or two: each member
    // changes places with the one before it when that is greater, without a branch, and only a member that
    // must go further back takes the loop. The last two members so far are kept at hand.
    uint64_t top = ordered[0];
    uint64_t second = 0; // no member lies before the first: nothing is less than 0
    for (size_t i = 1; i < count; ++i)
    {
        const uint64_t member = ordered[i];
        const uint64_t low = member < top ? member : top;
        const uint64_t high = member < top ? top : member;
        ordered[i - 1] = low;
        ordered[i] = high;
        if (second > low)
        {
            size_t at = i - 1;
            for (; at > 0 && ordered[at - 1] > low; --at)
                ordered[at] = ordered[at - 1];
            ordered[at] = low;
            second = ordered[i - 1];
        }
        else
            second = low;
        top = high;
    }
}

// MemberOrder of four keys and their entries: the first two lanes' numbers, then the last two.
void MemberOrders(__m128 keys, __m128i entries, __m128i& low, __m128i& high)
{
    // -0 orders as 0; the bits of a negative key flipped, of any other key the sign bit set.
    const __m128i bits = _mm_castps_si128(_mm_add_ps(keys, _mm_setzero_ps()));
    const __m128i flip =
        _mm_or_si128(_mm_srai_epi32(bits, 31), _mm_set1_epi32(static_cast<int32_t>(0x80000000u)));
    const __m128i ordering = _mm_xor_si128(bits, flip);
    low = _mm_unpacklo_epi32(entries, ordering);
    high = _mm_unpackhi_epi32(entries, ordering);
}

// A group of more than one member: its members, in the order of their keys, take keys a width apart
// centred on the group's centre.
void PlaceGroup(Members& group, size_t size, float centre, float width, std::vector<float>& key,
                std::vector<uint64_t>& ordered)
{
    if (size < 2)
        return;
    OrderGroup(group, size, ordered);
    float s = centre - static_cast<float>(size - 1) * 0.5f * width;
    for (size_t i = 0; i < size; ++i)
    {
        key[ordered[i] & 0xFFFFFFFFu] = s;
        s += width;
    }
}

void SpreadAnew(std::vector<float>& keys, float length, float width)
{
    const size_t count = keys.size();
    // Kept between frames: the layout runs every frame and allocates nothing once these have grown.
    static thread_local std::vector<float> key;
    static thread_local Members group;
    static thread_local std::vector<uint64_t> ordered;
    // Four keys are read from any entry on; the padding never joins (no comparison with NaN holds).
    key.assign(keys.begin(), keys.end());
    key.resize(count + 4, std::nanf(""));
    // Room for every entry and the three lanes written past the last member.
    group.keys.resize(count + 4);
    group.orders.resize(count + 4);
    const __m128 edge = _mm_set1_ps(length);
    const __m128 widths = _mm_set1_ps(width);
    const __m128 minusZero = _mm_set1_ps(-0.0f);
    const __m128i laneNumbers = _mm_setr_epi32(0, 1, 2, 3);
    static const LaneTables tables;
    for (size_t o = 0; o < count; ++o)
    {
        const float own = key[o];
        group.keys[0] = own;
        group.orders[0] = MemberOrder(own, o);
        size_t size = 1;
        float sum = own;
        // The group's own key is no candidate: as NaN it never joins.
        key[o] = std::nanf("");
        // The group's centre and half-reach, exactly.
        __m128 centre = _mm_set1_ps(sum);
        __m128 reach = _mm_set1_ps(width);
        // Four keys at a time: guessed against the group as it stands before them, then each checked
        // against the group as the guesses before it leave it. The guesses up to the first wrong one hold,
        // that key takes what the check found, and the next four start after it. Only the guess and the
        // sum are on the chain from one four to the next: the check is the rare way out of it.
        for (size_t first = 0; first < count;)
        {
            const __m128 four = _mm_loadu_ps(&key[first]);
            const Joining guess(four, centre, reach, edge);
            const unsigned guessed = guess.joins();
            // Nothing joins: the group stays as it is over the four, so the guess is the answer.
            if (guessed == 0)
            {
                first += 4;
                continue;
            }
            // What each lane adds to the sum: -0 adds nothing to any sum, +0 included.
            const __m128 guessJoined = guess.joined(four, edge);
            const __m128 adds =
                _mm_or_ps(_mm_and_ps(guess.joining, guessJoined), _mm_andnot_ps(guess.joining, minusZero));
            const float sum1 = sum + _mm_cvtss_f32(adds);
            const float sum2 = sum1 + _mm_cvtss_f32(_mm_shuffle_ps(adds, adds, _MM_SHUFFLE(1, 1, 1, 1)));
            const float sum3 = sum2 + _mm_cvtss_f32(_mm_shuffle_ps(adds, adds, _MM_SHUFFLE(2, 2, 2, 2)));
            const float sumAfter = sum3 + _mm_cvtss_f32(_mm_shuffle_ps(adds, adds, _MM_SHUFFLE(3, 3, 3, 3)));
            const __m128 sumBefore = _mm_setr_ps(sum, sum1, sum2, sum3);
            const __m128 membersBefore =
                _mm_add_ps(_mm_set1_ps(static_cast<float>(size)), tables.before[guessed]);
            const Joining check(four, _mm_div_ps(sumBefore, membersBefore), ReachOf(membersBefore, widths),
                                edge);
            const unsigned checked = check.joins();
            // A key that joins by the same test joins as the same key.
            const auto otherTest = static_cast<unsigned>(_mm_movemask_ps(
                _mm_or_ps(_mm_xor_ps(guess.near, check.near), _mm_xor_ps(guess.behind, check.behind))));
            const unsigned wrong = (guessed ^ checked) | (guessed & otherTest);
            if (wrong == 0)
            {
                // Each lane written where it goes if it joined, in lane order, so that a lane that did not
                // join is written over by the next one that did (or lies past the group's end).
                __m128i low;
                __m128i high;
                MemberOrders(adds, _mm_add_epi32(_mm_set1_epi32(static_cast<int32_t>(first)), laneNumbers),
                             low, high);
                const uint8_t* below = tables.below[guessed];
                uint64_t* orders = &group.orders[size];
                _mm_storel_epi64(reinterpret_cast<__m128i*>(orders + below[0]), low);
                _mm_storeh_pd(reinterpret_cast<double*>(orders + below[1]), _mm_castsi128_pd(low));
                _mm_storel_epi64(reinterpret_cast<__m128i*>(orders + below[2]), high);
                _mm_storeh_pd(reinterpret_cast<double*>(orders + below[3]), _mm_castsi128_pd(high));
                float* keysAt = &group.keys[size];
                _mm_store_ss(keysAt + below[0], adds);
                _mm_store_ss(keysAt + below[1], _mm_shuffle_ps(adds, adds, _MM_SHUFFLE(1, 1, 1, 1)));
                _mm_store_ss(keysAt + below[2], _mm_shuffle_ps(adds, adds, _MM_SHUFFLE(2, 2, 2, 2)));
                _mm_store_ss(keysAt + below[3], _mm_shuffle_ps(adds, adds, _MM_SHUFFLE(3, 3, 3, 3)));
                size += tables.count[guessed];
                sum = sumAfter;
                centre = _mm_set1_ps(sum / static_cast<float>(size));
                reach = _mm_set1_ps(ReachOf(static_cast<float>(size), width));
                first += 4;
                continue;
            }
            const auto held = static_cast<unsigned>(__builtin_ctz(wrong));
            const unsigned kept = guessed & ((1u << held) - 1);
            alignas(16) float added[4];
            _mm_store_ps(added, adds);
            for (unsigned lane = 0; lane < 4; ++lane)
            {
                group.keys[size] = added[lane];
                group.orders[size] = MemberOrder(added[lane], first + lane);
                size += kept >> lane & 1u;
            }
            alignas(16) float sums[4];
            _mm_store_ps(sums, sumBefore);
            sum = sums[held];
            if ((checked >> held & 1u) != 0)
            {
                alignas(16) float found[4];
                _mm_store_ps(found, check.joined(four, edge));
                group.keys[size] = found[held];
                group.orders[size++] = MemberOrder(found[held], first + held);
                sum += found[held];
            }
            centre = _mm_set1_ps(sum / static_cast<float>(size));
            reach = _mm_set1_ps(ReachOf(static_cast<float>(size), width));
            first += held + 1;
        }
        key[o] = own;
        PlaceGroup(group, size, _mm_cvtss_f32(centre), width, key, ordered);
    }
    std::copy(key.begin(), key.begin() + static_cast<std::ptrdiff_t>(count), keys.begin());
}

// By eight bits, one a lane: the lanes whose bit is set, packed to the front, and the number of bits set
// below each lane.
struct WideTables
{
    alignas(8) uint8_t packed[256][8];
    alignas(8) uint8_t below[256][8];

    WideTables()
    {
        for (unsigned bits = 0; bits < 256; ++bits)
        {
            unsigned at = 0;
            for (unsigned lane = 0; lane < 8; ++lane)
            {
                below[bits][lane] = static_cast<uint8_t>(at);
                if ((bits >> lane & 1u) != 0)
                    packed[bits][at++] = static_cast<uint8_t>(lane);
            }
            for (; at < 8; ++at)
                packed[bits][at] = 0;
        }
    }
};

// The same scan eight keys at a time, for processors with AVX2. Only this region is built for them; it
// takes plain pointers, so that no shared library code is built for them with it.
#pragma GCC push_options
#pragma GCC target("avx2")

struct Joining8
{
    __m256 near;
    __m256 behind;
    __m256 joining;

    Joining8(__m256 keys, __m256 centre, __m256 reach, __m256 length)
    {
        // Lanes where the reach exceeds the distance's magnitude.
        const auto within = [reach](__m256 distance)
        {
            const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF));
            return _mm256_cmp_ps(reach, _mm256_and_ps(distance, magnitude), _CMP_GT_OQ);
        };
        const __m256 d = _mm256_sub_ps(centre, keys);
        near = within(d);
        behind = within(_mm256_sub_ps(d, length));
        joining = _mm256_or_ps(near, _mm256_or_ps(behind, within(_mm256_add_ps(d, length))));
    }
    unsigned joins() const { return static_cast<unsigned>(_mm256_movemask_ps(joining)); }
    __m256 joined(__m256 keys, __m256 length) const
    {
        const __m256 shifted =
            _mm256_blendv_ps(_mm256_sub_ps(keys, length), _mm256_add_ps(keys, length), behind);
        return _mm256_blendv_ps(shifted, keys, near);
    }
};

__m256i Bytes(const uint8_t* eight)
{
    return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(eight)));
}

// One group's scan: its members' keys as they join and their entries, the group's own first; answers the
// member count and sets the group's centre. The same guesses and checks as SpreadAnew's, over eight keys.
size_t ScanWide(const float* key, size_t count, float own, size_t o, float length, float width,
                const WideTables& tables, float* groupKeys, uint32_t* entries, float& centreAfter)
{
    const __m256 edge = _mm256_set1_ps(length);
    const __m256 widths = _mm256_set1_ps(width);
    const __m256 minusZero = _mm256_set1_ps(-0.0f);
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 half = _mm256_set1_ps(0.5f);
    const __m256i laneNumbers = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    groupKeys[0] = own;
    entries[0] = static_cast<uint32_t>(o);
    size_t size = 1;
    float sum = own;
    float centre = sum;
    __m256 centres = _mm256_set1_ps(sum);
    __m256 reach = _mm256_set1_ps(width);
    for (size_t first = 0; first < count;)
    {
        const __m256 eight = _mm256_loadu_ps(key + first);
        const Joining8 guess(eight, centres, reach, edge);
        const unsigned guessed = guess.joins();
        if (guessed == 0)
        {
            first += 8;
            continue;
        }
        const __m256 adds = _mm256_blendv_ps(minusZero, guess.joined(eight, edge), guess.joining);
        const __m128 low = _mm256_castps256_ps128(adds);
        const __m128 high = _mm256_extractf128_ps(adds, 1);
        const float s1 = sum + _mm_cvtss_f32(low);
        const float s2 = s1 + _mm_cvtss_f32(_mm_shuffle_ps(low, low, _MM_SHUFFLE(1, 1, 1, 1)));
        const float s3 = s2 + _mm_cvtss_f32(_mm_shuffle_ps(low, low, _MM_SHUFFLE(2, 2, 2, 2)));
        const float s4 = s3 + _mm_cvtss_f32(_mm_shuffle_ps(low, low, _MM_SHUFFLE(3, 3, 3, 3)));
        const float s5 = s4 + _mm_cvtss_f32(high);
        const float s6 = s5 + _mm_cvtss_f32(_mm_shuffle_ps(high, high, _MM_SHUFFLE(1, 1, 1, 1)));
        const float s7 = s6 + _mm_cvtss_f32(_mm_shuffle_ps(high, high, _MM_SHUFFLE(2, 2, 2, 2)));
        const float sumAfter = s7 + _mm_cvtss_f32(_mm_shuffle_ps(high, high, _MM_SHUFFLE(3, 3, 3, 3)));
        const __m256 sumBefore = _mm256_setr_ps(sum, s1, s2, s3, s4, s5, s6, s7);
        const __m256 membersBefore = _mm256_add_ps(_mm256_set1_ps(static_cast<float>(size)),
                                                   _mm256_cvtepi32_ps(Bytes(tables.below[guessed])));
        const __m256 reachBefore =
            _mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(membersBefore, one), half), one), widths);
        const Joining8 check(eight, _mm256_div_ps(sumBefore, membersBefore), reachBefore, edge);
        const unsigned checked = check.joins();
        const auto otherTest = static_cast<unsigned>(_mm256_movemask_ps(
            _mm256_or_ps(_mm256_xor_ps(guess.near, check.near), _mm256_xor_ps(guess.behind, check.behind))));
        const unsigned wrong = (guessed ^ checked) | (guessed & otherTest);
        const __m256i lanes = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(first)), laneNumbers);
        if (wrong == 0)
        {
            const __m256i pack = Bytes(tables.packed[guessed]);
            _mm256_storeu_ps(groupKeys + size, _mm256_permutevar8x32_ps(adds, pack));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(entries + size),
                                _mm256_permutevar8x32_epi32(lanes, pack));
            size += static_cast<size_t>(__builtin_popcount(guessed));
            sum = sumAfter;
            centre = sum / static_cast<float>(size);
            centres = _mm256_set1_ps(centre);
            reach = _mm256_set1_ps(ReachOf(static_cast<float>(size), width));
            first += 8;
            continue;
        }
        const auto held = static_cast<unsigned>(__builtin_ctz(wrong));
        const unsigned kept = guessed & ((1u << held) - 1);
        const __m256i pack = Bytes(tables.packed[kept]);
        _mm256_storeu_ps(groupKeys + size, _mm256_permutevar8x32_ps(adds, pack));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(entries + size),
                            _mm256_permutevar8x32_epi32(lanes, pack));
        size += static_cast<size_t>(__builtin_popcount(kept));
        alignas(32) float sums[8];
        _mm256_store_ps(sums, sumBefore);
        sum = sums[held];
        if ((checked >> held & 1u) != 0)
        {
            alignas(32) float found[8];
            _mm256_store_ps(found, check.joined(eight, edge));
            groupKeys[size] = found[held];
            entries[size++] = static_cast<uint32_t>(first + held);
            sum += found[held];
        }
        centre = sum / static_cast<float>(size);
        centres = _mm256_set1_ps(centre);
        reach = _mm256_set1_ps(ReachOf(static_cast<float>(size), width));
        first += held + 1;
    }
    centreAfter = centre;
    return size;
}

// MemberOrder of a group's members, eight at a time: as many numbers are written as the members take
// rounded up to eight.
void MemberOrdersWide(const float* keys, const uint32_t* entries, size_t size, uint64_t* orders)
{
    for (size_t i = 0; i < size; i += 8)
    {
        // -0 orders as 0; the bits of a negative key flipped, of any other key the sign bit set.
        const __m256i bits =
            _mm256_castps_si256(_mm256_add_ps(_mm256_loadu_ps(keys + i), _mm256_setzero_ps()));
        const __m256i ordering =
            _mm256_xor_si256(bits, _mm256_or_si256(_mm256_srai_epi32(bits, 31),
                                                   _mm256_set1_epi32(static_cast<int32_t>(0x80000000u))));
        const __m256i entry = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(entries + i));
        // Within each half: members 0, 1 (4, 5) and 2, 3 (6, 7).
        const __m256i low = _mm256_unpacklo_epi32(entry, ordering);
        const __m256i high = _mm256_unpackhi_epi32(entry, ordering);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(orders + i),
                            _mm256_permute2x128_si256(low, high, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(orders + i + 4),
                            _mm256_permute2x128_si256(low, high, 0x31));
    }
}

#pragma GCC pop_options

// SpreadAnew with the scan eight keys at a time.
void SpreadAnewWide(std::vector<float>& keys, float length, float width)
{
    const size_t count = keys.size();
    static thread_local std::vector<float> key;
    static thread_local Members group;
    static thread_local std::vector<uint32_t> entries;
    static thread_local std::vector<uint64_t> ordered;
    static const WideTables tables;
    // Eight keys are read from any entry on, and a group's eight packed lanes written past its last member.
    key.assign(keys.begin(), keys.end());
    key.resize(count + 8, std::nanf(""));
    group.keys.resize(count + 8);
    group.orders.resize(count + 8);
    entries.resize(count + 8);
    for (size_t o = 0; o < count; ++o)
    {
        const float own = key[o];
        key[o] = std::nanf("");
        float centre = 0;
        const size_t size = ScanWide(key.data(), count, own, o, length, width, tables, group.keys.data(),
                                     entries.data(), centre);
        key[o] = own;
        if (size > 1)
            MemberOrdersWide(group.keys.data(), entries.data(), size, group.orders.data());
        PlaceGroup(group, size, centre, width, key, ordered);
    }
    std::copy(key.begin(), key.begin() + static_cast<std::ptrdiff_t>(count), keys.begin());
}

bool WideScanSupported()
{
    static const bool supported = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return supported;
}

// Whether this thread spreads with the eight-key scan: where the processor has it, unless a test says not.
thread_local bool gWideScan = WideScanSupported();

// The last call's keys, edge and width, and what they spread to.
struct LastSpreading
{
    std::vector<float> keys;
    float length = 0;
    float width = 0;
    std::vector<float> spread;

    // Bit for bit, so that a NaN or a signed zero is never taken for another key.
    bool matches(const std::vector<float>& given, float givenLength, float givenWidth) const
    {
        return std::bit_cast<uint32_t>(length) == std::bit_cast<uint32_t>(givenLength) &&
               std::bit_cast<uint32_t>(width) == std::bit_cast<uint32_t>(givenWidth) &&
               keys.size() == given.size() &&
               (given.empty() || std::memcmp(keys.data(), given.data(), given.size() * sizeof(float)) == 0);
    }
};

thread_local LastSpreading last;

} // namespace

bool UseFloatyWideScanForTests(bool wide)
{
    gWideScan = wide && WideScanSupported();
    last = LastSpreading{};
    return gWideScan;
}

void SpreadFloatyKeys(std::vector<float>& keys, float length, float width)
{
    // Floaties stand still while the player does: a frame with the previous frame's keys spreads them as
    // that frame did.
    if (last.matches(keys, length, width))
    {
        keys = last.spread;
        return;
    }
    last.keys = keys;
    last.length = length;
    last.width = width;
    if (gWideScan)
        SpreadAnewWide(keys, length, width);
    else
        SpreadAnew(keys, length, width);
    last.spread = keys;
}

} // namespace qvgui
