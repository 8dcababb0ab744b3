// The game options and key-binding windows' managers as the client application makes them: their hosts
// reach the settings, the dialog factory, the engine device's fonts and input, and the message boxes' icon.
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

// The OptionsManager and the KeysManager of the registration table.
std::unique_ptr<ILogicHandler> CreateOptionsManager(qvgui::BindingRegistry& registry);
std::unique_ptr<ILogicHandler> CreateKeysManager(qvgui::BindingRegistry& registry);

// The question-mark icon of message boxes, "UI/Images/Dialogs/question_mark.png", loaded once by the video
// driver; none without a driver or the file.
irr::video::ITexture* GetQuestionMarkIcon();
