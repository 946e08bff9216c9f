/*
 * Runs one command on several instruments at once and reduces their endings to one exit status.
 * All the runs are made, and their files checked, before any starts: a single refusal stops the
 * whole batch. Otherwise each run gets a thread and stores its ending in its own slot, while the
 * calling thread keeps the shared board redrawn. Once the threads are joined the board is closed,
 * and only then are the endings read for the table, the last line and the status.
 */
#include "console/batch/batch_run.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "console/batch/batch_board.h"
#include "console/batch/batch_screen.h"
#include "console/batch/batch_summary.h"
#include "console/process/exit_status.h"
#include "console/run/console_run.h"
#include "system/standard_error.h"

namespace kl720 {

namespace {

using Clock = std::chrono::steady_clock;

// The live lines are drawn again this often while something changes.
constexpr auto kRefreshPeriod = std::chrono::milliseconds(200);

// One instrument of the batch: its screen on the board and its run.
struct BatchInstrument {
    std::string name;
    // Held by pointer so that its address, which the run is given, stays the same when the vector
    // grows. Declared before the run, it is destroyed after it.
    std::unique_ptr<BatchScreen> screen;
    std::unique_ptr<ConsoleRun> run;
    // Written by the instrument's own thread, and to be read only after that thread is joined.
    RunEnding ending;
};

// The instruments' runs, made and their files checked, none on the line yet. Each run keeps its
// part of the request by reference: the request outlives the batch.
class Batch {
  public:
    // An instrument's index here is also its index on the board, so both must follow the order of
    // the request.
    Batch(const ConsoleRequest& batch, const std::string& folder, BatchBoard& board,
          const std::atomic<bool>& interrupted) {
        QuestionAnswers answers = questionAnswers(batch, false);
        answers.whyNobodyAnswers = "plusieurs instruments à la fois";
        for (std::size_t index = 0; index < batch.instruments.size(); ++index) {
            // This reference holds only for one turn of the loop: the next emplace_back may move
            // the elements.
            auto& instrument = instruments_.emplace_back();
            instrument.name = batch.instruments[index].name;
            instrument.screen = std::make_unique<BatchScreen>(board, index, batch.quiet);
            instrument.run =
                std::make_unique<ConsoleRun>(batch, batch.instruments[index], folder,
                                             *instrument.screen, answers, noAnswers_, interrupted);
        }
    }

    // The threads of runAll work on these elements in place, so the vector must not grow or shrink
    // while they run.
    std::vector<BatchInstrument>& instruments() { return instruments_; }

    bool anyInputRefused() const {
        for (const BatchInstrument& instrument : instruments_) {
            if (instrument.run->inputProblem()) {
                return true;
            }
        }
        return false;
    }

    // Copies the endings in the order of the request; call it after runAll, when no thread writes
    // them any more.
    std::vector<BatchRow> rows() const {
        std::vector<BatchRow> rows;
        for (const BatchInstrument& instrument : instruments_) {
            rows.push_back({instrument.name, instrument.ending});
        }
        return rows;
    }

