#pragma once

#include "form/form_table.h"

namespace kl720::form {

// Form1 of the backup tool, "Sauvegarde et restitution des données du KL720".
const FormTable& backupFormTable();

// The operating guide's line n, 1 to 8.
std::string guideLineName(int line);
inline constexpr int kGuideLines = 8;

}  // namespace kl720::form
