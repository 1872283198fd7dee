// Running one test as an ordinary user. Some behaviour shows only where access
// can be refused, and root is never refused: under root the test runs itself
// again as "nobody" through setpriv, so it is checked wherever the suite runs.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <string>

namespace vora {

namespace test_support {

// Under root: runs the current test again in a child as uid/gid 65534 and
// returns its exit status (0 when it passed). Not under root: returns -1 and
// the caller goes on with the test's body.
inline int RerunUnprivileged() {
  if (geteuid() != 0) return -1;
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return 127;
  self[n] = '\0';
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter =
      std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
  const pid_t child = fork();
  if (child == 0) {
    execlp("setpriv", "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--", self,
           filter.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return 127;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace test_support

// At the top of a test that needs an ordinary user: under root the test is run
// again through setpriv and its result taken; otherwise the body runs.
#define RUN_UNPRIVILEGED()                                                     \
  do {                                                                         \
    const int rerun_status = ::test_support::RerunUnprivileged();              \
    if (rerun_status >= 0) {                                                   \
      EXPECT_EQ(rerun_status, 0) << "the test run as an ordinary user failed"; \
      return;                                                                  \
    }                                                                          \
  } while (false)

}  // namespace vora
