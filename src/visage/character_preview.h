// An item preview that shows a character's look: the login screen's layout puts one, of element type 132
// ("itempreview"), under each character button (ids 1001 to 1005 of the element 9513); the HUD's item
// preview widget implements this.
#pragma once

#include <cstdint>

class VisageSkin;

class ICharacterPreview
{
public:
    virtual void clearPreview() = 0;
    virtual void setPreview(int32_t visageId, VisageSkin* skin) = 0;

protected:
    ~ICharacterPreview() = default;
};
