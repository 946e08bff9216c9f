#include "backuptool/image_file_writer.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "system/file_platform.h"
#include "system/settings_files.h"
#include "system/standard_error.h"
#include "system/termination_cleanup.h"

namespace kl720 {

namespace {

constexpr int kMostLinksFollowed = 40;

// A backup file that is a symbolic link (into a shared folder, say) is replaced where the link
// leads, so that the link keeps leading to the new image.
std::string whereTheImageLies(const std::string& backupFile) {
    namespace fs = std::filesystem;
    fs::path path = platform::systemPath(backupFile);
    for (int hops = 0; hops < kMostLinksFollowed; ++hops) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(path, error))) {
            return platform::programPath(path);
        }
        const fs::path target = fs::read_symlink(path, error);
        if (error) {
            throw fileFailure(error.value());
        }
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    throw fileFailure(ELOOP);
}

// A backup file's name as long as the file system allows still leaves room beside it for the new
// file's number and ending.
constexpr std::size_t kLongestNamePart = 64;
constexpr std::string_view kPendingEnding = ".new";

bool continuesUtf8Character(char c) {
    return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u;
}

// The image's name, cut where it must be at a character's boundary.
std::string namePart(const std::filesystem::path& image) {
    std::string name = platform::programPath(image.filename());
    if (name.size() <= kLongestNamePart) {
        return name;
    }
    std::size_t cut = kLongestNamePart;
    while (cut > 0 && continuesUtf8Character(name[cut])) {
        --cut;
    }
    return name.substr(0, cut);
}

// "KL720.sav.4711-0.new": the process's number and its count of new files make the name its own
// among every program writing beside the image.
std::string freshPendingPath(const std::string& imageFile) {
    static std::atomic<unsigned> made{0};
    const std::filesystem::path image = platform::systemPath(imageFile);
    const std::string name = namePart(image) + "." + std::to_string(platform::processId()) + "-" +
                             std::to_string(made++) + std::string(kPendingEnding);
    return platform::programPath(image.parent_path() / platform::systemPath(name));
}

bool isNumberPair(std::string_view text) {
    const std::size_t dash = text.find('-');
    const auto digits = [](std::string_view part) {
        return !part.empty() && part.find_first_not_of("0123456789") == std::string_view::npos;
    };
    return dash != std::string_view::npos && digits(text.substr(0, dash)) &&
           digits(text.substr(dash + 1));
}

bool isPendingNameOf(std::string_view candidate, std::string_view imageNamePart) {
    if (candidate.size() <= imageNamePart.size() + 1 + kPendingEnding.size() ||
        !candidate.starts_with(imageNamePart) || candidate[imageNamePart.size()] != '.' ||
        !candidate.ends_with(kPendingEnding)) {
        return false;
    }
    candidate.remove_prefix(imageNamePart.size() + 1);
    candidate.remove_suffix(kPendingEnding.size());
    return isNumberPair(candidate);
}

}  // namespace

ImageFileWriter::ImageFileWriter(const std::string& backupFile, std::uint64_t expectedBytes) {
    if (backupFile.empty()) {
        throw fileFailure(ENOENT);
    }
    backupFile_ = whereTheImageLies(backupFile);
    pendingFile_ = freshPendingPath(backupFile_);
    if (markedReadOnly(backupFile_)) {
        throw fileFailure(EACCES);
    }
    fd_ = platform::openForWriting(pendingFile_, 0666);
    if (fd_ < 0) {
        throw fileFailure(errno);
    }
    // A program killed from here on leaves no half-written image beside the backup file.
    removalMark_ = platform::RemovalMark(pendingFile_);
    if (expectedBytes > 0 && !platform::reserveSpace(fd_, expectedBytes)) {
        fail(errno);
    }
    // The new image takes the place of the old one with the access the operator gave it.
    if (!platform::copyPermissions(backupFile_, fd_)) {
        fail(errno);
    }
}

ImageFileWriter::~ImageFileWriter() {
    abandon();
}

void ImageFileWriter::append(std::uint8_t byte) {
    while (true) {
        const std::ptrdiff_t n = platform::writeSome(fd_, &byte, 1);
        if (n == 1) {
            written_.add(&byte, 1);
            ++writtenBytes_;
            return;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        fail(n < 0 ? errno : ENOSPC);
    }
}

std::string ImageFileWriter::commit() {
    // Room taken ahead and not written is no part of the image.
    if (!platform::truncateFile(fd_, writtenBytes_) || !platform::flushToDisk(fd_)) {
        fail(errno);
    }
    const int fd = fd_;
    fd_ = -1;
    if (!platform::closeFile(fd)) {
        fail(errno);
    }
    if (!platform::replaceFile(pendingFile_, backupFile_)) {
        fail(errno);
    }
    // Unmarked only once in place: a signal just before would find nothing to remove.
    removalMark_.drop();
    pendingFile_.clear();
    return written_.hexDigest();
}

void ImageFileWriter::abandon() {
    if (fd_ >= 0) {
        platform::closeFile(fd_);
        fd_ = -1;
    }
    if (!pendingFile_.empty()) {
        platform::removeFile(pendingFile_);
        removalMark_.drop();
        pendingFile_.clear();
    }
}

void ImageFileWriter::checkCanReplace(const std::string& backupFile, std::uint64_t expectedBytes) {
    if (backupFile.empty()) {
        throw fileFailure(ENOENT);
    }
    const std::string image = whereTheImageLies(backupFile);
    std::error_code error;
    if (std::filesystem::is_directory(platform::systemPath(image), error)) {
        throw fileFailure(EISDIR);
    }
    if (markedReadOnly(image)) {
        throw fileFailure(EACCES);
    }
    const std::string probe = freshPendingPath(image);
    const int fd = platform::openForWriting(probe, 0600);
    if (fd < 0) {
        throw fileFailure(errno);
    }
    const platform::RemovalMark probeMark(probe);
    const bool roomTaken = expectedBytes == 0 || platform::reserveSpace(fd, expectedBytes);
    const int problem = errno;
    platform::closeFile(fd);
    platform::removeFile(probe);
    if (!roomTaken) {
        throw fileFailure(problem);
    }
}

std::vector<std::string> ImageFileWriter::pendingFilesBeside(const std::string& backupFile) {
    namespace fs = std::filesystem;
    const fs::path image = platform::systemPath(backupFile);
    const std::string imageNamePart = namePart(image);
    const fs::path folder = image.has_parent_path() ? image.parent_path() : fs::path(".");
    std::vector<std::string> pending;
    // A folder that cannot be listed, or stops being listable, holds none that can be named.
    std::error_code error;
    for (fs::directory_iterator entry(folder, error); !error && entry != fs::directory_iterator();
         entry.increment(error)) {
        const fs::path name = entry->path().filename();
        if (isPendingNameOf(platform::programPath(name), imageNamePart)) {
            pending.push_back(platform::programPath(image.parent_path() / name));
        }
    }
    return pending;
}

void ImageFileWriter::fail(int errorCode) {
    abandon();
    throw fileFailure(errorCode);
}

}  // namespace kl720
