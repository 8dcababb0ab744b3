/*
 * Writes the settings document and turns a failed write into a log entry, a message box and a
 * false result for the calling window.
 */
#include "services/settings_file.h"

#include "core/config.h"
#include "services/message_box.h"

#include <glog/logging.h>
#include <tinyxml.h>

bool SaveSettingsFile(Config* config)
{
    if (config == nullptr || config->GetDocument() == nullptr)
        return true;
    if (config->WriteDocument())
        return true;
    LOG(ERROR) << "Could not write the settings file " << config->GetDocument()->Value();
    ShowMessageBox({.text = kConfigSaveErrorText, .caption = kConfigSaveErrorCaption});
    return false;
}
