// soak [--seed N] [--runs N]: back-to-back flash, backup and restore runs (200 by default) against
// one simulated KL720 that keeps running, at 115200 bit/s with line pacing. A seeded generator
// picks each run's kind, whether it meets a mishap (one run in five) and which, the image a
// restore sends, and whether the operator cycles the power after a good backup or the next zero
// byte is taken as the power-up. Checks that no run is stuck, that no data is lost, that the
// instrument never sees the PC break the protocol, and that the port is free at the end; prints
// its figures. Exits 1 when a check fails, 3 when a run is stuck.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "doubles/temp_folder.h"
#include "line_setup/line_settings.h"
#include "simulator/instrument/instrument.h"
#include "tools/answer_points.h"
#include "tools/byte_difference.h"
#include "tools/expected_outcome.h"
#include "tools/headless_run.h"
#include "tools/run_material.h"

namespace {

using namespace kl720;
using namespace kl720::tools;
using Clock = std::chrono::steady_clock;

constexpr int kBitsPerSecond = 115200;
constexpr std::uint32_t kDefaultSeed = 720;
constexpr int kDefaultRuns = 200;
// A whole flash run of the full application takes about 10 s on a loaded machine; one mishap
// can add the drain, the handshake waits and the erase wait of sector 11, about 20 s in all.
constexpr std::chrono::seconds kRunBound{90};
// One run in kMishapOdds meets a mishap; one restore in kDamagedImageOdds sends a damaged image.
constexpr std::uint32_t kMishapOdds = 5;
constexpr std::uint32_t kDamagedImageOdds = 10;

struct Options {
    std::uint32_t seed = kDefaultSeed;
    int runs = kDefaultRuns;
};

// Gives nullopt for an unknown argument, an option without a value or a run count below 1; main
// then prints the usage.
std::optional<Options> parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        char* end = nullptr;
        if (std::strcmp(argv[i], "--seed") == 0 && hasValue) {
            options.seed = static_cast<std::uint32_t>(std::strtoul(argv[++i], &end, 10));
        } else if (std::strcmp(argv[i], "--runs") == 0 && hasValue) {
            options.runs = static_cast<int>(std::strtol(argv[++i], &end, 10));
            if (options.runs < 1) {
                return std::nullopt;
            }
        } else {
            return std::nullopt;
        }
        // `end` is set here, since the branches that did not parse a number have returned. A value
        // such as "12x" leaves it on the "x" and is refused.
        if (*end != '\0') {
            return std::nullopt;
        }
    }
    return options;
}

// The count includes the descriptor the directory iterator itself holds. That is the same in both
// counts, so it cancels out when they are compared.
int openDescriptors() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

// What one run is to meet: its kind, the mishap and where, and for a restore the image it sends.
struct RunPlan {
    RunKind run = RunKind::Flash;
    // Empty when the run meets no mishap, and also when the mishap is a damaged image, which
    // `damagedImage` marks instead.
    std::optional<AnswerPoint> point;
    // Has a meaning only when `point` is set or `damagedImage` is true.
    Mishap mishap = Mishap::Silent;
    std::string imageFile;
    // The image before any damage, even when `imageFile` names the damaged copy.
    Bytes image;
    bool damagedImage = false;

    std::string mishapText() const {
        if (damagedImage) {
            return std::string("restore image ") + std::string(mishapName(mishap));
        }
        if (!point) {
            return "none";
        }
        return std::string(className(*point)) + " " + point->label + " " +
               std::string(mishapName(mishap));
    }
};

// Each run adds to exactly one of the first three counts, so their sum is the number of runs.
// `withMishap` is counted independently of how the run ended.
struct KindFigures {
    int complete = 0;
    int failed = 0;
    int stoppedAtQuestion = 0;
    int withMishap = 0;
    double seconds = 0;
};

// Carries the state that passes from one run to the next: the running instrument and its files,
// the port, the protection table and the last good backup. run() sets this up, calls runOnce for
// each number and takes it down again. A failed check is collected in `deviations_` and does not
// stop the soak; the list decides the exit code.
class Soak {
  public:
    // All choices come from this one generator, so adding, removing or reordering a draw changes
    // every later run of a given seed. Some draws depend on how earlier runs ended, so a replay
    // follows the same path only while the runs end the same way.
    explicit Soak(const Options& options)
        : options_(options), random_(options.seed), material_(makeRunMaterial(false)) {}

