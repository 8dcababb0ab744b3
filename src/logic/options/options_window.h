// The game options window's manager as the client makes it: its host reaches the settings, the dialog
// factory, the engine's fonts and the message boxes' icon through the window hooks.
#pragma once

#include "services/logic_manager.h"

#include <memory>

namespace qvgui
{
class BindingRegistry;
}
namespace irr::video
{
class ITexture;
}

// The OptionsManager of the registration table.
std::unique_ptr<ILogicHandler> CreateOptionsManager(qvgui::BindingRegistry& registry);

// The question-mark icon of message boxes, "UI/Images/Dialogs/question_mark.png", loaded once by the video
// driver; none without a driver or the file.
irr::video::ITexture* GetQuestionMarkIcon();
