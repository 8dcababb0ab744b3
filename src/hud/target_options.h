// The content of the floating target-options panel: a title, the current target's name and one push
// button per option the server offers for it (plus "Copy AP Link" for stations). A button sends its
// option back and asks for the list again; while the list is awaited "Waiting for server" shows.
#pragma once

#include "gui/toolkit/qvgui_element.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class SpaceObject;

namespace qvgui
{

class QVGUIButton;
class QVGUIStaticText;

constexpr s32 kTargetOptionsType = 142;

// The chat command that sets the autopilot to an object of a galaxy: /ap "<galaxy>" :<id>.
std::string AutopilotLinkCommand(const std::string& galaxy, int32_t objectId);

class QVGUITargetOptions : public QVGUIElement
{
public:
    // A command sent back to the server and the label shown.
    using Option = std::pair<std::string, std::string>;

    // One option's label and push button; the children's id is the record's index.
    class TargetOptionButton
    {
    public:
        TargetOptionButton(QVGUITargetOptions& owner, bool copiesApLink);
        ~TargetOptionButton();
        TargetOptionButton(const TargetOptionButton&) = delete;
        TargetOptionButton& operator=(const TargetOptionButton&) = delete;

        void layOut(s32 index, const Option& option, const irr::core::recti& area);
        // Sends the option, or copies the autopilot command for the target.
        void clicked(const SpaceObject& target);
        QVGUIButton* button() const { return Button; }
        QVGUIStaticText* label() const { return Label; }

    private:
        QVGUITargetOptions& Owner;
        bool CopiesApLink;
        QVGUIStaticText* Label;
        QVGUIButton* Button;
        std::unique_ptr<Option> Held;
    };

    QVGUITargetOptions(IElementEnvironment* environment, IGUIElement* parent, const irr::core::recti& rectangle);
    ~QVGUITargetOptions() override;

    const c8* getTypeName() const override { return "TargetOptions"; }
    bool OnEvent(const irr::SEvent& event) override;

    // Lays the panel out again from the current target's options.
    void rebuildButtons();
    // The per-frame slot: a size change or a pending rebuild lays the panel out.
    void onNewFrame();
    // Whether the options of the current target have arrived (set by the panel's manager).
    void setReceived(bool received) { Received = received; }
    bool isReceived() const { return Received; }

    const std::vector<std::unique_ptr<TargetOptionButton>>& records() const { return Records; }
    QVGUIStaticText* nameText() const { return NameText; }
    QVGUIStaticText* statusText() const { return StatusText; }

private:
    QVGUIStaticText* makeText(irr::gui::EGUI_ALIGNMENT horizontal, irr::gui::EGUI_ALIGNMENT vertical);

    QVGUIStaticText* TitleText = nullptr;
    QVGUIStaticText* NameText = nullptr;
    QVGUIStaticText* StatusText = nullptr;
    std::vector<std::unique_ptr<TargetOptionButton>> Records;
    s32 LaidOutWidth = 0;
    s32 LaidOutHeight = 0;
    s32 PendingRebuilds = 1;
    bool Received = false;
};

QVGUI_SLOT_CONNECTOR(TargetOptionsNewFrame, QVGUITargetOptions, &QVGUITargetOptions::onNewFrame)

} // namespace qvgui
