// Course files inside a package are read through the web loader (a URL data folder).
#include "game/physics/CourseData.h"

#include <httplib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace kelvo {
namespace {

TEST(CourseDataUrlTest, LinesComeFromTheServerAndFailuresGiveEmpty) {
  httplib::Server server;
  server.Get("/pkg/course_0.txt", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("first\r\nsecond\nthird", "text/plain");
  });
  // Binding comes before the thread starts, so the port is known here and a free one is used,
  // whatever else runs on the machine.
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread thread([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

  const std::string base = "http://127.0.0.1:" + std::to_string(port) + "/pkg";
  EXPECT_EQ(ReadCourseDataString(1, base), "first");
  EXPECT_EQ(ReadCourseDataString(2, base + "/"), "second");
  EXPECT_EQ(ReadCourseDataString(3, base), "third");
  EXPECT_EQ(ReadCourseDataString(4, base), "") << "fewer lines";
  EXPECT_EQ(ReadCourseDataString(101, base), "") << "course_1.txt is not there (404)";

  // The thread uses the local server object, so it must be stopped and joined before the test
  // returns.
  server.stop();
  thread.join();
  EXPECT_EQ(ReadCourseDataString(1, base), "") << "nobody listens any more";
}

}  // namespace
}  // namespace kelvo
