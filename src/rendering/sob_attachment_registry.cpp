#include "rendering/sob_attachment_registry.h"

namespace rendering
{

SobAttachmentRegistry& GetSobAttachmentRegistry()
{
    // Eight buckets and a load factor of 1 to start with.
    static SobAttachmentRegistry registry(8);
    return registry;
}

void* FindSobAttachment(uint32_t objectId, uint32_t tag)
{
    const SobAttachmentRegistry& registry = GetSobAttachmentRegistry();
    const auto found = registry.find({objectId, tag});
    return found != registry.end() ? found->second : nullptr;
}

} // namespace rendering
