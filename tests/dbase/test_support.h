// Small helpers shared by the engine tests: the scratch folder and value shorthands.
#pragma once

#include "dbase/engine_support.h"
#include "dbase/sql.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace testing_support {

namespace fs = std::filesystem;

// The engine tests' one scratch folder.
using enginetest::TempDir;

inline dbase::Value I(std::int64_t v) { return v; }
inline dbase::Value S(std::string v) { return v; }
inline dbase::Value R(double v) { return v; }
inline const dbase::Value N{};

}  // namespace testing_support
