#pragma once

#include <string_view>

namespace kl720::form {

// What a toolkit's window tells its logic: the form's events, by the control's name as the form
// table gives it. Only the operator's own clicks and picks come here, never the program's.
class FormLogic {
  public:
    virtual ~FormLogic() = default;

    // FormCreate: once the window's controls exist, before it is shown.
    virtual void FormCreate() = 0;
    // A button, or a command of the menu.
    virtual void clicked(std::string_view control) = 0;
    // The operator's pick of item `item` in a selector.
    virtual void picked(std::string_view control, int item) = 0;
    // The operator's click on a check box, which is now `checked`.
    virtual void ticked(std::string_view control, bool checked) = 0;
    // FormClose: the window is going.
    virtual void FormClose() = 0;
};

}  // namespace kl720::form
