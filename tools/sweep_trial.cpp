/*
 * Runs one flash, backup or restore against a simulated instrument and lists how it departs from
 * the expected outcome. runTrial builds a Trial, which works out that outcome first, fills a
 * temporary folder, then lets the simulator and the run meet through a port entry in it. Once the
 * run has returned, the simulator gets time to take the bytes still under way and is stopped; only
 * then are the record, the received bytes and the files compared. The checks add their findings to
 * one shared result, and a trial with none counts as survived.
 */
#include "tools/sweep_trial.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <thread>

#include "doubles/temp_folder.h"
#include "line_setup/line_settings.h"
#include "simulator/instrument/instrument.h"
#include "tools/byte_difference.h"
#include "tools/expected_outcome.h"
#include "tools/headless_run.h"

namespace kl720::tools {

namespace {

constexpr int kBitsPerSecond = 115200;
// The longest a single mishap can hold a run: the drain, the three handshake waits and the
// erase wait of sector 11 with its overruns come to about 20 s, besides the run's own work.
constexpr std::chrono::seconds kRunBound{90};
// The group whose stored checksum the altered image gets wrong.
constexpr std::size_t kAlteredGroup = 255;

// The settings the windows keep; no run may touch them.
const std::vector<std::pair<std::string, std::string>> kSettingsFiles = {
    {"Port_com.txt", "1"}, {"Vits_com.txt", "115200"}};

std::string quoted(const ShownBox& box) {
    return box.kind + " \"" + box.text + "\" / \"" + box.caption + "\"";
}

std::string boxesText(const std::vector<ShownBox>& boxes) {
    if (boxes.empty()) {
        return "no box";
    }
    std::string text;
    for (const ShownBox& box : boxes) {
        text += (text.empty() ? "" : ", then ") + quoted(box);
    }
    return text;
}

// Boxes come in the order shown. A run counts as complete only when it beeped and showed no
// failure, so two harmless boxes and a closing beep give three parts, the last quoting the
// transfer status.
std::string outcomeText(const RunRecord& record) {
    std::string text;
    for (const ShownBox& box : record.shown) {
        text += (text.empty() ? "" : ", then ") + quoted(box);
    }
    if (!failureShown(record) && record.beeps > 0) {
        text += (text.empty() ? "" : ", then ") + std::string("complete \"") +
                record.transferStatus + "\"";
    } else if (text.empty()) {
        text = "ended with no box and no beep";
    }
    return text;
}

// The backup file as the run finds it.
Bytes preparedImage(const AnswerPoint& point, Mishap mishap, const RunMaterial& material) {
    // A backup starts with an earlier image in place, so that a failed one can be checked for
    // leaving it alone. The image mishaps below change only a restore's file.
    if (point.run == RunKind::Backup) {
        return material.earlierImage;
    }
    Bytes image = material.restoreImage;
    if (mishap == Mishap::ImageShort) {
        image.pop_back();
    } else if (mishap == Mishap::ImageAltered) {
        // Each group's data comes first in its span, so this index is the first byte after the
        // data of group 255. Flipping one bit there leaves the data itself intact.
        image[kAlteredGroup * kGroupSpan + kGroupData] ^= 0x01;
    }
    return image;
}

// Holds one trial from its prepared folder to its result. Call run() once per object, because the
// deviations and the folder's contents carry over.
class Trial {
  public:
    Trial(const AnswerPoint& point, Mishap mishap, const RunMaterial& material)
        : point_(point),
          mishap_(mishap),
          material_(material),
          expected_(expectedOutcome(point, mishap, material)) {}

    TrialResult run() {
        prepareFolder();
        sim::InstrumentConfig config;
        config.flashImagePath = flashFile_;
        config.dataPath = dataFile_;
        config.paceAtLineRate = true;
        // There may be no fault to add: a mishap can also lie in the files, as ImageShort does, or
        // in the answers, as ProtectedCancel does.
        if (const auto fault = faultFor(point_, mishap_)) {
            config.faults.push_back(*fault);
        }
        auto instrument = std::make_unique<sim::Instrument>(config);
        // The number 1 must match the port opened below, since the two ends meet through this
        // entry in the folder.
        instrument->linkAsPort(folder_.path(), 1);
        instrument->start();

        SystemTick ticks;
        const auto port = makeSystemSerialPort(ticks, folder_.path());
        if (!port->open(1).held) {
            result_.outcome = "COM1 could not be opened";
            result_.deviations.push_back("the port on the simulator could not be held");
            return result_;
        }
        configureLine(*port, kBitsPerSecond);
        ProtectionTable table{};
        RunSetting setting{point_.run, *port, table, folder_.path(), backupFile_};
        setting.selection.fill(true);
        if (mishap_ == Mishap::ProtectedCancel) {
            setting.answers = {false};
        }
        setting.bound = kRunBound;
        const RunRecord record = performRun(setting);
        // The simulator must keep running until the expected bytes are in; stopping it first could
        // make a correct run look as if it had sent too little.
        awaitBytesStillOnTheLine(*instrument);
        instrument->stop();
        result_.seconds = record.seconds;
        result_.outcome = outcomeText(record);

        checkReport(record);
        checkEnd(record);
        checkSent(instrument->receivedByMonitor());
        for (const std::string& violation : instrument->violations()) {
            deviate("the simulator saw a protocol violation: " + violation);
        }
        checkFilesLeft();
        if (result_.survived() && !expected_.whyNoFailure.empty()) {
            result_.outcome += " (" + expected_.whyNoFailure + ")";
        }
        return result_;
    }

