#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kl720::form {

// The file-open dialog's rule for one program.
struct FileChoice {
    std::string filter;            // "(*.h86)": described as itself, listing the names *.h86
    std::string defaultExtension;  // "h86": added to a name typed without one
};

// The seam between the window logic and a toolkit's window: what the logic asks of it, every
// call made on the GUI thread; each toolkit implements it once. Controls are named as the form's
// table names them. A selection or tick made here is the program's, never the operator's: it
// runs no handler.
class FormView {
  public:
    virtual ~FormView() = default;

    // The window at the form's place on the screen, at its outer size.
    virtual void placeWindow() = 0;
    virtual void showText(std::string_view control, std::string_view text) = 0;
    virtual void showCheck(std::string_view control, bool checked, bool enabled) = 0;
    // The selector's items replaced; what it shows stays as it was.
    virtual void fillSelector(std::string_view control, const std::vector<std::string>& items) = 0;
    // Shows item `item`, or with -1 no item and `text` alone.
    virtual void showInSelector(std::string_view control, std::string_view text, int item) = 0;
    // What the selector shows: its item's text, or the text shown without an item.
    virtual std::string selectorText(std::string_view control) const = 0;
    // The file-open dialog, started in the folder of `currentPath`; a typed name need not
    // exist. Nothing when the operator cancels.
    virtual std::optional<std::string> chooseFile(const FileChoice& choice,
                                                  const std::string& currentPath) = 0;
    // Closes the window as its close box would.
    virtual void closeWindow() = 0;
};

}  // namespace kl720::form
