/*
 * Keeps each choice in its own one-value settings file; a read through loadSetting() can therefore
 * create that file with its default.
 */
#include "system/remembered_choices.h"

#include "system/settings_files.h"
#include "system/standard_error.h"

namespace kl720 {

std::uint8_t readDownloadType(const WorkingFiles& files) {
    // The mask wraps instead of refusing: a stored 257 becomes 1.
    return static_cast<std::uint8_t>(toInteger(loadSetting(files.typeFile, "0")) & 0xFF);
}

void saveDownloadType(const WorkingFiles& files, std::uint8_t type) {
    saveSetting(files.typeFile, std::to_string(type));
}

std::string readLastFile(const WorkingFiles& files) {
    return loadSetting(files.lastFileFile, files.defaultLastFile);
}

}  // namespace kl720
