/*
 * Looks controls up by name with a linear scan, so the first of two controls with the same name
 * wins; at() turns find()'s nullptr into an exception.
 */
#include "form/form_table.h"

#include <stdexcept>

namespace kl720::form {

const Control* find(const FormTable& table, std::string_view name) {
    for (const Control& control : table.controls) {
        if (control.name == name) {
            return &control;
        }
    }
    return nullptr;
}

const Control& at(const FormTable& table, std::string_view name) {
    if (const Control* control = find(table, name)) {
        return *control;
    }
    throw std::out_of_range("no control " + std::string(name) + " in the form");
}

}  // namespace kl720::form