  private:
    // The run may end before the simulator has taken all it sent: the last bytes of the write's
    // end-of-file frame, whose reply no run reads, or what waits in the line, as in the
    // instrument's receive buffer, while a late answer holds the simulator.
    void awaitBytesStillOnTheLine(const sim::Instrument& instrument) const {
        // Only this mishap lengthens the wait: with latePastMs at 300 the limit is 500 ms, and for
        // the other mishaps it is 200 ms.
        const unsigned heldMs = mishap_ == Mishap::LatePastLimit ? point_.latePastMs : 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(heldMs + 200);
        // The count alone ends the wait early; checkSent compares the contents later. A run that
        // sent too little uses up the whole wait and is then reported there.
        while (instrument.receivedByMonitor().size() < expected_.sentToMonitor.size() &&
               std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    void prepareFolder() {
        test::writeText(folder_.file("bootstra.h86"), material_.flashMonitorText);
        test::writeText(folder_.file("Sauv_720.h86"), material_.backupMonitorText);
        test::writeText(folder_.file("KL760.h86"), material_.applicationText);
        for (const auto& [name, value] : kSettingsFiles) {
            test::writeText(folder_.file(name), value);
        }
        test::writeBytes(dataFile_, material_.instrumentData);
        test::writeBytes(flashFile_, material_.untouchedFlash);
        // A flash run gets no backup file, and ImageMissing leaves it out on purpose; imageBefore_
        // then stays empty. Otherwise it keeps the exact bytes written, as the reference for the
        // later checks.
        if (point_.run != RunKind::Flash && mishap_ != Mishap::ImageMissing) {
            imageBefore_ = preparedImage(point_, mishap_, material_);
            test::writeBytes(backupFile_, imageBefore_);
        }
    }

    void deviate(std::string why) { result_.deviations.push_back(std::move(why)); }

    void checkReport(const RunRecord& record) {
        if (record.shown != expected_.boxes) {
            deviate("showed " + boxesText(record.shown) + "; must show " +
                    boxesText(expected_.boxes));
        }
        const int beeps = expected_.completes ? 1 : 0;
        if (record.beeps != beeps) {
            deviate("beeped " + std::to_string(record.beeps) + " time(s) besides its boxes; must " +
                    (beeps ? "beep once at the end" : "not beep besides its boxes"));
        }
        if (expected_.completes && record.transferStatus != expected_.finalStatus) {
            deviate("ended on the status \"" + record.transferStatus + "\"; must end on \"" +
                    expected_.finalStatus + "\"");
        }
    }

    void checkEnd(const RunRecord& record) {
        if (!record.selectorsEnabledLast) {
            deviate("did not end by enabling the port selector and then the speed selector");
        }
        // Backup and restore must leave the port open and a flash run must close it, whether or
        // not the run succeeded.
        const bool mustStayOpen = point_.run != RunKind::Flash;
        if (record.portOpen != mustStayOpen) {
            deviate(std::string("left the port ") + (record.portOpen ? "open" : "closed") +
                    "; the " + std::string(runName(point_.run)) + " run " +
                    (mustStayOpen ? "leaves it open" : "closes it"));
        }
    }

    void checkSent(const Bytes& received) {
        // An empty string means equal contents, here and in the file checks below.
        const std::string difference = firstDifference(received, expected_.sentToMonitor);
        if (!difference.empty()) {
            deviate("sent the monitor other bytes than it must (" + difference + ")");
        }
    }

    void checkFilesLeft() {
        for (const auto& [name, value] : kSettingsFiles) {
            if (test::readBytesIfPresent(folder_.file(name)) != Bytes(value.begin(), value.end())) {
                deviate("changed the settings file " + name);
            }
        }
        for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
            if (entry.path().extension() == ".new") {
                deviate("left " + entry.path().filename().string() + " behind");
            }
        }
        switch (point_.run) {
            case RunKind::Flash:
                checkFlash();
                break;
            case RunKind::Backup:
                checkBackupImage();
                break;
            case RunKind::Restore:
                checkRestoredData();
                break;
        }
    }

    void checkFlash() {
        // The expected flash is built from the counts of erased sectors and written frames, so a
        // run that stopped halfway is checked as exactly as a complete one.
        const std::string difference = firstDifference(
            test::readBytes(flashFile_),
            flashAfter(material_, expected_.erasedSectors, expected_.writtenFrames));
        if (!difference.empty()) {
            deviate("the instrument's flash is not what " +
                    std::to_string(expected_.erasedSectors) + " erased sector(s) and " +
                    std::to_string(expected_.writtenFrames) + " written frame(s) make (" +
                    difference + ")");
        }
    }

    void checkBackupImage() {
        const Bytes data = test::readBytes(dataFile_);
        const Bytes image = test::readBytesIfPresent(backupFile_);
        // A completed backup must match an image made afresh from the instrument's data file; a
        // failed one must leave the bytes prepared before the run.
        if (expected_.completes) {
            const std::string difference = firstDifference(image, imageOf(data));
            if (!difference.empty()) {
                deviate("the new image is not the instrument's data (" + difference + ")");
            }
        } else {
            const std::string difference = firstDifference(image, imageBefore_);
            if (!difference.empty()) {
                deviate("the failed backup changed the earlier image (" + difference + ")");
            }
        }
    }

    void checkRestoredData() {
        // With no image prepared, the restore must not create one; otherwise the file must still
        // hold the prepared bytes, damage included.
        if (mishap_ == Mishap::ImageMissing
                ? std::filesystem::exists(backupFile_)
                : !firstDifference(test::readBytesIfPresent(backupFile_), imageBefore_).empty()) {
            deviate("the restore changed its backup file");
        }
        const Bytes data = test::readBytes(dataFile_);
        // The loop below forms its ranges without looking at the size, so a file of another length
        // ends the check here.
        if (data.size() != kDataBytes) {
            deviate("the instrument's data file holds " + std::to_string(data.size()) + " bytes");
            return;
        }
        // The reference comes from the intact image. The altered one differs from it only in a
        // checksum, so its data is the same.
        const Bytes restored = dataOfImage(material_.restoreImage);
        for (unsigned group = 0; group < kGroups; ++group) {
            const auto from = static_cast<std::ptrdiff_t>(group * kGroupData);
            const auto to = from + static_cast<std::ptrdiff_t>(kGroupData);
            const bool isRestored =
                std::equal(data.begin() + from, data.begin() + to, restored.begin() + from);
            const bool isUntouched = std::equal(data.begin() + from, data.begin() + to,
                                                material_.instrumentData.begin() + from);
            // Groups below restoredGroups must hold the image's data, the others the old data.
            // With restoredGroups at 5, groups 0 to 4 must be restored and 6 onwards untouched;
            // group 5 must be untouched too, unless failingGroupEitherWay allows either state,
            // though not a mixture.
            const bool eitherWay =
                expected_.failingGroupEitherWay && group == expected_.restoredGroups;
            if (eitherWay ? !(isRestored || isUntouched)
                          : (group < expected_.restoredGroups ? !isRestored : !isUntouched)) {
                deviate("the instrument's data group " + std::to_string(group) + " is " +
                        (isRestored    ? "restored"
                         : isUntouched ? "untouched"
                                       : "neither") +
                        "; " + std::to_string(expected_.restoredGroups) +
                        " group(s) must be restored");
                // The first wrong group ends the check, so a run that stopped at the wrong place
                // gives one message and not one for each group.
                return;
            }
        }
    }

    const AnswerPoint& point_;
    const Mishap mishap_;
    const RunMaterial& material_;
    const ExpectedOutcome expected_;
    // Declared before the three paths, whose initialisers call it; members are initialised in the
    // order of declaration.
    const test::TempFolder folder_;
    const std::string dataFile_ = folder_.file("data.bin");
    const std::string flashFile_ = folder_.file("flash.bin");
    const std::string backupFile_ = folder_.file("KL720.sav");
    Bytes imageBefore_;
    TrialResult result_;
};

}  // namespace

TrialResult runTrial(const AnswerPoint& point, Mishap mishap, const RunMaterial& material) {
    return Trial(point, mishap, material).run();
}

}  // namespace kl720::tools