  private:
    // Shared by all the runs, and declared before them so that it is destroyed after them.
    std::istringstream noAnswers_;  // never read: nobody can answer
    std::vector<BatchInstrument> instruments_;
};

// One instrument's whole run; whatever it throws ends only its own run.
RunEnding runInstrument(BatchInstrument& instrument, BatchBoard& board, std::size_t index,
                        Clock::time_point started) {
    // An exception leaving a thread's function would terminate the whole process and cut the other
    // instruments off in the middle of their runs.
    try {
        return instrument.run->run();
    } catch (const StandardError& failure) {
        // Sent as a report, so the board writes it whole to the error stream instead of keeping it
        // on the live line, where the next text would replace it.
        board.line(index, true, "kl720: " + failure.text());
        return {kExitFailure, failure.text(), durationText(started)};
    } catch (const std::exception& failure) {
        board.line(index, true, std::string("kl720: ") + failure.what());
        return {kExitFailure, failure.what(), durationText(started)};
    }
}

// Every instrument's run at once, the live lines refreshed meanwhile.
void runAll(Batch& batch, BatchBoard& board) {
    // Guards only the count of running threads. The endings need no lock, as each thread writes
    // its own and the joins come before they are read.
    std::mutex mutex;
    std::condition_variable ended;
    // Set to the full number before the first thread starts: counting up as they start could show
    // 0 when an early run ends before the next one begins.
    std::size_t running = batch.instruments().size();
    std::vector<std::thread> threads;
    const Clock::time_point started = Clock::now();
    for (std::size_t index = 0; index < batch.instruments().size(); ++index) {
        // The index is copied because the loop goes on changing it. The rest is taken by
        // reference, which holds because runAll joins every thread before it returns.
        threads.emplace_back([&, index] {
            BatchInstrument& instrument = batch.instruments()[index];
            instrument.ending = runInstrument(instrument, board, index, started);
            const std::scoped_lock lock(mutex);
            --running;
            ended.notify_one();
        });
    }
    {
        std::unique_lock lock(mutex);
        // Each timeout of 200 ms gives a refresh, while the last run to end wakes the wait at
        // once. With three runs, the first two notifications find the count at 2 and 1 and the
        // wait goes on.
        while (!ended.wait_for(lock, kRefreshPeriod, [&] { return running == 0; })) {
            // Released while drawing, so that a slow terminal does not hold up a thread that is
            // ending.
            lock.unlock();
            board.refresh();
            lock.lock();
        }
    }
    // A count of 0 says that the runs are over, not that the threads have returned, and destroying
    // a thread not yet joined would terminate the process.
    for (std::thread& thread : threads) {
        thread.join();
    }
}

// The files of a batch refused: each instrument whose own files were refused says why, marked with
// its port, and has its journal line; nothing went on any line.
void refuseInputs(Batch& batch, BatchBoard& board) {
    // Closed first, so that the board writes what follows whole, below its lines, instead of
    // keeping it on a live line.
    board.close();
    for (BatchInstrument& instrument : batch.instruments()) {
        if (instrument.run->inputProblem()) {
            instrument.run->refuseInput();
        }
    }
}

std::vector<std::string> portNames(const ConsoleRequest& batch) {
    std::vector<std::string> names;
    for (const InstrumentPort& instrument : batch.instruments) {
        names.push_back(instrument.name);
    }
    return names;
}

}  // namespace

int runBatch(const ConsoleRequest& batch, const std::string& folder, const ConsoleStreams& streams,
             const std::atomic<bool>& interrupted) {
    // Taken before the files are checked, so the total on the last line includes that time; the
    // runs' threads count from a later start of their own.
    const Clock::time_point started = Clock::now();
    const std::string name = std::string("kl720 ").append(commandName(batch.command)).append(": ");
    const bool live = streams.outputIsTerminal && !batch.quiet;
    BatchBoard board(streams.out, streams.err, live, portNames(batch));
    // Made after the board, which its screens refer to, and so destroyed before it.
    Batch instruments(batch, folder, board, interrupted);
    if (instruments.anyInputRefused()) {
        refuseInputs(instruments, board);
        streams.out << name << "refusé, rien n'a été envoyé à aucun instrument ("
                    << durationText(started) << ")\n"
                    << std::flush;
        return kExitFailure;
    }
    // Written straight to the stream, which has to come before runAll: a line slipped in among the
    // live ones would upset the board's count of lines to move up.
    if (!batch.quiet) {
        streams.out << name << batch.instruments.size() << " instruments à la fois:";
        for (const InstrumentPort& instrument : batch.instruments) {
            streams.out << ' ' << instrument.port;
        }
        streams.out << '\n' << std::flush;
    }
    runAll(instruments, board);
    // Leaves the live lines where they are, so that the table comes below them.
    board.close();

    const std::vector<BatchRow> rows = instruments.rows();
    for (const std::string& line : batchTable(rows, live)) {
        streams.out << line << '\n';
    }
    streams.out << batchLastLine(name, rows, interrupted, durationText(started)) << '\n'
                << std::flush;
    // An interruption outranks a failure: a batch with both returns kExitInterrupted.
    if (interrupted) {
        return kExitInterrupted;
    }
    // One run that did not succeed is enough: two successes out of three still return
    // kExitFailure.
    for (const BatchRow& row : rows) {
        if (row.ending.status != kExitSuccess) {
            return kExitFailure;
        }
    }
    return kExitSuccess;
}

}  // namespace kl720
