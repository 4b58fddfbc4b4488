// The test server's password of this run: the file that TOLQ_DB_PASSWORD_FILE names (a path
// of the build machine, read through Wine's Z: drive). Empty when the variable is not set.
#pragma once
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace tolq::db::testing {

inline std::string ServerPassword() {
  const char* file = std::getenv("TOLQ_DB_PASSWORD_FILE");
  if (!file)
    return {};
  std::string path = std::string("Z:") + file;
  for (char& c : path)
    c = c == '/' ? '\\' : c;
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

}  // namespace tolq::db::testing
