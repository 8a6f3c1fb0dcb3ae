// The Linux hand-over between real processes: a lock decides the running instance, later launches
// hand over through its socket and always exit with 0.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "process_helpers_posix.h"
#include "shell/plugins/single_instance/runtime_folder.h"
#include "shell/plugins/single_instance/socket_io.h"
#include "shell/plugins/single_instance/socket_listener.h"
#include "shell/plugins/single_instance/socket_sender.h"

namespace si = shell::single_instance;
using namespace std::string_literals;

namespace {

// The lock and socket names are built from this identifier, as lock_path and socket_path show.
const std::string IDENTIFIER = "in.pellary.dealer.desktop";
// The byte sequence that the records hold in place of the invalid byte of "bad\xFF".
const std::string FFFD = "\xEF\xBF\xBD";

// A missing file gives an empty list.
std::vector<std::string> read_lines(const std::filesystem::path& path) {
  std::vector<std::string> lines;
  std::ifstream file(path);
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

// Each line is one JSON object; a malformed line throws from parse and fails the test.
std::vector<nlohmann::json> read_records(const std::filesystem::path& path) {
  std::vector<nlohmann::json> records;
  std::ifstream file(path);
  for (std::string line; std::getline(file, line);) records.push_back(nlohmann::json::parse(line));
  return records;
}

// Passing one byte less than the zeroed buffer keeps the name terminated even if gethostname cuts
// it. The host name is part of the fallback folder's name.
std::string host_name() {
  std::array<char, 256> host{};
  ::gethostname(host.data(), host.size() - 1);
  return host.data();
}

// Hand-overs that an in-process listener received, and a main thread that runs posted tasks.
class Received {
 public:
  // The thread plays the app's main thread: tasks given to post() run on it one at a time in
  // arrival order.
  Received() : main_([this] { run_main(); }) {}
  // Sets closing_ under the lock and wakes the loop. The loop still runs every task already queued
  // before it returns, and only then does join finish.
  ~Received() {
    {
      std::lock_guard lock(mutex_);
      closing_ = true;
    }
    changed_.notify_all();
    main_.join();
  }

  // Given to the listener as its way onto the main thread; it may be called from any thread.
  si::PostToMain post() {
    return [this](std::function<void()> task) {
      std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
      changed_.notify_all();
    };
  }
  // Each hand-over the listener delivers is stored and wakes any waiter.
  si::HandoverHandler handler() {
    return [this](si::Handover handover) {
      std::lock_guard lock(mutex_);
      handovers_.push_back(std::move(handover));
      changed_.notify_all();
    };
  }
  // Waits at most 30 s and returns whatever has arrived, so a shortfall fails the caller's size
  // check instead of hanging.
  std::vector<si::Handover> wait_for(std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(30), [&] { return handovers_.size() >= count; });
    return handovers_;
  }
  // A snapshot without waiting, used to show that nothing arrived.
  std::vector<si::Handover> now() {
    std::lock_guard lock(mutex_);
    return handovers_;
  }

 private:
  void run_main() {
    std::unique_lock lock(mutex_);
    while (true) {
      changed_.wait(lock, [this] { return closing_ || !tasks_.empty(); });
      // The queue can only be empty here once closing_ is set, so a close still drains queued
      // tasks first.
      if (tasks_.empty()) return;
      auto task = std::move(tasks_.front());
      tasks_.pop_front();
      // The lock is released while the task runs, so a task may call post() or the handler without
      // deadlocking on mutex_.
      lock.unlock();
      task();
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> tasks_;
  std::vector<si::Handover> handovers_;
  bool closing_ = false;
  std::thread main_;  // last: starts once everything above exists
};

class LinuxHandover : public testing::Test {
 protected:
  // Kills the host processes started by the test, so a failed assertion leaves none running.
  void TearDown() override { si_test::kill_started_processes(); }

  // Every launch shares one runtime folder, record, ready and trace files and working folder, so
  // the first instance and the later ones meet at the same lock and socket.
  si_test::Launch launch(std::vector<std::string> arguments = {}) const {
    return {std::move(arguments),
            {{"XDG_RUNTIME_DIR", runtime_.path().string()},
             {"SI_RECORD", record_path().string()},
             {"SI_READY", ready_path().string()},
             {"SI_TRACE", trace_path().string()}},
            work_.path()};
  }
  // Removes any ready file from an earlier start, so the wait observes this instance becoming
  // ready.
  pid_t start_first() {
    std::filesystem::remove(ready_path());
    const pid_t pid = si_test::start_process(SI_HOST_PATH, launch());
    EXPECT_TRUE(si_test::wait_for_file(ready_path()));
    return pid;
  }
  // Gives the later launch's exit code; a killed process gives nullopt, as the SIGKILL test
  // expects.
  std::optional<int> run_later(std::vector<std::string> arguments) {
    return si_test::wait_exit(si_test::start_process(SI_HOST_PATH, launch(std::move(arguments))));
  }

  std::filesystem::path record_path() const { return records_.path() / "handovers.jsonl"; }
  std::filesystem::path ready_path() const { return records_.path() / "ready"; }
  std::filesystem::path trace_path() const { return records_.path() / "trace"; }
  // These names must match the ones the host builds from the identifier inside the runtime folder.
  std::filesystem::path lock_path() const { return runtime_.path() / (IDENTIFIER + "-sim"); }
  std::filesystem::path socket_path() const { return runtime_.path() / (IDENTIFIER + "-siw"); }

  si_test::TempDir runtime_;
  si_test::TempDir records_;
  si_test::TempDir work_;
};

TEST_F(LinuxHandover, LaterLaunchesHandOverInOrderAndExitWithZero) {
  const pid_t first = start_first();

  // An empty argument must survive, and an invalid byte must be replaced rather than dropped.
  EXPECT_EQ(run_later({"in.pellary.dealer://auth?code=abc", "", "bad\xFF"}), 0);
  EXPECT_EQ(run_later({"--quit"}), 0);
  // "--quit" is handed over like any other launch, so the first instance records it and then exits
  // 0.
  EXPECT_EQ(si_test::wait_exit(first), 0);

  const auto records = read_records(record_path());
  ASSERT_EQ(records.size(), 2u);
  // The hand-over carries the later launch's working folder and its full argument list, program
  // path first.
  EXPECT_EQ(records[0]["cwd"], work_.path().string());
  EXPECT_EQ(
      records[0]["args"],
      nlohmann::json::array({SI_HOST_PATH, "in.pellary.dealer://auth?code=abc", "", "bad" + FFFD}));
  // The handler ran on the instance's main thread.
  EXPECT_EQ(records[0]["main_thread"], true);
  EXPECT_EQ(records[1]["args"], nlohmann::json::array({SI_HOST_PATH, "--quit"}));
  // Only the running instance got past "single-instance" to the next facility's set-up.
  EXPECT_EQ(read_lines(trace_path()).size(), 1u);
}

TEST_F(LinuxHandover, LaterLaunchWaitsForAnInstanceThatIsStillStarting) {
  // This test is the running instance: it holds the lock, and starts listening only after the
  // later launch has begun looking for it.
  auto lock = si::try_lock_exclusive(lock_path());
  // Both the call and the lock it reports must succeed before the later launch starts.
  ASSERT_TRUE(lock && lock->has_value());
  const pid_t later = si_test::start_process(SI_HOST_PATH, launch({"in.pellary.dealer://x"}));
  // Gives the later launch 150 ms to look for an instance before the socket exists.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));

  Received received;
  auto listener = si::SocketListener::start(socket_path(), received.post(), received.handler());
  ASSERT_TRUE(listener) << listener.error().debug();
  EXPECT_EQ(si_test::wait_exit(later), 0);
  const auto handovers = received.wait_for(1);
  ASSERT_EQ(handovers.size(), 1u);
  // The hand-over holds the later launch's working folder and its arguments, program path first.
  EXPECT_EQ(handovers[0],
            (si::Handover{work_.path().string(), {SI_HOST_PATH, "in.pellary.dealer://x"}}));
}

TEST_F(LinuxHandover, WithoutARuntimeVariableTheCacheFolderHoldsTheInstance) {
  si_test::TempDir cache;
  auto without_runtime = [&](std::vector<std::string> arguments) {
    si_test::Launch launch = this->launch(std::move(arguments));
    // An empty XDG_RUNTIME_DIR is treated as unset, so the host falls back to a private folder
    // under XDG_CACHE_HOME named with the host name.
    launch.environment["XDG_RUNTIME_DIR"] = "";
    launch.environment["XDG_CACHE_HOME"] = cache.path().string();
    return launch;
  };
  const pid_t first = si_test::start_process(SI_HOST_PATH, without_runtime({}));
  ASSERT_TRUE(si_test::wait_for_file(ready_path()));
  const auto folder = cache.path() / ("pellary-runtime-" + host_name());
  // A socket in the fallback folder shows that the first instance chose it.
  EXPECT_TRUE(std::filesystem::is_socket(folder / (IDENTIFIER + "-siw")));

  EXPECT_EQ(si_test::wait_exit(si_test::start_process(
                SI_HOST_PATH, without_runtime({"in.pellary.dealer://auth?code=cached"}))),
            0);
  EXPECT_EQ(si_test::wait_exit(si_test::start_process(SI_HOST_PATH, without_runtime({"--quit"}))),
            0);
  EXPECT_EQ(si_test::wait_exit(first), 0);
  const auto records = read_records(record_path());
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0]["args"][1], "in.pellary.dealer://auth?code=cached");
}

TEST_F(LinuxHandover, LaterLaunchGivesUpWithZeroWhenNobodyListens) {
  auto lock = si::try_lock_exclusive(lock_path());
  ASSERT_TRUE(lock && lock->has_value());
  // The test holds the lock but never listens, so the later launch finds no instance. It still
  // exits 0, and the absent ready file shows it did not start as the instance itself.
  EXPECT_EQ(run_later({"in.pellary.dealer://lost"}), 0);
  EXPECT_FALSE(std::filesystem::exists(ready_path()));
}

TEST_F(LinuxHandover, KilledInstanceDoesNotStopTheNextLaunchFromRunningFirst) {
  const pid_t crashed = start_first();
  ::kill(crashed, SIGKILL);
  // nullopt: the killed process did not exit normally.
  EXPECT_EQ(si_test::wait_exit(crashed), std::nullopt);
  ASSERT_TRUE(std::filesystem::exists(socket_path()));  // left behind

  // The kill freed the lock but left the socket, so this start must cope with the stale socket and
  // still become ready.
  const pid_t next = start_first();
  EXPECT_EQ(run_later({"--quit"}), 0);
  EXPECT_EQ(si_test::wait_exit(next), 0);
  EXPECT_EQ(read_records(record_path()).size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(socket_path()));  // a clean end removes it
}

// A connection that the test opens without waiting; empty when the listener's backlog is full.
shell::UniqueFd connect_raw(const std::filesystem::path& socket_path) {
  // Non-blocking, so a full backlog makes connect fail at once instead of waiting; any failure
  // gives an empty fd.
  const auto address = si::unix_address(socket_path);
  shell::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!address || !fd ||
      ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
    return {};
  }
  return fd;
}

