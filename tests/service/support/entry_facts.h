// What the installation's tests look at in a folder: who owns an entry, its mode and identity; and
// acts of another user (the service's) against the folder.
#ifndef TARV_TESTS_SERVICE_SUPPORT_ENTRY_FACTS_H_
#define TARV_TESTS_SERVICE_SUPPORT_ENTRY_FACTS_H_

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>

#include <gtest/gtest.h>

namespace tarv::service::testing {

// An entry as lstat finds it (a link is not followed).
struct EntryFacts {
  bool exists = false;
  uid_t owner = 0;
  gid_t group = 0;
  mode_t mode = 0;  // the permission bits with setuid, setgid and sticky
  ino_t inode = 0;
  bool is_link = false;

  bool operator==(const EntryFacts&) const = default;
};

inline EntryFacts FactsOf(const std::filesystem::path& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return {};
  return {true,        info.st_uid,          info.st_gid, static_cast<mode_t>(info.st_mode & 07777),
          info.st_ino, S_ISLNK(info.st_mode)};
}

// Who owns an entry of a folder, and its mode; the entry "" is the folder itself.
struct ExpectedEntry {
  const char* entry;
  uid_t owner;
  gid_t group;
  mode_t mode;
};

// Checks the owner, group and mode of each entry of `folder` against `expected`, naming the entry
// in each failure.
inline void ExpectEntries(const std::filesystem::path& folder,
                          std::initializer_list<ExpectedEntry> expected) {
  for (const ExpectedEntry& e : expected) {
    const EntryFacts facts = FactsOf(folder / e.entry);
    EXPECT_EQ(facts.owner, e.owner) << e.entry;
    EXPECT_EQ(facts.group, e.group) << e.entry;
    EXPECT_EQ(facts.mode, e.mode) << e.entry;
  }
}

// The system account "nobody", which plays the service's user.
inline constexpr uid_t kNobody = 65534;
inline constexpr gid_t kNogroup = 65534;

// Runs `act` in a child process that is `uid` with group `gid` and no other groups; whether the act
// returned true. The child only makes system calls and ends with _exit.
inline bool AsUser(uid_t uid, gid_t gid, const std::function<bool()>& act) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0) _exit(2);
    _exit(act() ? 0 : 1);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace tarv::service::testing

#endif  // TARV_TESTS_SERVICE_SUPPORT_ENTRY_FACTS_H_
