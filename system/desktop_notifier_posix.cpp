/*
 * Shows a notification by starting notify-send as a child process and leaving a detached thread to
 * wait for it. notify() returns true once the child has started; what goes wrong in the child
 * after that reaches standard error only, not the caller.
 */
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <thread>
#include <vector>

#include "system/desktop_notifier.h"
#include "system/standard_error.h"

extern char** environ;

namespace kl720 {

namespace {

// A notification is a few lines; a longer text is cut there rather than handed on whole.
constexpr std::size_t kMostTextBytes = 4096;

class NotifySend : public DesktopNotifier {
  public:
    explicit NotifySend(std::string appName) : appName_(std::move(appName)) {}

    bool notify(std::string_view summary, std::string_view body) override {
        // The "--" ends the options, so a summary or body that starts with a dash is still taken
        // as text.
        std::vector<std::string> words{"notify-send",
                                       "--app-name=" + appName_,
                                       "--icon=kl720-service-tools",
                                       "--",
                                       std::string(summary.substr(0, kMostTextBytes)),
                                       std::string(body.substr(0, kMostTextBytes))};
        // These pointers lead into the strings of words, which must stay alive and unchanged until
        // the spawn returns.
        std::vector<char*> argv;
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        pid_t child = 0;
        // posix_spawnp returns its error code instead of leaving it in errno.
        const int error = ::posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ);
        if (error != 0) {
            const std::string reason = error == ENOENT
                                           ? std::string("introuvable (paquet libnotify-bin)")
                                           : systemErrorText(error);
            std::fprintf(stderr, "notify-send: %s\n", reason.c_str());
            return false;
        }
        // The desktop may take its time to answer; the window does not wait for it.
        std::thread([child] { reap(child); }).detach();
        return true;
    }

  private:
    // Static and given only the process number, so the detached thread may outlive the notifier.
    // Without this wait an ended child would remain a zombie while the program runs.
    static void reap(pid_t child) {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            // A child ended by a signal is reported as shells do: signal 9 gives 137.
            std::fprintf(stderr, "notify-send: la notification n'a pas été montrée (statut %d)\n",
                         WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
        }
    }

    std::string appName_;
};

}  // namespace

std::unique_ptr<DesktopNotifier> makeNotifySendNotifier(std::string appName) {
    return std::make_unique<NotifySend>(std::move(appName));
}

}  // namespace kl720
