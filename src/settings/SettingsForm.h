#pragma once

#include <string>

#include "form/FormText.h"

namespace dbcopy {

// The remembered text boxes as the settings operations see them (texts in UTF-8): they ask only
// for txtDatabase, txtUsername and txtDatabaseDest.
class SettingsForm {
public:
    virtual ~SettingsForm() = default;

    virtual std::string settingText(FormText field) const = 0;
    virtual void setSettingText(FormText field, const std::string& text) = 0;
};

}  // namespace dbcopy
