#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "display/colours.h"

namespace kl720::form {

// What a control is; each toolkit has its own control for each kind.
enum class Kind {
    Label,          // a text that sizes itself to its text unless it has a fixed size
    Gauge,          // a progress bar showing its percentage in the middle
    CheckBox,       //
    Selector,       // a pick-only list
    LineSelector,   // the port or speed selector of the top band: pick-only, a narrow arrow
    Button,         //
    PictureButton,  // a flat button with a picture and no action; it never takes the focus
    Picture,        //
    GroupBox,       // an etched frame without caption
    Panel,          // a raised frame without caption
    Shape,          // a rectangle with an outline and an optional fill
    HiddenEdit,     // a one-line text field the operator never sees
};

enum class Face { Arial, System };

struct Font {
    Face face = Face::System;
    int pixels = 13;  // the character height in pixels
    bool bold = true;
};

// Which edge a label keeps when it sizes itself to a new text.
enum class Anchor { Left, Right, FixedSize };

enum class Align { Left, Right, Centre };

enum class Art { None, Emblem, Banner };

struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// One control of a form, as the form gives it. Geometry is in the parent's client coordinates.
struct Control {
    std::string name;
    Kind kind = Kind::Label;
    std::string parent;  // empty: the window's client area
    // A label sized to its text gives only its anchored edge: the top left corner, or for
    // Anchor::Right the top right one (left = the right edge).
    Rect place;
    std::string text;  // UTF-8; a selector's text while no item is picked
    Font font;
    Colour textColour = kBlack;
    // A label's own background (none: its parent's); a shape's fill (none: hollow).
    std::optional<Colour> background;
    Colour outline = kBlack;  // a shape's outline
    Anchor anchor = Anchor::Left;
    Align align = Align::Left;
    bool wordWrap = false;
    std::vector<std::string> items;  // a selector's list
    bool defaultButton = false;      // pressed by Enter that the focused control leaves unused
    Art art = Art::None;             // a picture's or picture button's drawing
};

// A command of the window's one menu.
struct MenuCommand {
    std::string name;
    std::string text;
};

// One window's form: its controls bottom to top (a control after its parent, and above the
// controls before it), its menu, and the order in which Tab moves the focus.
struct FormTable {
    std::string caption;
    std::string bannerText;  // the purpose the band picture shows
    Font windowFont;
    std::string menuTitle;
    std::vector<MenuCommand> menu;
    std::vector<Control> controls;
    std::vector<std::string> focusOrder;
};

// The control named `name`, or nullptr.
const Control* find(const FormTable& table, std::string_view name);
// The control named `name`; throws std::out_of_range when the table has none.
const Control& at(const FormTable& table, std::string_view name);

// Where the form places its window on the screen, frame included.
inline constexpr int kFormLeft = 110;
inline constexpr int kFormTop = 92;

}  // namespace kl720::form
