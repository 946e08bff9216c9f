// fault_sweep [--sample] [--only TEXT]...: the flash, backup and restore runs against the
// simulator at 115200 bit/s, each run with one mishap at one answer point, in a fresh folder with
// a fresh simulator. Prints a table (point, kind, whether the run survived and why, time, what
// it showed) and the count of survivors; exits 1 when any run did not survive.
//   --sample      one point of each class with a few kinds, for continuous integration
//   --only TEXT   the rows whose "run class point kind" holds TEXT (repeatable), to run a point
//                 again on its own
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tools/answer_points.h"
#include "tools/run_material.h"
#include "tools/sweep_trial.h"

namespace {

using namespace kl720::tools;
using kl720::sim::Step;

struct TrialSpec {
    const AnswerPoint* point;
    Mishap mishap;
    std::string name;  // "run class point kind", what --only matches
};

// The sample: which point of its step (in the order a run meets them; no step: the backup file)
// with which mishap.
struct SampleEntry {
    RunKind run;
    std::optional<Step> step;
    int ordinal;
    Mishap mishap;
};

const std::vector<SampleEntry> kSample = {
    {RunKind::Flash, Step::RomIdentification, 0, Mishap::Silent},
    {RunKind::Backup, Step::LoaderFrameReply, 1, Mishap::WrongByte},
    {RunKind::Flash, Step::ProtectionBytes, 5, Mishap::ProtectedGoOn},
    {RunKind::Flash, Step::UnprotectAnswer, 0, Mishap::LatePastLimit},
    {RunKind::Flash, Step::EraseAnswer, 3, Mishap::WrongByte},
    {RunKind::Flash, Step::FlashFrameReply, 2, Mishap::LatePastLimit},
    {RunKind::Backup, Step::BackupEcho, 0, Mishap::WrongByte},
    {RunKind::Backup, Step::BackupByte, 2, Mishap::WrongByte},
    {RunKind::Backup, Step::BackupByte, 3, Mishap::LineDropped},
    {RunKind::Restore, Step::Stage2Answer, 0, Mishap::LateWithinLimit},
    {RunKind::Restore, Step::RestoreEcho, 0, Mishap::Silent},
    {RunKind::Restore, Step::RestoreGroupReply, 1, Mishap::Silent},
    {RunKind::Restore, std::nullopt, 0, Mishap::ImageAltered},
};

struct Options {
    bool sample = false;
    std::vector<std::string> only;
};

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--sample") == 0) {
            options.sample = true;
        } else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
            options.only.emplace_back(argv[++i]);
        } else {
            return false;
        }
    }
    return true;
}

std::string pointText(const AnswerPoint& point) {
    return std::string(className(point)) + " " + point.label;
}

bool inSample(const AnswerPoint& point, int ordinal, Mishap mishap) {
    for (const SampleEntry& entry : kSample) {
        if (entry.run == point.run && entry.step == point.step && entry.ordinal == ordinal &&
            entry.mishap == mishap) {
            return true;
        }
    }
    return false;
}

bool chosen(const Options& options, const std::string& name) {
    if (options.only.empty()) {
        return true;
    }
    for (const std::string& text : options.only) {
        if (name.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

void printRow(const TrialSpec& trial, const TrialResult& result) {
    std::printf("%-8s %-48s %-22s %-4s %6.1f s  %s\n",
                std::string(runName(trial.point->run)).c_str(), pointText(*trial.point).c_str(),
                std::string(mishapName(trial.mishap)).c_str(), result.survived() ? "yes" : "NO",
                result.seconds, result.outcome.c_str());
    for (const std::string& why : result.deviations) {
        std::printf("%-8s   not survived: %s\n", "", why.c_str());
    }
    std::fflush(stdout);
}

// The trials the options choose, and at which points of which class the simulator cannot make a
// mishap happen, counted in sweep order.
struct SweepPlan {
    std::vector<TrialSpec> trials;
    std::vector<std::pair<std::string, int>> notInjectable;
    std::string notInjectableReason;

    void leaveOut(const AnswerPoint& point, Mishap mishap) {
        const std::string where = std::string(runName(point.run)) + " " +
                                  std::string(className(point)) + ", " +
                                  std::string(mishapName(mishap));
        if (notInjectable.empty() || notInjectable.back().first != where) {
            notInjectable.emplace_back(where, 0);
        }
        ++notInjectable.back().second;
        notInjectableReason = whyNotInjectable(point, mishap);
    }
};

SweepPlan planSweep(const Options& options, const std::vector<AnswerPoint>& points) {
    SweepPlan plan;
    std::map<std::pair<RunKind, std::optional<Step>>, int> ordinals;
    for (const AnswerPoint& point : points) {
        const int ordinal = ordinals[{point.run, point.step}]++;
        for (Mishap mishap : mishapsOf(point)) {
            const std::string name = std::string(runName(point.run)) + " " + pointText(point) +
                                     " " + std::string(mishapName(mishap));
            if (!chosen(options, name) || (options.sample && !inSample(point, ordinal, mishap))) {
                continue;
            }
            if (!injectable(point, mishap)) {
                plan.leaveOut(point, mishap);
                continue;
            }
            plan.trials.push_back({&point, mishap, name});
        }
    }
    return plan;
}

void printHeading(const Options& options, const SweepPlan& plan, const RunMaterial& material) {
    std::printf(
        "fault sweep%s: %zu runs, each with one mishap, against a fresh simulated KL720 at "
        "115200 bit/s\n",
        options.sample ? " (sample)" : "", plan.trials.size());
    std::printf(
        "application: %zu frames (the generated one, shortened); flash monitor %zu frames; "
        "backup monitor %zu frames; every sector selected\n\n",
        material.application.size(), material.flashMonitor.size(), material.backupMonitor.size());
    std::printf("%-8s %-48s %-22s %-4s %8s  %s\n", "run", "point", "kind", "ok", "time", "outcome");
}

// Runs every trial, a row each; returns the names of those the run did not survive.
std::vector<std::string> runTrials(const SweepPlan& plan, const RunMaterial& material) {
    std::vector<std::string> failures;
    for (const TrialSpec& trial : plan.trials) {
        const TrialResult result = runTrial(*trial.point, trial.mishap, material);
        printRow(trial, result);
        if (!result.survived()) {
            failures.push_back(trial.name);
        }
    }
    return failures;
}

void printSummary(const SweepPlan& plan, const std::vector<std::string>& failures, double seconds) {
    if (!plan.notInjectable.empty()) {
        std::printf("\nnot run, not counted: %s\n", plan.notInjectableReason.c_str());
        for (const auto& [where, count] : plan.notInjectable) {
            std::printf("  %-58s at %2d point(s)\n", where.c_str(), count);
        }
    }
    std::printf("\n%zu of %zu runs survived in %.1f s\n", plan.trials.size() - failures.size(),
                plan.trials.size(), seconds);
    for (const std::string& name : failures) {
        std::printf("  did not survive: %s\n", name.c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: fault_sweep [--sample] [--only TEXT]...\n");
        return 2;
    }
    const RunMaterial material = makeRunMaterial(true);
    const std::vector<AnswerPoint> points = answerPoints(material);
    const SweepPlan plan = planSweep(options, points);
    if (plan.trials.empty()) {
        std::fprintf(stderr, "fault_sweep: no run matches the options\n");
        return 2;
    }
    printHeading(options, plan, material);
    const auto start = std::chrono::steady_clock::now();
    const std::vector<std::string> failures = runTrials(plan, material);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    printSummary(plan, failures, seconds);
    return failures.empty() ? 0 : 1;
}
