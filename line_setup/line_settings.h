#pragma once

#include <array>
#include <string>
#include <string_view>

#include "display/message_boxes.h"
#include "link/serial_port.h"
#include "system/working_files.h"

namespace kl720 {

inline constexpr std::array<std::string_view, 4> kPortItems = {"COM1", "COM2", "COM3", "COM4"};
inline constexpr std::array<std::string_view, 5> kSpeedItems = {"9600", "19200", "38400", "57600",
                                                                "115200"};

// The window's Port and Vitesse selectors, as the settings steps use them. A selection made
// through this interface is the program's, not the operator's pick: it runs no change handler.
class LineSelectors {
  public:
    virtual ~LineSelectors() = default;
    // Shows `text`; `item` is the index of the selected item, or -1 for none.
    virtual void showPort(std::string_view text, int item) = 0;
    virtual void showSpeed(std::string_view text, int item) = 0;
    virtual std::string portText() const = 0;
    virtual std::string speedText() const = 0;
};

// Values the window keeps after start-up.
struct LineChoices {
    int portNumber = 0;
    int speed = 0;
};

// Start-up: the port and speed settings shown in the selectors, then the remembered port opened
// with COM1 as the fallback. A port that cannot be held is shown as "CreateFile failed!". Throws
// StandardError; the steps before the failing one stay done.
void readPortSetting(const WorkingFiles& files, LineSelectors& selectors, LineChoices& choices);
void readSpeedSetting(const WorkingFiles& files, LineSelectors& selectors, LineChoices& choices);
void openRememberedPort(SerialPort& port, const LineChoices& choices, MessageBoxes& boxes);

// No parity, 8 data bits, two stop bits and the speed.
void configureLine(SerialPort& port, int speed);

// Before a run from a button: the port and speed that the selectors show now.
void reopenPortFromSelectors(SerialPort& port, const LineSelectors& selectors, MessageBoxes& boxes);
// Before a run on the port held (the menu's commands, the restore): the same, only when the
// system reports the held port gone, so that an adapter plugged in again is found.
void reopenPortIfGone(SerialPort& port, const LineSelectors& selectors, MessageBoxes& boxes);

// The operator's picks.
void pickPort(const std::string& item, const WorkingFiles& files, SerialPort& port,
              const LineChoices& choices, MessageBoxes& boxes);
void pickSpeed(const std::string& item, const WorkingFiles& files, SerialPort& port,
               LineChoices& choices);

}  // namespace kl720
