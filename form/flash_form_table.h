#pragma once

#include "form/form_table.h"

namespace kl720::form {

// Form1 of the flash terminal, "Terminal de programmation KL720".
const FormTable& flashFormTable();

// The names of sector n's row: the role caption Label(n + 3), the selection box, the address
// caption and the state label.
std::string roleCaptionName(int sector);
std::string sectorBoxName(int sector);
std::string sectorAddressName(int sector);
std::string sectorStateName(int sector);

}  // namespace kl720::form
