// Draws set 0 of a doll ROUNDS times with zova's drawer, the configuration
// read and its cels checked each time as zova-doll does, and prints the
// median and the fastest round in milliseconds.
// Usage: doll_draw DOLL.cnf [ROUNDS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "doll/draw.h"

namespace {

using namespace zova::doll;

class Files final : public PlatformDollFiles {
 public:
  explicit Files(std::string directory) : directory_(std::move(directory)) {}

 protected:
  zova::platform::File openFile(const char* name, Origin origin) override {
    return zova::platform::openRead(origin == Origin::Caller ? name : (directory_ + name).c_str());
  }

 private:
  std::string directory_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 50;
  const std::string cnf = argv[1];
  const std::size_t slash = cnf.rfind('/');
  Files files(slash == std::string::npos ? "" : cnf.substr(0, slash + 1));
  auto config = std::make_unique<Config>();
  auto scratch = std::make_unique<DollScratch>();
  auto reports = std::make_unique<Reports>();
  std::vector<std::uint8_t> rgb(4096 * 4096 * 3);
  std::vector<double> times;
  for (int r = 0; r < rounds; ++r) {
    const auto start = std::chrono::steady_clock::now();
    reports->clear();
    loadDoll(cnf.c_str(), files, *config, *scratch, *reports);
    Canvas canvas{rgb.size() / 3, rgb.data(), nullptr, nullptr};
    SetInfo info;
    drawSet(*config, 0, nullptr, 0, files, canvas, info, *scratch, *reports);
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
  }
  std::sort(times.begin(), times.end());
  std::printf("%.3f %.3f %d\n", times[times.size() / 2], times[0], reports->count());
  return 0;
}
