/*
 * Builds the Control records that a form table lists. Each maker starts from control(), directly
 * or through another maker, and then sets just the fields its kind needs, so the others keep the
 * defaults of Control. The result is a plain value that is registered nowhere: a table may still
 * change it, as the sector rows do with align and anchor, before adding it to its list.
 */
#include "form/control_makers.h"

#include "form/common_control_names.h"
#include "line_setup/line_settings.h"

namespace kl720::form {

namespace {

// The iterator pair picks the vector's range constructor, which builds each string explicitly, so
// elements such as string_view, which do not convert by themselves, are accepted too.
template <typename Texts>
std::vector<std::string> listOf(const Texts& texts) {
    return {texts.begin(), texts.end()};
}

Control control(std::string name, Kind kind, std::string parent, Rect place) {
    Control made;
    made.name = std::move(name);
    made.kind = kind;
    made.parent = std::move(parent);
    made.place = place;
    return made;
}

}  // namespace

// Both lists are filled during static initialisation, whose order between source files is not
// fixed, so another file's static initialiser must not read them. flashFormTable() reads them at
// its first call.
const std::vector<std::string> kPortItemTexts = listOf(kPortItems);
const std::vector<std::string> kSpeedItemTexts = listOf(kSpeedItems);

Control label(std::string name, std::string parent, Edge edge, std::string text, Font font,
              Colour textColour) {
    // No width or height is given here; a label that needs a fixed size has its whole place set
    // afterwards.
    Control made = control(std::move(name), Kind::Label, std::move(parent), {edge.left, edge.top});
    made.text = std::move(text);
    made.font = font;
    made.textColour = textColour;
    return made;
}

Control statusTitle(std::string name, Edge edge, std::string text, Font font) {
    Control made = label(std::move(name), "", edge, std::move(text), font, kNavy);
    made.background = kGrey;
    return made;
}

Control status(std::string name, Edge edge, Font font) {
    // "Etat inactif" is what the label shows until a run posts its first status to it.
    Control made = label(std::move(name), "", edge, "Etat inactif", font, kTeal);
    made.background = kGrey;
    return made;
}

Control gauge(std::string name, Rect place) {
    Control made = control(std::move(name), Kind::Gauge, "", place);
    made.font = {Face::Arial, 13, true};
    return made;
}

Control checkBox(std::string name, std::string parent, Rect place, std::string text, Font font,
                 Colour textColour) {
    Control made = control(std::move(name), Kind::CheckBox, std::move(parent), place);
    made.text = std::move(text);
    made.font = font;
    made.textColour = textColour;
    return made;
}

Control selector(std::string name, std::string parent, Rect place, std::vector<std::string> items,
                 std::string text, Font font) {
    Control made = control(std::move(name), Kind::Selector, std::move(parent), place);
    made.items = std::move(items);
    made.text = std::move(text);
    made.font = font;
    return made;
}

Control lineSelector(std::string name, Rect place, std::vector<std::string> items, std::string text,
                     Font font) {
    Control made = selector(std::move(name), common_controls::Panel1, place, std::move(items),
                            std::move(text), font);
    // The kind is replaced last, since selector() has just set Kind::Selector; the other fields
    // suit both kinds.
    made.kind = Kind::LineSelector;
    return made;
}

Control button(std::string name, std::string parent, Rect place, std::string text, Font font) {
    Control made = control(std::move(name), Kind::Button, std::move(parent), place);
    made.text = std::move(text);
    made.font = font;
    return made;
}

Control pictureButton(std::string name, std::string parent, Rect place) {
    Control made = control(std::move(name), Kind::PictureButton, std::move(parent), place);
    made.art = Art::Emblem;
    return made;
}

Control banner(std::string name, std::string parent, Rect place) {
    Control made = control(std::move(name), Kind::Picture, std::move(parent), place);
    made.art = Art::Banner;
    return made;
}

Control groupBox(std::string name, std::string parent, Rect place, Font font) {
    Control made = control(std::move(name), Kind::GroupBox, std::move(parent), place);
    made.font = font;
    return made;
}

Control panel(std::string name, std::string parent, Rect place) {
    return control(std::move(name), Kind::Panel, std::move(parent), place);
}

Control shape(std::string name, std::string parent, Rect place, Colour outline,
              std::optional<Colour> fill) {
    Control made = control(std::move(name), Kind::Shape, std::move(parent), place);
    made.outline = outline;
    // With std::nullopt the background stays unset and the shape is an outline alone, as for the
    // frame of the legend.
    made.background = fill;
    return made;
}

Control hiddenEdit(std::string name, std::string parent, Rect place) {
    return control(std::move(name), Kind::HiddenEdit, std::move(parent), place);
}

}  // namespace kl720::form
