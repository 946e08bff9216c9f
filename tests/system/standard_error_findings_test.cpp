// Settings inputs that the fuzz target found, each kept with the bytes it came to.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "doubles/temp_folder.h"
#include "system/settings_files.h"
#include "system/standard_error.h"

namespace kl720 {
namespace {

std::string conversionReportOf(const std::string& value) {
    try {
        toInteger(value);
    } catch (const StandardError& refusal) {
        return refusal.text();
    }
    return "(converted)";
}

// A hand-edited settings file holding a zero byte: the report must keep the whole offending text
// and the sentence after it, not stop at the zero byte.
TEST(SettingsFindings, AZeroByteInAValueKeepsTheWholeConversionReport) {
    const std::string fileBytes("CO\x04\0", 4);
    test::TempFolder folder;
    std::ofstream(folder.file("Port_com.txt"), std::ios::binary) << fileBytes;
    const std::string value = loadSetting(folder.file("Port_com.txt"), "1");
    ASSERT_EQ(value, fileBytes);
    EXPECT_EQ(conversionReportOf(value),
              "'" + fileBytes + "' n'est pas une valeur entière correcte.");
    EXPECT_EQ(conversionReportOf(std::string("12\0", 3)),
              std::string("'12\0' n'est pas une valeur entière correcte.", 45));
}

}  // namespace
}  // namespace kl720
