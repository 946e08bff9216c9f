#pragma once

#include <string>
#include <vector>

#include "form/window_thread.h"

namespace kl720::form {

// One change of one control as a GUI thread queues it.
struct QueuedChange {
    std::string control;
    Painting painting = Painting::Newest;
    ControlChange change;
};

// The changes of `batch` that must still be applied, in their order. A run may set a label
// thousands of times between two frames of the screen: a change that a later one of the same
// control replaces whole (text by text or status, colour by colour or status, and so on) is never
// seen, unless a change of that control whose every state is to be painted comes between them,
// or is the later one, since that paints the state before it.
std::vector<QueuedChange> latestChanges(std::vector<QueuedChange> batch);

}  // namespace kl720::form
