// The window tests' one launcher: writes the driver's script, starts the game process and reads back its output.
#include "support/window_driver.hpp"

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/render/png.hpp"

namespace testsupport {
namespace {

namespace fs = std::filesystem;

std::string point_text(eng::Vec2 at) { return std::to_string(at.x) + " " + std::to_string(at.y); }

}  // namespace

// The other builder methods all end here: one line per action, the frame first, so add(20, "click
// CreateBtn") appends "20 click CreateBtn". The newline ends the entry, so an action must not
// contain one.
DriverScript& DriverScript::add(int frame, const std::string& action) {
  text_ += std::to_string(frame) + " " + action + "\n";
  return *this;
}

DriverScript& DriverScript::mouse_down(int frame, eng::Vec2 at, const std::string& button) {
  return add(frame, "mouse-down " + point_text(at) + " " + button);
}
DriverScript& DriverScript::mouse_up(int frame, eng::Vec2 at, const std::string& button) {
  return add(frame, "mouse-up " + point_text(at) + " " + button);
}
DriverScript& DriverScript::mouse_move(int frame, eng::Vec2 at) { return add(frame, "mouse-move " + point_text(at)); }
DriverScript& DriverScript::teleport(int frame, eng::Vec2 at) { return add(frame, "teleport " + point_text(at)); }
DriverScript& DriverScript::touch_down(int frame, int finger, eng::Vec2 at) {
  return add(frame, "touch-down " + std::to_string(finger) + " " + point_text(at));
}
DriverScript& DriverScript::touch_move(int frame, int finger, eng::Vec2 at) {
  return add(frame, "touch-move " + std::to_string(finger) + " " + point_text(at));
}
DriverScript& DriverScript::touch_up(int frame, int finger, eng::Vec2 at) {
  return add(frame, "touch-up " + std::to_string(finger) + " " + point_text(at));
}

// Same verb as touch_down; the widget's name between the finger and the two numbers is what tells
// the forms apart.
DriverScript& DriverScript::touch_down_on(int frame, int finger, const std::string& widget, eng::Vec2 offset) {
  return add(frame, "touch-down " + std::to_string(finger) + " " + widget + " " + point_text(offset));
}
DriverScript& DriverScript::touch_move_on(int frame, int finger, const std::string& widget, eng::Vec2 offset) {
  return add(frame, "touch-move " + std::to_string(finger) + " " + widget + " " + point_text(offset));
}
DriverScript& DriverScript::touch_up_on(int frame, int finger, const std::string& widget, eng::Vec2 offset) {
  return add(frame, "touch-up " + std::to_string(finger) + " " + widget + " " + point_text(offset));
}

std::optional<eng::Image> DriverResult::shot(const std::string& name) const { return eng::load_png(folder / name); }

std::optional<PlayerReport> DriverResult::player_report(int frame) const {
  // The closing ": " keeps frame 5 from matching the line of frame 54. If a frame was reported
  // twice, the first report is the one read.
  const std::string head = "local player at frame " + std::to_string(frame) + ": ";
  const size_t at = log.find(head);
  if (at == std::string::npos) return std::nullopt;
  PlayerReport r;
  int floor = 0;
  // All nine values must be read: a line that breaks off early gives nothing instead of a
  // half-filled report. %d needs an int, hence `floor` in place of the bool.
  if (std::sscanf(log.c_str() + at + head.size(),
                  "x=%lf y=%lf on_floor=%d camera_x=%lf camera_y=%lf biome=%d tile=%d,%d alt=%d", &r.x, &r.y, &floor,
                  &r.camera_x, &r.camera_y, &r.biome, &r.tile.x, &r.tile.y, &r.alt) != 9)
    return std::nullopt;
  r.on_floor = floor != 0;
  return r;
}

std::optional<Located> DriverResult::located(int frame, const std::string& name) const {
  // The leading newline ties the name to the start of a line, so "Btn" does not match inside
  // "CreateBtn at frame 20: ".
  const std::string head = "\n" + name + " at frame " + std::to_string(frame) + ": ";
  // The log gets a newline in front as well, so that a report on its very first line can match.
  const size_t at = ("\n" + log).find(head);
  if (at == std::string::npos) return std::nullopt;
  Located l;
  int visible = 0;
  // `at` counts in the copy with the extra newline, one more than in `log`, hence the - 1. For a
  // match at 0 with a 20-character head, the values start at log index 19.
  if (std::sscanf(log.c_str() + at + head.size() - 1, "x=%lf y=%lf w=%lf h=%lf visible=%d", &l.rect.position.x,
                  &l.rect.position.y, &l.rect.size.x, &l.rect.size.y, &visible) != 5)
    return std::nullopt;
  l.visible = visible != 0;
  return l;
}

std::optional<double> DriverResult::clock(int frame) const {
  const std::string head = "clock at frame " + std::to_string(frame) + ": ";
  const size_t at = log.find(head);
  double t = 0;
  if (at == std::string::npos || std::sscanf(log.c_str() + at + head.size(), "%lf", &t) != 1) return std::nullopt;
  return t;
}

std::optional<CreatureReport> DriverResult::creatures(int frame) const {
  const std::string head = "creatures at frame " + std::to_string(frame) + ": ";
  const size_t at = log.find(head);
  CreatureReport c;
  if (at == std::string::npos ||
      std::sscanf(log.c_str() + at + head.size(), "bug_records=%d bugs=%d fish_records=%d fish=%d in_view=%d",
                  &c.bug_records, &c.bugs, &c.fish_records, &c.fish, &c.in_view) != 5)
    return std::nullopt;
  return c;
}

std::optional<eng::Record> first_world_meta(const fs::path& data) {
  std::error_code ec;
  // With an error_code, a missing folder ends the loop at once instead of throwing. Directory
  // order is unspecified, so with several worlds any of them may come first.
  for (fs::recursive_directory_iterator it(data, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().filename() == "world.json") {
      std::ifstream in(it->path());
      std::stringstream ss;
      ss << in.rdbuf();
      return eng::rec::parse(ss.str());
    }
  return std::nullopt;
}

fs::path fresh_folder(const fs::path& base, const std::string& name) {
  const fs::path dir = base / name;
  // Deletes everything below the folder, so the name must belong to one test alone. A folder that
  // does not exist yet is no error.
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

DriverResult run_driver(const DriverRun& run) {
  DriverResult result;
  result.folder = run.folder;
  // Also creates run.folder, the parent of the data folder, which the script and the log need.
  fs::create_directories(run.data());
  const fs::path script = run.folder / "script.txt", log = run.folder / "driver.log";
  // The temporary stream closes at the end of this statement, so the script is fully on disk
  // before the game starts.
  std::ofstream(script) << run.script.text();

  std::vector<std::string> args{"--script", script.string(), "--shots", run.folder.string()};
  if (run.entropy_seed) args.insert(args.end(), {"--entropy-seed", std::to_string(*run.entropy_seed)});
  if (run.fixed_step) args.push_back("--fixed-step");
  if (!run.paced) args.push_back("--unpaced");
  if (!run.draw_every_frame) args.push_back("--draw-shots-only");
  auto env = run.env;
  // Added last, so it wins over an XDG_DATA_HOME in run.env.
  env.emplace_back("XDG_DATA_HOME", run.data().string());
  {
    GameProcess game(driver_binary(), args, env, log);
    result.exit_code = game.wait(run.timeout);
  }
  result.log = read_file(log);
  return result;
}

GameProcess::GameProcess(const fs::path& exe, const std::vector<std::string>& args,
                         const std::vector<std::pair<std::string, std::string>>& env, const fs::path& log) {
  pid_ = fork();
  // The parent leaves here, also when fork failed and pid_ is -1. The child never returns from
  // this constructor: it becomes the game or exits below.
  if (pid_ != 0) return;
  // Both streams share one open file and so one offset, which keeps output and errors from
  // overwriting each other.
  const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd >= 0) {
    ::dup2(fd, 1);
    ::dup2(fd, 2);
  }
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("ALSOFT_DRIVERS", "null", 1);
  // The 0 keeps a render driver already set in the tests' own environment; the two settings above
  // are forced. `env` comes afterwards and can replace any of the three.
  setenv("SDL_RENDER_DRIVER", "software", 0);
  for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(exe.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(exe.c_str(), argv.data());
  // Reached only when execv fails. _exit skips the exit handlers and buffered output copied from
  // the test process; wait then returns 127.
  _exit(127);
}

GameProcess::~GameProcess() {
  // Covers a failed fork and a process already reaped by wait. kill with -1 would signal every
  // process the user may signal.
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

// Polls every 20 ms, as waitpid has no timeout of its own. The status can be fetched once; a
// second call returns -1.
int GameProcess::wait(std::chrono::seconds timeout) {
  if (pid_ <= 0) return -1;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) break;
    if (done < 0 || std::chrono::steady_clock::now() >= deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // The system may reuse a reaped pid, so the destructor must not signal it.
  pid_ = -1;
  // An exit with code 3 gives 3; an end by a signal, such as a segmentation fault, gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

fs::path driver_binary() { return VORBLE_DRIVER_BINARY; }
fs::path dev_tool_binary() { return VORBLE_DEV_TOOL_BINARY; }

// Binds to port 0, which lets the system pick a free port, and reads the choice back. The socket
// is closed before returning, so the port is not reserved for the caller. Returns 0 on failure.
int free_udp_port() {
  int s = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  int port = 0;
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  close(s);
  return port;
}

std::string read_file(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace testsupport