// Whether the listener closes `fd` before `deadline`.
bool closed_by_listener(int fd, si::Deadline deadline) {
  char byte = 0;
  // Only Failed counts as closed; any other outcome before the deadline gives false.
  const auto result = si::read_exact(fd, &byte, 1, deadline);
  return result == si::IoResult::Failed;
}

// Before, one peer that sent nothing held the listener for 10 s, and a few dozen filled its
// backlog so that a later launch found nobody and its link was lost.
TEST_F(LinuxHandover, IdleAndSlowPeersDoNotHoldUpALaterLaunch) {
  const pid_t first = start_first();
  // The three stalls are used in turn over the 120 connections.
  const std::vector<std::string> stalls = {
      ""s,                             // connects and sends nothing
      "\x07\x06"s,                     // part of a header
      "\x07\x06\0\0\xE8\x03\0\0abc"s,  // 1000 bytes announced, 3 sent
  };
  std::vector<shell::UniqueFd> peers;
  for (int i = 0; i < 120; ++i) {
    shell::UniqueFd peer = connect_raw(socket_path());
    if (!peer) continue;  // checked below, after the link
    const std::string& bytes = stalls[i % stalls.size()];
    // MSG_NOSIGNAL keeps a send on a closed connection from raising SIGPIPE in the test process.
    // The empty stall sends zero bytes, and send returns 0.
    ASSERT_EQ(::send(peer.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
    peers.push_back(std::move(peer));
  }

  // Every stalled peer is still open here, yet the launch must be handed over and exit 0.
  EXPECT_EQ(run_later({"in.pellary.dealer://auth?code=late"}), 0);
  const auto records = read_records(record_path());
  ASSERT_EQ(records.size(), 1u) << "the link was lost";
  EXPECT_EQ(records[0]["args"],
            nlohmann::json::array({SI_HOST_PATH, "in.pellary.dealer://auth?code=late"}));

  // All 120 connects must have succeeded, so the backlog never filled.
  EXPECT_EQ(peers.size(), 120u) << "connections were refused";
  // None of them is kept for long: each is dropped without an answer.
  const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (std::size_t i = 0; i < peers.size(); ++i)
    EXPECT_TRUE(closed_by_listener(peers[i].get(), bound)) << "peer " << i;

  EXPECT_EQ(run_later({"--quit"}), 0);
  EXPECT_EQ(si_test::wait_exit(first), 0);
}

// Later launches that arrive together are all handed over, one handler after another.
TEST_F(LinuxHandover, LaterLaunchesAtTheSameTimeAreAllHandedOver) {
  const pid_t first = start_first();
  std::vector<pid_t> later;
  // Eight later launches start without waiting for one another, so their hand-overs reach the
  // listener at about the same time.
  for (int i = 0; i < 8; ++i)
    later.push_back(si_test::start_process(
        SI_HOST_PATH, launch({"in.pellary.dealer://auth?code=" + std::to_string(i)})));
  for (const pid_t pid : later) EXPECT_EQ(si_test::wait_exit(pid), 0);
  std::vector<std::string> links;
  for (const auto& record : read_records(record_path()))
    links.push_back(record["args"][1].get<std::string>());
  // Arrival order is not fixed, so links are sorted; single-digit codes 0 to 7 sort as text in the
  // same order as numbers.
  std::sort(links.begin(), links.end());
  std::vector<std::string> expected;
  for (int i = 0; i < 8; ++i)
    expected.push_back("in.pellary.dealer://auth?code=" + std::to_string(i));
  EXPECT_EQ(links, expected);
  EXPECT_EQ(run_later({"--quit"}), 0);
  EXPECT_EQ(si_test::wait_exit(first), 0);
}

// Raw frames from a peer that does not follow the protocol.
struct BadPeerCase {
  const char* name;
  std::string bytes;
  // Whether the listener sends the one-byte answer before dropping the connection.
  bool answered;
};

// Failure messages print the case name instead of raw bytes.
void PrintTo(const BadPeerCase& c, std::ostream* out) {
  *out << c.name;
}

class BadPeer : public testing::TestWithParam<BadPeerCase> {};

// Sends `bytes`, closes the sending side, and tells whether the one-byte answer came.
bool send_raw(const std::filesystem::path& socket_path, const std::string& bytes) {
  const auto address = si::unix_address(socket_path);
  // Blocking, unlike connect_raw; the waits rest on the deadline passed to write_all and
  // read_exact.
  shell::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!address || !fd ||
      ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
    return false;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // After the bytes are written, the sending side is shut, so the listener sees end of input right
  // after them and a short frame cannot wait for more.
  if (si::write_all(fd.get(), bytes, deadline) != si::IoResult::Done) return false;
  ::shutdown(fd.get(), SHUT_WR);
  char answer = 0;
  // True only when a full byte arrives and equals FRAME_ANSWER.
  return si::read_exact(fd.get(), &answer, 1, deadline) == si::IoResult::Done &&
         answer == si::FRAME_ANSWER;
}

TEST_P(BadPeer, IsDroppedOrIgnoredAndTheListenerKeepsServing) {
  si_test::TempDir runtime;
  const auto socket_path = runtime.path() / "s";
  Received received;
  auto listener = si::SocketListener::start(socket_path, received.post(), received.handler());
  ASSERT_TRUE(listener) << listener.error().debug();

  // Whatever the bytes, no hand-over may reach the handler. A well-formed frame on a new
  // connection must then be answered and delivered, which shows the listener kept serving.
  EXPECT_EQ(send_raw(socket_path, GetParam().bytes), GetParam().answered);
  EXPECT_TRUE(received.now().empty());

  // The payload is the working folder, a NUL, then the arguments, giving Handover{"d", {"p"}}.
  EXPECT_EQ(si::send_framed(socket_path, si::HANDOVER_MESSAGE, "d\0p"s),
            si::HandoverOutcome::Answered);
  EXPECT_EQ(received.wait_for(1), (std::vector<si::Handover>{{"d", {"p"}}}));
}

// Only other_identifier expects the answer; no case here delivers a hand-over.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadPeer,
    testing::Values(BadPeerCase{"too_large", "\x07\x06\0\0\x01\0\x10\0"s, false},
                    BadPeerCase{"short_header", "\x07\x06\0"s, false},
                    BadPeerCase{"short_data", "\x07\x06\0\0\x0A\0\0\0abc"s, false},
                    BadPeerCase{"other_identifier", "\x07\0\0\0\x01\0\0\0x"s, true},
                    BadPeerCase{"nothing", ""s, false}),
    [](const testing::TestParamInfo<BadPeerCase>& param_info) {
      // The case name becomes the test name's suffix.
      return std::string(param_info.param.name);
    });

TEST(PeerCredentials, MessageFromAnotherUserIsDropped) {
  // Only root can switch the child to another user.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to send as another user";
  si_test::TempDir runtime;
  // Opening the folder here and the socket below lets the other user reach the socket, so what
  // refuses the message is the listener's peer check, not file modes.
  ASSERT_EQ(::chmod(runtime.path().c_str(), 0777), 0);  // let the other user reach the socket
  const auto socket_path = runtime.path() / "s";
  Received received;
  auto listener = si::SocketListener::start(socket_path, received.post(), received.handler());
  ASSERT_TRUE(listener) << listener.error().debug();
  ASSERT_EQ(::chmod(socket_path.c_str(), 0777), 0);

  // A forked child sends, so the user change does not touch the test process.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const uid_t nobody = 65534;
    // The group is set first, because after setuid the child could no longer change it; exit code
    // 3 keeps a failed switch apart from 0 and 1.
    if (::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(3);
    const auto outcome = si::send_framed(socket_path, si::HANDOVER_MESSAGE, "d\0p"s);
    ::_exit(outcome == si::HandoverOutcome::Answered ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  // Status 1: the send ran and was not answered.
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_TRUE(received.now().empty());

  // The same message from this user is then answered and delivered.
  EXPECT_EQ(si::send_framed(socket_path, si::HANDOVER_MESSAGE, "d\0p"s),
            si::HandoverOutcome::Answered);
  EXPECT_EQ(received.wait_for(1).size(), 1u);
}

// A folder for the lock and the socket: made private, or refused.
struct FolderCase {
  const char* name;
  std::function<void(const std::filesystem::path& folder)> prepare;
  // 1 makes the expected owner differ from the user who made the folder.
  uid_t uid_offset;  // checked against the owner id plus this
  bool accepted;
};

void PrintTo(const FolderCase& c, std::ostream* out) {
  *out << c.name;
}

class PrivateFolder : public testing::TestWithParam<FolderCase> {};

TEST_P(PrivateFolder, IsMadeOrRefused) {
  si_test::TempDir parent;
  const auto folder = parent.path() / "run";
  GetParam().prepare(folder);
  // With offset 1, a folder this user made counts as someone else's.
  const auto result = si::private_folder(parent.path(), "run", ::geteuid() + GetParam().uid_offset);
  EXPECT_EQ(result.has_value(), GetParam().accepted);
  if (result) {
    struct stat info {};
    ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
    // An accepted folder must end with mode 0700, including one made fresh.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
  }
}

// The chmod after mkdir is needed because the umask may strip bits: 0755 under umask 077 would be
// made as 0700.
void make_dir(const std::filesystem::path& folder, mode_t mode) {
  ASSERT_EQ(::mkdir(folder.c_str(), mode), 0);
  ASSERT_EQ(::chmod(folder.c_str(), mode), 0);
}

// Only a missing folder, which is then made, or an existing 0700 folder owned by the expected user
// is accepted. Group or other bits, another owner, a symbolic link and a plain file are refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrivateFolder,
    testing::Values(
        FolderCase{"missing_is_made", [](const auto&) {}, 0, true},
        FolderCase{"private_is_kept", [](const auto& f) { make_dir(f, 0700); }, 0, true},
        FolderCase{"readable_by_others", [](const auto& f) { make_dir(f, 0755); }, 0, false},
        FolderCase{"enterable_by_group", [](const auto& f) { make_dir(f, 0710); }, 0, false},
        FolderCase{"someone_elses", [](const auto& f) { make_dir(f, 0700); }, 1, false},
        FolderCase{"link_to_private_folder",
                   [](const auto& f) {
                     make_dir(f.parent_path() / "real", 0700);
                     std::filesystem::create_directory_symlink(f.parent_path() / "real", f);
                   },
                   0, false},
        FolderCase{"plain_file", [](const auto& f) { std::ofstream(f) << "x"; }, 0, false}),
    [](const testing::TestParamInfo<FolderCase>& param_info) {
      return std::string(param_info.param.name);
    });

// Sets environment variables for one scope and puts back what was there.
class ScopedEnvironment {
 public:
  // Only the first value seen for a name is saved, so repeated sets still restore what was there
  // before the scope.
  void set(const std::string& name, const std::optional<std::string>& value) {
    if (!saved_.contains(name)) {
      const char* old = std::getenv(name.c_str());
      // nullopt records that the variable was unset, so the destructor unsets it rather than
      // setting it empty.
      saved_[name] = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }
  // Restores in name order; since each name is saved once, the order does not matter.
  ~ScopedEnvironment() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

// Uses lstat so a link is not followed; keeps the permission and special bits without the file
// type, and gives 0 when lstat fails.
mode_t mode_of(const std::filesystem::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Where the lock and the socket live: $XDG_RUNTIME_DIR when it is private, else a private folder
// in the user's cache folder. Before, the fallback was a fixed name under /tmp, which another
// user could make first and so turn single instance off.
TEST(RuntimeFolder, FollowsTheEnvironmentAndRefusesAnOpenFolder) {
  ScopedEnvironment environment;
  si_test::TempDir runtime;
  si_test::TempDir home;
  const auto cache = home.path() / "cache" / "deeper";
  const auto fallback = cache / ("pellary-runtime-" + host_name());
  // The cache path is two levels below home and does not exist yet, so the fallback has to make
  // it.
  environment.set("XDG_CACHE_HOME", cache.string());

  environment.set("XDG_RUNTIME_DIR", runtime.path().string());
  EXPECT_EQ(si::private_runtime_folder(), runtime.path());
  ASSERT_EQ(::chmod(runtime.path().c_str(), 0755), 0);
  // Once the runtime folder is 0755 it is refused outright, not replaced by the fallback.
  EXPECT_FALSE(si::private_runtime_folder().has_value());

  // Missing or relative: the cache folder, made private along with what is missing above it.
  for (const std::optional<std::string>& value :
       {std::optional<std::string>("relative/run"), std::optional<std::string>()}) {
    // A relative value is treated like an unset one.
    environment.set("XDG_RUNTIME_DIR", value);
    EXPECT_EQ(si::private_runtime_folder(), fallback);
    EXPECT_EQ(mode_of(fallback), 0700u);
    // The missing cache and deeper folders above the fallback are made 0700 along the way.
    EXPECT_EQ(mode_of(home.path() / "cache"), 0700u);
    EXPECT_EQ(mode_of(cache), 0700u);
  }

  // No cache variable: ~/.cache.
  environment.set("XDG_CACHE_HOME", std::nullopt);
  // With XDG_CACHE_HOME unset, the fallback moves under HOME/.cache.
  environment.set("HOME", home.path().string());
  EXPECT_EQ(si::private_runtime_folder(),
            home.path() / ".cache" / ("pellary-runtime-" + host_name()));
}

// Folders that this user did not make private, or in which another user could swap them.
TEST(RuntimeFolder, WithoutTheRuntimeVariableRefusesWhatOthersCouldTake) {
  ScopedEnvironment environment;
  environment.set("XDG_RUNTIME_DIR", std::nullopt);
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path& cache, const std::filesystem::path& folder)>
        prepare;
    bool accepted;
  };
  // A world-writable cache with the sticky bit is accepted, since others cannot remove or rename
  // the folder in it. Group or other write without the sticky bit is refused, and so are an open
  // folder, a link and a file.
  const std::vector<Case> cases = {
      {"made fresh", [](const auto&, const auto&) {}, true},
      {"cache folder writable by all but sticky, like /tmp",
       [](const auto& cache, const auto&) { ::chmod(cache.c_str(), 01777); }, true},
      {"cache folder writable by others",
       [](const auto& cache, const auto&) { ::chmod(cache.c_str(), 0777); }, false},
      {"cache folder writable by the group",
       [](const auto& cache, const auto&) { ::chmod(cache.c_str(), 0770); }, false},
      {"folder open to others",
       [](const auto&, const auto& folder) {
         ::mkdir(folder.c_str(), 0700);
         ::chmod(folder.c_str(), 0755);
       },
       false},
      {"folder is a link to a private folder",
       [](const auto& cache, const auto& folder) {
         ::mkdir((cache / "real").c_str(), 0700);
         std::filesystem::create_directory_symlink(cache / "real", folder);
       },
       false},
      {"folder is a file", [](const auto&, const auto& folder) { std::ofstream(folder) << "x"; },
       false},
  };
  for (const Case& c : cases) {
    // A fresh home for each case, so no folder or mode carries over to the next case.
    si_test::TempDir home;
    const auto cache = home.path() / "cache";
    ASSERT_EQ(::mkdir(cache.c_str(), 0700), 0);
    environment.set("XDG_CACHE_HOME", cache.string());
    const auto folder = cache / ("pellary-runtime-" + host_name());
    c.prepare(cache, folder);
    EXPECT_EQ(si::private_runtime_folder().has_value(), c.accepted) << c.name;
  }

  // The remaining checks change owners, which only root can do.
  if (::geteuid() != 0) return;  // making a folder for another user needs root
  si_test::TempDir home;
  const auto cache = home.path() / "cache";
  ASSERT_EQ(::mkdir(cache.c_str(), 0700), 0);
  environment.set("XDG_CACHE_HOME", cache.string());
  const auto folder = cache / ("pellary-runtime-" + host_name());
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  // Owned by uid 65534, the folder belongs to another user even with mode 0700.
  ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
  EXPECT_FALSE(si::private_runtime_folder().has_value()) << "another user's folder";
  ASSERT_EQ(::chown(folder.c_str(), 0, 0), 0);
  // The folder goes back to root, who is this user here, so only the cache folder's owner differs.
  ASSERT_EQ(::chown(cache.c_str(), 65534, 65534), 0);
  EXPECT_FALSE(si::private_runtime_folder().has_value()) << "another user's cache folder";
}

}  // namespace
