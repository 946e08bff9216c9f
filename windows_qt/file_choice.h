#pragma once

#include <QString>
#include <QWidget>
#include <optional>
#include <string>

#include "system/paths.h"

namespace kl720::gui {

struct FileChoice {
    QString filter;            // "(*.h86)": described as itself, listing the names *.h86
    QString defaultExtension;  // added to a name typed without one
};

// The file-open dialog, started in the folder of `currentPath`. A typed name need not exist.
// Nothing when the operator cancels.
std::optional<std::string> chooseFile(QWidget* parent, const FileChoice& choice,
                                      const std::string& currentPath);

}  // namespace kl720::gui
