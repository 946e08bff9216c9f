/*
 * Ties the link's checks and transfers to what the operator sees. The monitor file is checked
 * first, the handshake then brings up the loader, and the monitor is streamed last; a step returns
 * true only when it had no failure to show. Callbacks handed to the link drive the panel and the
 * progress.
 */
#include "line_setup/loader_bringup.h"

#include "link/bootstrap_handshake.h"
#include "link/hex_file_check.h"
#include "link/monitor_streaming.h"
#include "link/record_failure_text.h"

namespace kl720 {

namespace {

// An outcome that holds a value is a failure, so the result is the reverse of the test.
bool shown(const LinkOutcome& outcome, MessageBoxes& boxes) {
    if (outcome) {
        boxes.failure(outcome->text, outcome->caption);
        return false;
    }
    return true;
}

}  // namespace

bool monitorCanBeSent(FileSnapshot& monitor, MessageBoxes& boxes) {
    // Tested first because the check throws on a file it cannot open, which would bypass this
    // report.
    if (!monitor.found()) {
        boxes.failure("Fichier absent", "Défaut de données en bootstrap 3");
        return false;
    }
    if (const auto fault = checkHexFile(monitor)) {
        boxes.failure(recordFailureText(*fault), monitorFailureCaption(*fault));
        return false;
    }
    return true;
}

bool bringUpLoader(SerialPort& port, RunPanel& panel, MessageBoxes& boxes,
                   const Stage2Image& stage2, std::function<void()> afterDrain) {
    const HandshakeSteps steps{
        stage2, [&panel](std::string_view status) { panel.showBootStatus(status, kLightYellow); },
        std::move(afterDrain)};
    return shown(runBootstrapHandshake(port, steps), boxes);
}

bool loadMonitor(FileSnapshot& monitor, SerialPort& port, RunPanel& panel, MessageBoxes& boxes,
                 ProgressPair& progress) {
    const MonitorLoading loading{
        [&panel](std::string_view status) { panel.showBootStatus(status, kLightYellow); },
        [&panel](std::string_view status) { panel.showBootStatus(status, kGrey); },
        [&progress](std::uint32_t total) { progress.setTotal(total); },
        [&progress] { progress.advanceBootProgress(); }};
    return shown(streamMonitorFile(monitor, port, loading), boxes);
}

}  // namespace kl720
