// The process-wide map from (space-object id, four-character tag) to an untyped pointer, in which several
// subsystems keep their per-object attachments (effects, team flags, name labels). It owns none of its
// values: each tag's user makes and frees them. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace rendering
{

// A tag whose first character is the lowest byte ('a','t','e','f' is 0x66657461).
constexpr uint32_t AttachmentTag(char a, char b, char c, char d)
{
    return static_cast<uint32_t>(static_cast<unsigned char>(a)) |
           static_cast<uint32_t>(static_cast<unsigned char>(b)) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(c)) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(d)) << 24;
}

inline constexpr uint32_t kObjectEffectsTag = AttachmentTag('a', 't', 'e', 'f');
inline constexpr uint32_t kTeamFlagTag = AttachmentTag('f', 'l', 'g', 'i');
inline constexpr uint32_t kNameLabelTag = AttachmentTag('b', 't', 'x', 't');

struct SobAttachmentKey
{
    uint32_t objectId;
    uint32_t tag;
    bool operator==(const SobAttachmentKey& other) const = default;
};

// The bucket of a key: object id XOR tag (the map masks it by its bucket count).
struct SobAttachmentKeyHash
{
    std::size_t operator()(const SobAttachmentKey& key) const { return key.objectId ^ key.tag; }
};

using SobAttachmentRegistry = std::unordered_map<SobAttachmentKey, void*, SobAttachmentKeyHash>;

SobAttachmentRegistry& GetSobAttachmentRegistry();
// The value under the key, or null.
void* FindSobAttachment(uint32_t objectId, uint32_t tag);

} // namespace rendering
