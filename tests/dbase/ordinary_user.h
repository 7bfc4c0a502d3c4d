// The rights of files and folders as a clerk meets them. The tests may run as
// root, and root writes anything whatever the rights say: inside an OrdinaryUser
// scope the process (all its threads) acts as the user "nobody", so a folder
// without the right to write refuses as it does on a workstation. The saved user
// stays root, which gives root back at the end of the scope. Run by an ordinary
// user, the scope changes nothing: the rights already hold.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace testing_support {

class OrdinaryUser {
public:
    OrdinaryUser() {
        if (::geteuid() != 0) return;
        if (::setresgid(kNobody, kNobody, 0) != 0 || ::setresuid(kNobody, kNobody, 0) != 0) {
            ADD_FAILURE() << "cannot act as an ordinary user";
            restore();
            return;
        }
        active_ = true;
    }
    ~OrdinaryUser() {
        if (active_) restore();
    }
    OrdinaryUser(const OrdinaryUser&) = delete;
    OrdinaryUser& operator=(const OrdinaryUser&) = delete;

    // Lets every user read and enter `path` and each folder above it up to `top`
    // (a scratch folder is made for its owner alone), so the ordinary user reaches it.
    static void openTo(const std::filesystem::path& top, const std::filesystem::path& path) {
        for (std::filesystem::path at = path;; at = at.parent_path()) {
            struct stat st{};
            if (::stat(at.c_str(), &st) == 0) ::chmod(at.c_str(), (st.st_mode & 07777) | 0555);
            if (at == top || at == at.parent_path()) break;
        }
    }

private:
    static constexpr uid_t kNobody = 65534;
    static void restore() {
        if (::setresuid(0, 0, 0) != 0 || ::setresgid(0, 0, 0) != 0) std::abort();
    }
    bool active_ = false;
};

}  // namespace testing_support
