// A headless harness for window managers: the real binding registry, a recording holder bound to every
// value a manager registers (so the test reads what the manager emitted: name, payload and order), a driver
// that emits into the manager's named slots as a layout's widgets would, and scripted message boxes. The
// game clock is the process-wide GameClock (tests set it); client messages go to a PacketCapture.
#pragma once

#include "core/sigslot.h"
#include "gui/bound_values/bound_values.h"
#include "gui/toolkit/binding_registry.h"
#include "services/message_box.h"

#include <deque>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

// One emitted value: its name and its payload as text ("true"/"false" for flags, "" for events).
struct EmittedValue
{
    std::string name;
    std::wstring payload;

    bool operator==(const EmittedValue&) const = default;
};

// Binds itself to every value registered under one owner and keeps what they emit, in order.
class RecordingHolder
{
public:
    // Binds to the named values of the owner; a name without a registered signal is reported by Unbound.
    RecordingHolder(qvgui::BindingRegistry& registry, const std::string& owner,
                    const std::vector<std::string>& names)
    {
        for (const std::string& name : names)
        {
            auto recorder = std::make_unique<Recorder>(name, log_);
            sigslot::_signal_base* signal = registry.FindSignal({owner, name});
            if (signal == nullptr)
                unbound_.push_back(name);
            else if (typeid(*signal) == typeid(bound::TextValue))
                static_cast<bound::TextValue*>(signal)->connect(recorder.get(), &Recorder::OnText);
            else if (typeid(*signal) == typeid(bound::FlagValue))
                static_cast<bound::FlagValue*>(signal)->connect(recorder.get(), &Recorder::OnFlag);
            else if (typeid(*signal) == typeid(bound::NoneValue))
                static_cast<bound::NoneValue*>(signal)->connect(recorder.get(), &Recorder::OnEvent);
            else
                unbound_.push_back(name);
            recorders_.push_back(std::move(recorder));
        }
    }

    const std::vector<EmittedValue>& Log() const { return log_; }
    void Clear() { log_.clear(); }
    const std::vector<std::string>& Unbound() const { return unbound_; }

    // The payloads emitted under one name, in order.
    std::vector<std::wstring> Values(const std::string& name) const
    {
        std::vector<std::wstring> values;
        for (const EmittedValue& value : log_)
            if (value.name == name)
                values.push_back(value.payload);
        return values;
    }
    // The last payload emitted under the name; "<none>" when it was not emitted.
    std::wstring Last(const std::string& name) const
    {
        const std::vector<std::wstring> values = Values(name);
        return values.empty() ? L"<none>" : values.back();
    }

private:
    struct Recorder : qvgui::SlotHolder
    {
        Recorder(std::string name, std::vector<EmittedValue>& log) : name(std::move(name)), log(log) {}
        void OnText(const irr::core::stringw& text)
        {
            log.push_back({name, std::wstring(text.c_str(), text.size())});
        }
        void OnFlag(bool flag) { log.push_back({name, flag ? L"true" : L"false"}); }
        void OnEvent() { log.push_back({name, L""}); }

        std::string name;
        std::vector<EmittedValue>& log;
    };

    std::vector<EmittedValue> log_;
    std::vector<std::unique_ptr<Recorder>> recorders_;
    std::vector<std::string> unbound_;
};

// Emits into a holder's named slot as a widget's signal would; false when the slot refused the signal (an
// unknown slot, or one of another payload kind).
class SlotDriver
{
public:
    SlotDriver(qvgui::BindingRegistry& registry, qvgui::SlotHolder& holder)
        : registry_(registry), holder_(holder)
    {
    }

    bool Fire(const std::string& slot)
    {
        sigslot::signal0 signal;
        if (!registry_.ConnectToHolder(&signal, &holder_, slot))
            return false;
        signal.emit();
        return true;
    }
    bool Text(const std::string& slot, const std::wstring& text)
    {
        bound::TextValue signal;
        if (!registry_.ConnectToHolder(&signal, &holder_, slot))
            return false;
        signal.emit(irr::core::stringw(text.c_str()));
        return true;
    }
    bool Flag(const std::string& slot, bool value)
    {
        bound::FlagValue signal;
        if (!registry_.ConnectToHolder(&signal, &holder_, slot))
            return false;
        signal.emit(value);
        return true;
    }

private:
    qvgui::BindingRegistry& registry_;
    qvgui::SlotHolder& holder_;
};

// Message boxes answer from a script (OK when it runs out) and are recorded, while it exists.
class ScriptedMessageBoxes final : public MessageBoxPresenter
{
public:
    ScriptedMessageBoxes() : previous_(SetMessageBoxPresenter(this)) {}
    ~ScriptedMessageBoxes() override { SetMessageBoxPresenter(previous_); }
    ScriptedMessageBoxes(const ScriptedMessageBoxes&) = delete;
    ScriptedMessageBoxes& operator=(const ScriptedMessageBoxes&) = delete;

    int32_t Show(const MessageBoxRequest& request) override
    {
        shown.push_back({request.caption, request.text});
        if (answers.empty())
            return kMessageBoxAnsweredOk;
        const int32_t answer = answers.front();
        answers.pop_front();
        return answer;
    }
    int32_t ShowTextInput(const TextInputBoxRequest& request, std::wstring& entered) override
    {
        (void)entered;
        shown.push_back({request.caption, request.message});
        return kMessageBoxAnsweredCancel;
    }

    // (caption, text) of every box shown.
    std::vector<std::pair<std::wstring, std::wstring>> shown;
    std::deque<int32_t> answers;

private:
    MessageBoxPresenter* previous_;
};
