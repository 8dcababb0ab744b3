/*
 * Returns a held visage or skin through its service or hook; unique_ptr calls these deleters only
 * for a non-null pointer.
 */
#include "messages/visages/visage_shares.h"

#include "messages/message_hooks.h"
#include "model/objects/sob_services.h"

void VisageShareRelease::operator()(Visage* visage) const
{
    if (const auto release = GetSobServices().releaseVisage)
        release(visage);
}

void VisageSkinRelease::operator()(VisageSkin* skin) const
{
    if (const auto release = GetServerMessageHooks().releaseVisageSkin)
        release(skin);
}
