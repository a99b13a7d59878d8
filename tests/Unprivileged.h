// Runs part of a test as a user without privileges, so that permission
// checks bind also where the tests run as the superuser (as in CI): there
// the part runs in a forked child that gives up its rights and becomes the
// user "nobody" (65534) first. Elsewhere it simply runs.
//
// The part's gtest assertions report in the child's output; the parent
// fails when the child reports any failure or does not end normally.
#pragma once

#if !defined(_WIN32)
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace unprivileged {

#if defined(_WIN32)
// Windows binds its own permissions to every user; the part simply runs.
inline void GiveAway(const std::filesystem::path&) {}
template <class F>
void Run(F&& part) {
    part();
}
#else

inline constexpr uid_t kNobody = 65534;

inline bool Privileged() { return ::geteuid() == 0; }

// Hands a folder and everything in it to the user the part will run as.
inline void GiveAway(const std::filesystem::path& dir) {
    if (!Privileged()) return;
    ASSERT_EQ(::chown(dir.c_str(), kNobody, kNobody), 0) << dir;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        ASSERT_EQ(::lchown(e.path().c_str(), kNobody, kNobody), 0) << e.path();
}

template <class F>
void Run(F&& part) {
    if (!Privileged()) {
        part();
        return;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
            std::fprintf(stderr, "could not give up the superuser's rights\n");
            std::fflush(stderr);
            ::_exit(3);
        }
        part();
        std::fflush(stdout);
        std::fflush(stderr);
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the part run as an unprivileged user failed (its output is above)";
}

// Runs a program without rights (forked, rights given up, then the program
// started), with `env` added to the environment: for parts that a fork
// alone cannot run, such as a window, whose toolkit keeps threads a forked
// child does not have. Answers the program's exit status, -1 when it did
// not end normally.
inline int Exec(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
        if (Privileged() &&
            (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            ::_exit(3);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

#endif

}  // namespace unprivileged
