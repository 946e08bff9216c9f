#pragma once

#include <QWidget>
#include <optional>
#include <string>

#include "form/form_view.h"
#include "system/paths.h"

namespace kl720::form_qt {

// The file-open dialog, started in the folder of `currentPath`. A typed name need not exist.
// Nothing when the operator cancels.
std::optional<std::string> chooseFile(QWidget* parent, const form::FileChoice& choice,
                                      const std::string& currentPath);

}  // namespace kl720::form_qt
