/*
 * Turns a device's stat record into the facts that explain a refused opening. User and group ids
 * become names through the reentrant database lookups, each call with a buffer of its own, and the
 * number stands in where a lookup gives nothing. Membership is worked out from the databases, not
 * from the groups the running process holds.
 */
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "port_survey/access_facts.h"

namespace kl720 {

namespace {

// The databases' records are read into a buffer of this size at the most.
constexpr std::size_t kRecordBytes = 16384;
constexpr int kMostGroups = 1024;

std::string userName(uid_t uid) {
    std::vector<char> buffer(kRecordBytes);
    passwd record{};
    passwd* found = nullptr;
    if (::getpwuid_r(uid, &record, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) {
        return std::to_string(uid);
    }
    return record.pw_name;
}

std::string groupName(gid_t gid) {
    std::vector<char> buffer(kRecordBytes);
    group record{};
    group* found = nullptr;
    if (::getgrgid_r(gid, &record, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) {
        return std::to_string(gid);
    }
    return record.gr_name;
}

// Membership as the next login will have it, which the running session may not have yet.
bool databaseMember(uid_t uid, gid_t gid) {
    std::vector<char> buffer(kRecordBytes);
    passwd record{};
    passwd* found = nullptr;
    if (::getpwuid_r(uid, &record, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) {
        return false;
    }
    std::vector<gid_t> groups(kMostGroups);
    int count = kMostGroups;
    // The search starts from the account's primary group, so that one counts as membership too.
    // count goes in as the room in groups and comes back as the number filled in.
    if (::getgrouplist(record.pw_name, record.pw_gid, groups.data(), &count) < 0) {
        return false;
    }
    groups.resize(static_cast<std::size_t>(std::clamp(count, 0, kMostGroups)));
    return std::find(groups.begin(), groups.end(), gid) != groups.end();
}

}  // namespace

AccessFacts accessFacts(const struct stat& device) {
    AccessFacts facts;
    facts.account = userName(::geteuid());
    facts.owner = userName(device.st_uid);
    facts.group = groupName(device.st_gid);
    // Both bits must be set: mode 0660 passes, 0640 does not.
    facts.groupMayUse = (device.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
    facts.inGroup = databaseMember(::geteuid(), device.st_gid);
    return facts;
}

}  // namespace kl720
