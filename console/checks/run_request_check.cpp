#include "console/checks/run_request_check.h"

#include "console/checks/batch_check.h"
#include "system/file_places.h"

namespace kl720 {

namespace {

// A journal that names one of the run's own files would have its line appended to that file.
std::optional<std::string> journalOnRunFiles(const ConsoleRequest& request) {
    const bool flash = request.command == ConsoleCommand::Flash;
    if (sameFile(request.journal, request.file)) {
        return "--journal " + request.journal + ": c'est aussi " +
               (flash ? "l'application" : "l'image");
    }
    if (sameFile(request.journal, request.monitor)) {
        return "--journal " + request.journal + ": c'est aussi le moniteur";
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> runRequestProblem(const ConsoleRequest& request,
                                             const std::string& folder) {
    if (auto problem = journalOnRunFiles(request)) {
        return problem;
    }
    return batchProblem(request, folder);
}

}  // namespace kl720
