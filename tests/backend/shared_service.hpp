#pragma once
// A fixture whose tests share one service process (test seed, hooks on).
#include <gtest/gtest.h>

#include "service_process.hpp"

namespace content_test {

class SharedService : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    service = new ServiceProcess();
    ASSERT_TRUE(service->ready()) << service->start().output;
  }
  static void TearDownTestSuite() {
    delete service;
    service = nullptr;
  }
  static inline ServiceProcess* service = nullptr;
};

}  // namespace content_test
