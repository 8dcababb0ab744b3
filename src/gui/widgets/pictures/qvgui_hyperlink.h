// A static text that carries a web address: drawn in the medium bold font with the highlighted arrow
// cursor, in the skin's highlight colour while the mouse is over it, and opening its address in the
// player's browser when pressed. It keeps the static text's type and layout attributes, so the address
// is not part of a layout.
#pragma once

#include "gui/widgets/qvgui_static_text.h"

#include <string>

namespace qvgui
{

constexpr s32 kHyperlinkFactoryType = 147;

class QVGUIHyperlink : public QVGUIStaticText
{
public:
    // The identifier is not used: a hyperlink is always -1.
    QVGUIHyperlink(QVGUIEnvironment* environment, IGUIElement* parent, s32 id,
                   const irr::core::recti& rectangle, const stringw& text, const char* url);

    // Null for an empty address.
    const char* getUrl() const { return Url.empty() ? nullptr : Url.c_str(); }
    // Null stores an empty address.
    void setUrl(const char* url) { Url = url ? url : ""; }

    bool OnEvent(const irr::SEvent& event) override;

private:
    std::string Url;
};

} // namespace qvgui
