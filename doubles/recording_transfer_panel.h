#pragma once

#include <string>

#include "backuptool/transfer_panel.h"
#include "doubles/recording_panel.h"

namespace kl720::test {

// The backup tool window's transfer display as a test sees it.
class RecordingTransferPanel : public RecordingPanel, public TransferPanel {
  public:
    void showByteCount(std::string_view text) override {
        byteCount = std::string(text);
        log("byte count", text);
    }
    void showTrace(std::string_view text) override {
        trace = std::string(text);
        ++traceChanges;
    }

    std::string byteCount;
    std::string trace;
    int traceChanges = 0;
};

}  // namespace kl720::test
