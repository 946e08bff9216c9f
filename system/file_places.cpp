/*
 * Resolves a name to the place it leads to by walking it from the root, one step at a time. The
 * steps still to take wait in a queue, and a link's target goes in front of them. sameFile() asks
 * the file system first and compares the resolved places only when that does not say yes.
 */
#include "system/file_places.h"

#include <algorithm>
#include <cctype>
#include <deque>

#include "system/file_platform.h"

namespace kl720 {

namespace {

namespace fs = std::filesystem;

// As many links as the system itself follows in one name before it gives up (ELOOP).
constexpr int kMostLinksFollowed = 40;

// Inserted as one block to keep the order: a/b before a waiting c gives a, b, c.
void putFirst(std::deque<fs::path>& steps, const fs::path& path) {
    std::deque<fs::path> added(path.begin(), path.end());
    steps.insert(steps.begin(), added.begin(), added.end());
}

std::string comparable(const fs::path& place) {
    std::string text = place.generic_string();
#ifdef _WIN32
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
#endif
    return text;
}

}  // namespace

std::optional<fs::path> placeNamed(const std::string& name) {
    std::error_code error;
    const fs::path absolute = fs::absolute(platform::systemPath(name), error);
    if (error) {
        return std::nullopt;
    }
    fs::path reached = absolute.root_path();
    std::deque<fs::path> steps;
    putFirst(steps, absolute.relative_path());
    int linksFollowed = 0;
    while (!steps.empty()) {
        const fs::path step = steps.front();
        steps.pop_front();
        // A trailing slash yields an empty last step.
        if (step.empty() || step == ".") {
            continue;
        }
        if (step == "..") {
            // The root is its own parent, so ".." there stays at the root.
            reached = reached.parent_path();
            continue;
        }
        const fs::path next = reached / step;
        // A step that does not exist is no link either, so it is appended as it stands.
        if (!fs::is_symlink(fs::symlink_status(next, error))) {
            reached = next;
            continue;
        }
        const fs::path target = fs::read_symlink(next, error);
        // The count ends a loop: the 41st link gives none.
        if (error || ++linksFollowed > kMostLinksFollowed) {
            return std::nullopt;
        }
        if (target.is_absolute()) {
            reached = target.root_path();
            putFirst(steps, target.relative_path());
        } else {
            // A relative target starts from the link's folder, which reached still holds: /var/a
            // leading to ../srv becomes /srv.
            putFirst(steps, target);
        }
    }
    return reached;
}

bool sameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    if (fs::equivalent(platform::systemPath(a), platform::systemPath(b), error)) {
        return true;
    }
    const std::optional<fs::path> first = placeNamed(a);
    const std::optional<fs::path> second = placeNamed(b);
    // A name that cannot be resolved equals nothing, not even itself.
    return first && second && comparable(*first) == comparable(*second);
}

}  // namespace kl720
