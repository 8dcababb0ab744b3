// Collects the lines the engine logs through its device while it is installed as the device's
// event receiver; the lines still reach the engine's own output.
#pragma once

#include <irrlicht.h>

#include <string>
#include <vector>

class EngineLog : public irr::IEventReceiver
{
public:
    explicit EngineLog(irr::IrrlichtDevice* device) : device_(device) { device_->setEventReceiver(this); }
    ~EngineLog() override { device_->setEventReceiver(nullptr); }
    EngineLog(const EngineLog&) = delete;
    EngineLog& operator=(const EngineLog&) = delete;

    bool OnEvent(const irr::SEvent& event) override
    {
        if (event.EventType == irr::EET_LOG_TEXT_EVENT)
            lines.push_back({event.LogEvent.Level, event.LogEvent.Text});
        return false;
    }

    // How many lines at the level contain the text.
    int Count(irr::ELOG_LEVEL level, const std::string& text) const
    {
        int count = 0;
        for (const auto& [lineLevel, line] : lines)
            count += lineLevel == level && line.find(text) != std::string::npos;
        return count;
    }

    std::vector<std::pair<irr::ELOG_LEVEL, std::string>> lines;

private:
    irr::IrrlichtDevice* device_;
};