    int run() {
        std::printf("soak: %d runs, seed %u (replay: soak --seed %u --runs %d)\n", options_.runs,
                    options_.seed, options_.seed, options_.runs);
        std::printf("each run must end within %lld s; one simulator at %d bit/s keeps running\n\n",
                    static_cast<long long>(kRunBound.count()), kBitsPerSecond);
        // Taken before the instrument and the port exist and compared after both are gone, so that
        // whatever they or the runs leave open shows as a difference.
        const int descriptorsBefore = openDescriptors();
        prepareFolder();
        startInstrument();
        const auto start = Clock::now();
        for (int number = 1; number <= options_.runs; ++number) {
            runOnce(number);
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        // The soak's own port has to go before checkPortFree opens a fresh one, and the instrument
        // has to stay until after that, since it is the other end of the line.
        port_.reset();
        checkPortFree();
        instrument_->stop();
        instrument_.reset();
        const int descriptorsAfter = openDescriptors();
        if (descriptorsAfter > descriptorsBefore) {
            deviate(0, std::to_string(descriptorsAfter - descriptorsBefore) +
                           " file descriptor(s) more open at the end than at the start");
        }
        printFigures(seconds, descriptorsBefore, descriptorsAfter);
        return deviations_.empty() ? 0 : 1;
    }

  private:
    // Gives 0 to count - 1 and uses up one draw. `count` must not be 0, as it is the divisor.
    std::uint32_t pick(std::uint32_t count) {
        return static_cast<std::uint32_t>(random_() % count);
    }

    // The three ".h86" names are the ones performRun looks for in the working folder. The data
    // file must be in place before startInstrument hands its path to the instrument.
    void prepareFolder() {
        const auto write = [this](const char* name, const std::string& text) {
            test::writeText(folder_.file(name), text);
        };
        write("bootstra.h86", material_.flashMonitorText);
        write("Sauv_720.h86", material_.backupMonitorText);
        write("KL760.h86", material_.applicationText);
        test::writeBytes(dataFile_, material_.instrumentData);
    }

    void startInstrument() {
        sim::InstrumentConfig config;
        config.flashImagePath = flashFile_;
        config.dataPath = dataFile_;
        config.paceAtLineRate = true;
        config.autoPowerCycle = true;
        instrument_ = std::make_unique<sim::Instrument>(config);
        // The number 1 and the folder must match those used for the port: `port_` is made on the
        // same folder and perform opens number 1.
        instrument_->linkAsPort(folder_.path(), 1);
        instrument_->start();
        port_ = makeSystemSerialPort(ticks_, folder_.path());
    }

    // Draws the kind first, then the image for a restore, then whether there is a mishap and
    // which. It also refreshes `material_`, which expectationFor reads afterwards, so the two must
    // be called in this order.
    RunPlan plan() {
        RunPlan plan;
        // The cast relies on the three run kinds having the values 0, 1 and 2.
        plan.run = static_cast<RunKind>(pick(3));
        // The answers a run expects follow the instrument's data and the image sent.
        material_.instrumentData = test::readBytes(dataFile_);
        if (plan.run == RunKind::Restore) {
            planImage(plan);
            // A damaged image is the run's one mishap, so no other is drawn. For a restore this
            // makes 10 % damaged images plus a fifth of the remaining 90 %, 28 % in all.
            if (plan.damagedImage) {
                return plan;
            }
            material_.restoreImage = plan.image;
        }
        if (pick(kMishapOdds) != 0) {
            return plan;
        }
        // Every pair of point and mishap is one entry, so a point with three usable mishaps is
        // picked three times as often as a point with one. Points of other kinds and points
        // without a step are passed over.
        std::vector<std::pair<AnswerPoint, Mishap>> choices;
        for (const AnswerPoint& point : answerPoints(material_)) {
            if (point.run != plan.run || !point.step) {
                continue;
            }
            for (Mishap mishap : mishapsOf(point)) {
                if (injectable(point, mishap)) {
                    choices.emplace_back(point, mishap);
                }
            }
        }
        // The list must not be empty here, because its size becomes the divisor in pick.
        const auto& [point, mishap] = choices[pick(static_cast<std::uint32_t>(choices.size()))];
        plan.point = point;
        plan.mishap = mishap;
        return plan;
    }

    // The last backup half the time when there is one, otherwise an image of data made up here;
    // now and then one of them damaged.
    void planImage(RunPlan& plan) {
        // Until a backup has completed, the first test fails and no draw is made.
        if (lastBackup_ && pick(2) == 0) {
            plan.imageFile = backupFile_;
            plan.image = *lastBackup_;
        } else {
            plan.imageFile = otherImageFile_;
            Bytes data(kDataBytes);
            for (std::uint8_t& byte : data) {
                byte = static_cast<std::uint8_t>(random_());
            }
            plan.image = imageOf(data);
            test::writeBytes(otherImageFile_, plan.image);
        }
        // The damaged copy goes to a file of its own, so the backup and the made-up image stay
        // whole for later runs.
        if (pick(kDamagedImageOdds) == 0) {
            plan.damagedImage = true;
            plan.imageFile = damagedImageFile_;
            Bytes damaged = plan.image;
            if (pick(2) == 0) {
                plan.mishap = Mishap::ImageShort;
                // Leaves 8703 of the 8704 bytes.
                damaged.pop_back();
            } else {
                plan.mishap = Mishap::ImageAltered;
                // Hits the checksum of a random group: group 2 gives 2 * 17 + 16 = 50. Flipping
                // its lowest bit always makes it disagree with its 16 data bytes, which stay as
                // they were.
                damaged[pick(kGroups) * kGroupSpan + kGroupData] ^= 0x01;
            }
            test::writeBytes(damagedImageFile_, damaged);
        }
    }

    ExpectedOutcome expectationFor(const RunPlan& plan) const {
        if (plan.point) {
            return expectedOutcome(*plan.point, plan.mishap, material_);
        }
        if (plan.damagedImage) {
            // A damaged image belongs to no answer of the instrument, so a point with only its run
            // kind set stands for it.
            AnswerPoint image;
            image.run = RunKind::Restore;
            return expectedOutcome(image, plan.mishap, material_);
        }
        return completeOutcome(plan.run, material_);
    }

    // The expectation and the copies of image and data must be taken before perform, which may
    // change the files. The checks come after the power cycle for the same reason in reverse: they
    // read what the run left in those files.
    void runOnce(int number) {
        const RunPlan plan = this->plan();
        const ExpectedOutcome expected = expectationFor(plan);
        const Bytes imageBefore =
            plan.run == RunKind::Backup ? test::readBytesIfPresent(backupFile_) : Bytes{};
        const Bytes dataBefore = material_.instrumentData;
        // The instrument's list covers all runs so far; remembering its length lets the loop below
        // report only the entries this run added.
        const std::size_t violationsBefore = instrument_->violations().size();

        const RunRecord record = perform(number, plan);
        const ShownBox* failure = failureShown(record);
        // Without a failure box, anything other than a single lone beep counts as stopped at a
        // question.
        const bool completed = !failure && record.beeps == 1;
        // After a good backup the operator may leave the power on: the next zero byte then counts
        // as the power-up. Everything else is followed by a power cycle, which also puts what the
        // instrument received into its files.
        const bool cycled = !(plan.run == RunKind::Backup && completed && pick(2) == 0);
        if (cycled) {
            instrument_->powerCycle();
        }

        checkOutcome(number, plan, expected, record);
        checkData(number, plan, completed, imageBefore, dataBefore);
        const auto violations = instrument_->violations();
        for (std::size_t i = violationsBefore; i < violations.size(); ++i) {
            deviate(number, "the simulator saw a protocol violation: " + violations[i]);
        }
        count(number, plan, record, completed);
        printRun(number, plan, record, completed, cycled);
    }

    // The run itself, with the plan's mishap made to happen, on the port a window would hold.
    RunRecord perform(int number, const RunPlan& plan) {
        // Each run replaces the fault list, with an empty one when no point is planned. The
        // dereference needs faultFor to give a value; plan offers only pairs that injectable has
        // accepted.
        instrument_->setFaults(plan.point
                                   ? std::vector<sim::Fault>{*faultFor(*plan.point, plan.mishap)}
                                   : std::vector<sim::Fault>{});
        // Backup and restore are expected to leave the port open and flash to leave it closed, so
        // this mostly applies to the first run and to runs that follow a flash.
        if (!port_->isOpen()) {
            // The window opens its remembered port at start-up, and the flash terminal's button
            // reopens it before each run.
            if (!port_->open(1).held) {
                deviate(number, "COM1 could not be opened before the run");
            }
            configureLine(*port_, kBitsPerSecond);
        }
        RunSetting setting{plan.run, *port_, protectionTable_, folder_.path(),
                           plan.run == RunKind::Restore ? plan.imageFile : backupFile_};
        // Selecting every sector matches checkData, which compares the flash with the result for
        // all kSectorCount sectors.
        setting.selection.fill(true);
        if (plan.point && plan.mishap == Mishap::ProtectedCancel) {
            // The one answer false declines the first question. In the other runs the list stays
            // empty and each question gets OK.
            setting.answers = {false};
        }
        setting.bound = kRunBound;
        const RunRecord record = performRun(setting);
        // Taken out before runOnce cycles the power, so that a fault the run did not use up is not
        // left in the list.
        instrument_->setFaults({});
        return record;
    }

    void count(int number, const RunPlan& plan, const RunRecord& record, bool completed) {
        // The conditional yields the counter itself, not a copy, so the ++ after the brackets
        // raises the chosen one.
        KindFigures& figures = figures_[plan.run];
        (completed                         ? figures.complete
         : failureShown(record) != nullptr ? figures.failed
                                           : figures.stoppedAtQuestion)++;
        figures.withMishap += plan.point || plan.damagedImage ? 1 : 0;
        figures.seconds += record.seconds;
        // On equal times the earlier run stays the slowest.
        if (record.seconds > slowestSeconds_) {
            slowestSeconds_ = record.seconds;
            slowest_ = "run " + std::to_string(number) + ", " + std::string(runName(plan.run)) +
                       ", mishap: " + plan.mishapText();
        }
    }

    void printRun(int number, const RunPlan& plan, const RunRecord& record, bool completed,
                  bool cycled) const {
        const ShownBox* failure = failureShown(record);
        std::printf("%4d %-8s %-60s %-9s %6.1f s%s\n", number,
                    std::string(runName(plan.run)).c_str(), plan.mishapText().c_str(),
                    completed ? "complete"
                    : failure ? "failed"
                              : "stopped",
                    record.seconds, cycled ? "" : "  (power left on)");
        // The text with the load address is a temporary string; it lives until printf returns, so
        // its c_str() can be passed on directly.
        if (failure) {
            std::printf("%4s %-8s \"%s\" / \"%s\"%s\n", "", "", failure->text.c_str(),
                        failure->caption.c_str(),
                        plan.run == RunKind::Flash
                            ? (", last load address " + record.addressShown).c_str()
                            : "");
        }
        std::fflush(stdout);
    }

    // Compares the run with its expectation in both directions: an expected failure must appear
    // with the same box, and an unexpected one is reported. Whether completion was expected is
    // tested separately, so a run that should stop at a question only has to show no failure here.
    // The selectors and the port are checked whatever the outcome.
    void checkOutcome(int number, const RunPlan& plan, const ExpectedOutcome& expected,
                      const RunRecord& record) {
        const ShownBox* failure = failureShown(record);
        const ShownBox* mustFail = nullptr;
        for (const ShownBox& box : expected.boxes) {
            if (box.kind == "failure") {
                mustFail = &box;
            }
        }
        // The questions depend on what earlier runs left in the protection table, so only the
        // failure is compared.
        if (mustFail && (!failure || !(*failure == *mustFail))) {
            deviate(number, "must fail with \"" + mustFail->text + "\" / \"" + mustFail->caption +
                                "\" (mishap: " + plan.mishapText() + ")");
        }
        if (!mustFail && failure) {
            deviate(number, "failed with \"" + failure->text + "\" / \"" + failure->caption +
                                "\" where it must go on (mishap: " + plan.mishapText() + ")");
        }
        if (expected.completes &&
            (record.beeps != 1 || record.transferStatus != expected.finalStatus)) {
            deviate(number, "did not end complete on \"" + expected.finalStatus + "\"");
        }
        if (!record.selectorsEnabledLast) {
            deviate(number,
                    "did not end by enabling the port selector and then the speed selector");
        }
        if (record.portOpen != (plan.run != RunKind::Flash)) {
            deviate(number, std::string("left the port ") + (record.portOpen ? "open" : "closed"));
        }
    }

    // What is compared depends on the kind and the outcome. A completed run must have had its full
    // effect, while a failed backup or a damaged image must have changed nothing. A flash or an
    // undamaged restore that did not complete gets no comparison, since it may have written a
    // part.
    void checkData(int number, const RunPlan& plan, bool completed, const Bytes& imageBefore,
                   const Bytes& dataBefore) {
        for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
            if (entry.path().extension() == ".new") {
                deviate(number, "left " + entry.path().filename().string() + " behind");
            }
        }
        const Bytes data = test::readBytes(dataFile_);
        std::string difference;
        switch (plan.run) {
            case RunKind::Backup: {
                const Bytes image = test::readBytesIfPresent(backupFile_);
                // A complete image must equal the data with fresh checksums. Otherwise the file
                // must still hold the bytes copied before the run.
                difference = completed ? firstDifference(image, imageOf(data))
                                       : firstDifference(image, imageBefore);
                if (!difference.empty()) {
                    deviate(number, std::string(completed ? "the new image is not the data"
                                                          : "the failed backup changed the image") +
                                        " (" + difference + ")");
                }
                if (completed) {
                    // From here on planImage may choose this image for a restore. An incomplete
                    // backup leaves the earlier one in use.
                    lastBackup_ = image;
                }
                break;
            }
            case RunKind::Restore:
                if (plan.damagedImage) {
                    // Checked whether or not the run reports completion.
                    difference = firstDifference(data, dataBefore);
                    if (!difference.empty()) {
                        deviate(number, "a damaged image changed the instrument's data (" +
                                            difference + ")");
                    }
                } else if (completed) {
                    // The image has 8704 bytes and the data 8192, so the checksums are taken out
                    // before comparing.
                    difference = firstDifference(data, dataOfImage(plan.image));
                    if (!difference.empty()) {
                        deviate(number, "the instrument's data is not the image restored (" +
                                            difference + ")");
                    }
                }
                break;
            case RunKind::Flash:
                if (completed) {
                    difference = firstDifference(
                        test::readBytes(flashFile_),
                        flashAfter(material_, kSectorCount, material_.application.size()));
                    if (!difference.empty()) {
                        deviate(number,
                                "the flash does not hold the application (" + difference + ")");
                    }
                }
                break;
        }
    }

