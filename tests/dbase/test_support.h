// Small helpers shared by the engine tests: a fresh folder per test and value shorthands.
#pragma once

#include "dbase/sql.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace testing_support {

namespace fs = std::filesystem;

class TempDir {
public:
    TempDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = info ? std::string(info->test_suite_name()) + "_" + info->name() : "orvelin";
        for (char& c : name)
            if (c == '/') c = '_';
        static int made = 0;
        path_ = fs::temp_directory_path() /
                ("orvelin-" + std::to_string(::getpid()) + "-" + name + "-" + std::to_string(++made));
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }
    fs::path operator/(const std::string& name) const { return path_ / name; }

private:
    fs::path path_;
};

inline dbase::Value I(std::int64_t v) { return v; }
inline dbase::Value S(std::string v) { return v; }
inline dbase::Value R(double v) { return v; }
inline const dbase::Value N{};

}  // namespace testing_support
