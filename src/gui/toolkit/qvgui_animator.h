// An element animator: run by its element's post-render step while the element animates.
#pragma once

#include <IReferenceCounted.h>
#include <irrTypes.h>

namespace qvgui
{

class QVGUIElement;

class IQVGUIAnimator : public virtual irr::IReferenceCounted
{
public:
    virtual void animate(QVGUIElement* element, irr::u32 timeMs) = 0;
    // Only animators that run for a fixed time ever finish.
    virtual bool hasFinished() const { return false; }
    virtual void reset() = 0;
};

} // namespace qvgui