    // Uses a port object and tick source of its own, so the answer does not depend on anything
    // `port_` held.
    void checkPortFree() {
        SystemTick ticks;
        const auto fresh = makeSystemSerialPort(ticks, folder_.path());
        portFreeAtEnd_ = fresh->open(1).held;
        if (!portFreeAtEnd_) {
            deviate(0, "a fresh open of COM1 failed at the end");
        }
        fresh->close();
    }

    // Number 0 stands for the soak as a whole and gets no "run" prefix. The message appears at
    // once, above the line printRun writes for that run, and again in the closing list.
    void deviate(int number, const std::string& why) {
        deviations_.push_back((number ? "run " + std::to_string(number) + ": " : "") + why);
        std::printf("     CHECK FAILED: %s\n", deviations_.back().c_str());
    }

    void printFigures(double seconds, int descriptorsBefore, int descriptorsAfter) const {
        std::printf("\n%-8s %5s %9s %7s %8s %8s %10s\n", "run", "runs", "complete", "failed",
                    "stopped", "mishaps", "mean time");
        int runs = 0;
        // Rows follow the order of the RunKind values; a kind that was never drawn has no entry
        // and so no row.
        for (const auto& [kind, figures] : figures_) {
            const int count = figures.complete + figures.failed + figures.stoppedAtQuestion;
            runs += count;
            std::printf("%-8s %5d %9d %7d %8d %8d %8.1f s\n", std::string(runName(kind)).c_str(),
                        count, figures.complete, figures.failed, figures.stoppedAtQuestion,
                        figures.withMishap, count ? figures.seconds / count : 0.0);
        }
        std::printf("\n%d runs in %.1f s; slowest %.1f s (%s)\n", runs, seconds, slowestSeconds_,
                    slowest_.c_str());
        std::printf("port free at the end: %s; descriptors open before %d, after %d\n",
                    portFreeAtEnd_ ? "yes" : "NO", descriptorsBefore, descriptorsAfter);
        std::printf("checks failed: %zu\n", deviations_.size());
        for (const std::string& why : deviations_) {
            std::printf("  %s\n", why.c_str());
        }
    }

