/*
 * Loads and saves the three remembered connection texts between a SettingsStore and a
 * SettingsForm. One table of key, form field and default kind drives both directions.
 */
#include "settings/Settings.h"

#include <array>

#include "settings/SettingsForm.h"
#include "settings/SettingsStore.h"

namespace dbcopy {

namespace {

struct RememberedValue {
    const char* key;
    FormText field;
    bool isPath;  // default: the database folder; otherwise the administrator's user name
};

// In the order in which both operations process them.
constexpr std::array<RememberedValue, 3> kRemembered{{
    {"SourceDatabase", FormText::txtDatabase, true},
    {"UserName", FormText::txtUsername, false},
    {"DestDatabase", FormText::txtDatabaseDest, true},
}};

std::string defaultFor(const RememberedValue& value) {
    return value.isPath ? defaultDatabaseFolder() : std::string("ADMIN");
}

}  // namespace

std::string defaultDatabaseFolder() {
#if defined(_WIN32)
    return "C:\\ProgramData\\VelDB\\Veltrona CRM 2010";
#elif defined(__APPLE__)
    return "/Library/Application Support/VelDB/Veltrona CRM 2010";
#else
    return "/var/lib/VelDB/Veltrona CRM 2010";
#endif
}

void LoadSettings(SettingsStore& store, SettingsForm& form) {
    for (const RememberedValue& value : kRemembered) {
        // The stored text goes into its box, or the default that is passed to readSetting.
        form.setSettingText(value.field, store.readSetting(kSettingsApp, kSettingsSection,
                                                           value.key, defaultFor(value)));
    }
}

void SaveSettings(SettingsStore& store, const SettingsForm& form) {
    for (const RememberedValue& value : kRemembered) {
        // Every field is written back, including fields left unchanged.
        store.writeSetting(kSettingsApp, kSettingsSection, value.key,
                           form.settingText(value.field));
    }
}

}  // namespace dbcopy
