#pragma once

#include <optional>
#include <string>
#include <vector>

#include "form/form_table.h"

// Short ways to write the rows of a form table.
namespace kl720::form {

struct Edge {
    int left;
    int top;
};

extern const std::vector<std::string> kPortItemTexts;
extern const std::vector<std::string> kSpeedItemTexts;

Control label(std::string name, std::string parent, Edge edge, std::string text, Font font,
              Colour textColour);
// A status title on the grey band ("Bootstrap:") and the state beside it ("Etat inactif").
Control statusTitle(std::string name, Edge edge, std::string text, Font font);
Control status(std::string name, Edge edge, Font font);
Control gauge(std::string name, Rect place);
Control checkBox(std::string name, std::string parent, Rect place, std::string text, Font font,
                 Colour textColour);
Control selector(std::string name, std::string parent, Rect place, std::vector<std::string> items,
                 std::string text, Font font);
// The port or speed selector, in Panel1; `text` shows while no item is picked.
Control lineSelector(std::string name, Rect place, std::vector<std::string> items, std::string text,
                     Font font);
Control button(std::string name, std::string parent, Rect place, std::string text, Font font);
Control pictureButton(std::string name, std::string parent, Rect place);
Control banner(std::string name, std::string parent, Rect place);
Control groupBox(std::string name, std::string parent, Rect place, Font font);
Control panel(std::string name, std::string parent, Rect place);
Control shape(std::string name, std::string parent, Rect place, Colour outline,
              std::optional<Colour> fill);
Control hiddenEdit(std::string name, std::string parent, Rect place);

}  // namespace kl720::form