    const Options options_;
    std::mt19937 random_;
    RunMaterial material_;
    // Members are initialised in the order they are declared, and the paths below are made from
    // this folder, so it must stay above them. Destruction goes the other way, so the folder
    // outlasts the instrument and the port.
    const test::TempFolder folder_;
    const std::string dataFile_ = folder_.file("data.bin");
    const std::string flashFile_ = folder_.file("flash.bin");
    const std::string backupFile_ = folder_.file("KL720.sav");
    const std::string otherImageFile_ = folder_.file("other.sav");
    const std::string damagedImageFile_ = folder_.file("damaged.sav");
    std::unique_ptr<sim::Instrument> instrument_;
    // Declared before `port_`, so it still exists when the port is destroyed.
    SystemTick ticks_;
    std::unique_ptr<SerialPort> port_;
    ProtectionTable protectionTable_{};
    std::optional<Bytes> lastBackup_;
    std::map<RunKind, KindFigures> figures_;
    double slowestSeconds_ = 0;
    std::string slowest_;
    bool portFreeAtEnd_ = false;
    std::vector<std::string> deviations_;
};

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Options> options = parse(argc, argv);
    if (!options) {
        std::fprintf(stderr, "usage: soak [--seed N] [--runs N]\n");
        // A wrong command line gives 2, which keeps it apart from a failed check (1) and a stuck
        // run (3).
        return 2;
    }
    return Soak(*options).run();
}
