#include "form/change_coalescing.h"

#include <map>

namespace kl720::form {

namespace {

// What a change sets on its control, one bit a property.
enum Property : unsigned {
    kText = 1u,
    kBackground = 2u,
    kPercent = 4u,
    kEnabled = 8u,
};

unsigned propertiesOf(const ControlChange& change) {
    using What = ControlChange::What;
    switch (change.what) {
        case What::Text:
            return kText;
        case What::Status:
            return kText | kBackground;
        case What::Background:
            return kBackground;
        case What::Percent:
            return kPercent;
        case What::Enabled:
            return kEnabled;
    }
    return 0;
}

}  // namespace

std::vector<QueuedChange> latestChanges(std::vector<QueuedChange> batch) {
    // From the last change back: what the later changes of each control set, since the latest
    // change of that control whose every state is painted.
    std::map<std::string, unsigned, std::less<>> setLater;
    std::vector<bool> kept(batch.size(), true);
    for (std::size_t i = batch.size(); i-- > 0;) {
        const QueuedChange& queued = batch[i];
        unsigned& later = setLater[queued.control];
        const unsigned sets = propertiesOf(queued.change);
        if (queued.painting == Painting::EveryState) {
            later = 0;
            continue;
        }
        if ((later & sets) == sets) {
            kept[i] = false;
            continue;
        }
        later |= sets;
    }
    std::vector<QueuedChange> latest;
    latest.reserve(batch.size());
    for (std::size_t i = 0; i < batch.size(); ++i) {
        if (kept[i]) {
            latest.push_back(std::move(batch[i]));
        }
    }
    return latest;
}

}  // namespace kl720::form
