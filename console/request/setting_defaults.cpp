/*
 * Fills the three option defaults from the settings files, passing each through fromFile with a
 * function that turns its number into option text. An absent file leaves the built-in value with
 * no source. A file that cannot be used also leaves the built-in value, but with its name and a
 * problem recorded, so one bad file does not stop the others from being read.
 */
#include "console/request/setting_defaults.h"

#include <functional>
#include <optional>

#include "console/request/flash_selection.h"
#include "system/settings_files.h"
#include "system/standard_error.h"
#include "system/working_files.h"

namespace kl720 {

namespace {

// The file's number turned into the option's text by `asOption`, which returns nothing for a
// number it does not take.
SettingDefault fromFile(const std::string& path, const std::string& name,
                        const std::string& builtIn,
                        const std::function<std::optional<std::string>(int)>& asOption) {
    SettingDefault setting{builtIn, "", ""};
    try {
        const std::optional<std::string> content = readExistingSetting(path);
        if (!content) {
            return setting;
        }
        setting.source = name;
        const std::optional<std::string> value = asOption(toInteger(*content));
        if (value) {
            setting.value = *value;
        } else {
            setting.problem = "'" + *content + "' n'est pas une valeur acceptée.";
        }
    } catch (const StandardError& failure) {
        // The failure may come from the read itself, before the source was noted above, so it is
        // set here as well.
        setting.source = name;
        setting.problem = failure.text();
    }
    return setting;
}

}  // namespace

SettingDefaults readSettingDefaults(const std::string& folder) {
    const WorkingFiles files = WorkingFiles::forProgram(Program::FlashTerminal, folder);
    SettingDefaults defaults;
    defaults.port = fromFile(files.portFile, "Port_com.txt", "COM1", [](int n) {
        return std::optional(std::string("COM").append(std::to_string(n)));
    });
    defaults.speed = fromFile(files.speedFile, "Vits_com.txt", "38400",
                              [](int n) { return std::optional(std::to_string(n)); });
    defaults.type = fromFile(
        files.typeFile, "type_logiciel.txt", std::string(downloadTypeName(kClientDownload)),
        [](int n) -> std::optional<std::string> {
            // The range is tested before the cast, since 256 would otherwise wrap to 0 and be
            // taken for the first type.
            if (n < 0 || n > 0xFF || !isDownloadType(static_cast<std::uint8_t>(n))) {
                return std::nullopt;
            }
            return std::string(downloadTypeName(static_cast<std::uint8_t>(n)));
        });
    return defaults;
}

}  // namespace kl720
