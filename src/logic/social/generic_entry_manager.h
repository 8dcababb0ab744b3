// The shared prompts: any window asks GenericEntryManager for a line of text (a small dialog of its own per
// prompt, GenericEntry) or an amount (the HUD's quantity entry) and names one of its own named slots, which
// receives the typed text once on OK, or the quantity entry itself once it closes.
#pragma once

#include "gui/bound_values/bound_values.h"
#include "gui/toolkit/window_kit.h"
#include "managers/generic_entry_manager.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class SocialHost;

// One open text prompt: the dialog instance "GenericEntryDialog*" of its id and the bindings of its
// elements, named after the id (GenericEntryInput101 for id 101). It stays alive after OK or Cancel until
// the manager's next prompt.
class GenericEntry final : public ILogicHandler
{
public:
    struct Request
    {
        std::wstring caption;
        std::wstring text;
        ILogicHandler* target = nullptr;
        std::string slotName;
        int32_t lines = 1;
        int32_t width = 270;
    };

    static const qvgui::WindowDeclaration& Window();

    GenericEntry(qvgui::BindingRegistry& registry, SocialHost& host, int32_t id, const Request& request);
    ~GenericEntry() override;
    GenericEntry(const GenericEntry&) = delete;
    GenericEntry& operator=(const GenericEntry&) = delete;

    // Named slots: OK (the submit button and Enter), Cancel, and the input's changed text.
    void OnEntryOk();
    void OnEntryCancel();
    void OnEntryChange(const irr::core::stringw& text);

    int32_t id() const { return id_; }
    bool finished() const { return finished_; }
    const std::string& holderName() const { return holderName_; }
    const std::wstring& dialogName() const { return dialogName_; }
    const std::wstring& currentText() const { return currentText_; }
    // Where the dialog was placed (absolute) and where its input lies inside it.
    const irr::core::recti& dialogRect() const { return dialogRect_; }
    const irr::core::recti& inputRect() const { return inputRect_; }

private:
    void Bind(ILogicHandler* target, const std::string& slotName);

    qvgui::BindingRegistry& registry_;
    SocialHost& host_;
    int32_t id_;
    std::string holderName_;
    qvgui::WindowDeclaration declaration_;
    qvgui::WindowKit kit_;
    bound::RectValue inputPlacement_;
    bound::RectValue dialogPlacement_;
    bound::TextValue result_;
    std::wstring currentText_;
    std::wstring dialogName_;
    irr::core::recti dialogRect_;
    irr::core::recti inputRect_;
    bool finished_ = false;
};

class GenericEntryManager final : public managers::GenericEntryManager
{
public:
    static const qvgui::WindowDeclaration& Window();

    GenericEntryManager(qvgui::BindingRegistry& registry, SocialHost& host);
    ~GenericEntryManager() override;
    GenericEntryManager(const GenericEntryManager&) = delete;
    GenericEntryManager& operator=(const GenericEntryManager&) = delete;

    void OpenEntry(const std::wstring& caption, const std::wstring& text, ILogicHandler* target,
                   const std::string& slotName, int32_t lines, int32_t width) override;
    void OpenQuantityEntry(const std::wstring& prompt, const std::wstring& initial, ILogicHandler* target,
                           const std::string& slotName, const std::wstring& confirm, int64_t minimum,
                           int64_t maximum) override;

    // Named slots the server's prompts name for their answers: the object XML editor's OK.
    void XmlSobEditOk(const irr::core::stringw& text);

    int32_t runningCount() const { return runningCount_; }
    const std::vector<std::unique_ptr<GenericEntry>>& entries() const { return entries_; }

private:
    qvgui::BindingRegistry& registry_;
    SocialHost& host_;
    qvgui::WindowKit kit_;
    int32_t runningCount_ = 0;
    std::vector<std::unique_ptr<GenericEntry>> entries_;
};

// The initial amount of a quantity prompt: leading blanks, an optional sign and decimal digits, as a 32-bit
// number (0 without digits; out of range: the nearest 32-bit limit).
int64_t ParseInitialAmount(const std::wstring& text);
