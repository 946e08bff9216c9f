/*
 * Sends each box call through handOver, which makes the GUI thread first paint what is pending and
 * then show the box through ForwardingBoxes.
 */
#include "form/gui_thread_boxes.h"

namespace kl720::form {

void GuiThreadBoxes::handOver(const std::function<void()>& box) {
    callAndWait_([&] {
        showNow_();
        box();
    });
}

void GuiThreadBoxes::beep() {
    handOver([&] { ForwardingBoxes::beep(); });
}

void GuiThreadBoxes::failure(std::string_view text, std::string_view caption) {
    handOver([&] { ForwardingBoxes::failure(text, caption); });
}

// The lambda writes `answer` by reference, which holds because handOver returns only once the box
// has been answered.
bool GuiThreadBoxes::question(std::string_view text, std::string_view caption, QuestionIcon icon) {
    bool answer = false;
    handOver([&] { answer = ForwardingBoxes::question(text, caption, icon); });
    return answer;
}

void GuiThreadBoxes::plainNotice(std::string_view text, std::string_view caption) {
    handOver([&] { ForwardingBoxes::plainNotice(text, caption); });
}

void GuiThreadBoxes::standardError(std::string_view text) {
    handOver([&] { ForwardingBoxes::standardError(text); });
}

}  // namespace kl720::form
