#pragma once

#include "form/form_table.h"

namespace kl720::form {

// Form1 of the flash terminal, "Terminal de programmation KL720".
const FormTable& flashFormTable();

}  // namespace kl720::form
