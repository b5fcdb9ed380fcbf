// The rows of a table of cases: each starts with the case's name, which the
// test's name ends in and failure messages print.
#pragma once

#include <ostream>
#include <string>

#include <gtest/gtest.h>

struct CaseRow {
  const char* name;
};
inline std::ostream& operator<<(std::ostream& out, const CaseRow& row) { return out << row.name; }

// INSTANTIATE_TEST_SUITE_P's name generator for rows with a name member.
struct CaseName {
  template <class Row>
  std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
    return info.param.name;
  }
};
