#pragma once

#include "form/form_table.h"

namespace kl720::form {

// Form1 of the backup tool, "Sauvegarde et restitution des données du KL720".
const FormTable& backupFormTable();

}  // namespace kl720::form
