#pragma once

#include <string>
#include <vector>

#include "port_survey/port_survey.h"

namespace kl720 {

// A serial port as sysfs tells of it.
struct SystemPort {
    std::string device;       // the device node: places.dev + "/" + the tty's name
    std::string description;  // product, maker and USB identity where it is USB; the driver
};

// The ttys of /sys/class/tty that have hardware behind them: those with a device and a driver,
// but not a legacy 8250 ttyS whose UART type is 0 (the driver reserves ttyS0 to ttyS31 whether
// or not a UART is there; type 0 says none is). Sorted by device name.
std::vector<SystemPort> sysfsPorts(const SurveyPlaces& places);

}  // namespace kl720
