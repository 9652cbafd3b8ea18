// The stand-in services of tools/standins.py, driven through the real plug-ins.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "PluginTestSupport.h"
#include "TempDir.h"

extern char** environ;

namespace brevix::test {
namespace {

// The stand-ins as a child process, terminated and reaped when the object goes.
class StandinsProcess {
  public:
    explicit StandinsProcess(const std::string& envFile) {
        std::vector<std::string> args = {"python3", BREVIX_SOURCE_DIR "/tools/standins.py",
                                         "--env-file", envFile};
        std::vector<char*> argv;
        for (auto& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        if (posix_spawnp(&pid_, "python3", nullptr, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
    }
    ~StandinsProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    StandinsProcess(const StandinsProcess&) = delete;
    StandinsProcess& operator=(const StandinsProcess&) = delete;

    bool Started() const { return pid_ > 0; }

  private:
    pid_t pid_ = -1;
};

// NAME=VALUE lines of the stand-ins' environment file, once it has been written whole.
std::vector<std::pair<std::string, std::string>> WaitForEnvFile(const std::string& path) {
    std::vector<std::pair<std::string, std::string>> vars;
    for (int attempt = 0; attempt < 300 && vars.empty(); ++attempt) {
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);) {
            size_t equals = line.find('=');
            if (equals != std::string::npos) {
                vars.emplace_back(line.substr(0, equals), line.substr(equals + 1));
            }
        }
        if (vars.empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    return vars;
}

TEST(Standins, EveryPluginShortensThroughTheStandIns) {
    TempDir dir;
    std::string envFile = (dir.path() / "standins.env").string();
    StandinsProcess standins(envFile);
    ASSERT_TRUE(standins.Started());
    auto vars = WaitForEnvFile(envFile);
    ASSERT_EQ(vars.size(), 4u);
    std::vector<std::unique_ptr<ScopedEnv>> env;
    for (const auto& [name, value] : vars) {
        env.push_back(std::make_unique<ScopedEnv>(name.c_str(), value));
    }

    Text config = dir.Write("key.ini", "[配置]\nkey=demo-key\n").string();
    Text longUrl = Gbk("http://a.example/?x=1&y=2 中文");
    Text tern = Shorten("tern", 0, nullptr, &longUrl);
    Text plover = Shorten("plover", 1, &config, &longUrl);
    Text gannet = Shorten("gannet", 1, &config, &longUrl);

    EXPECT_EQ(tern.rfind("http://" + std::string(std::getenv("BREVIX_TERN_HOST")) + "/s/", 0), 0u)
        << tern;
    EXPECT_EQ(plover.rfind("http://" + std::string(std::getenv("BREVIX_PLOVER_HOST")) + "/s/", 0),
              0u)
        << plover;
    EXPECT_EQ(gannet.rfind("https://" + std::string(std::getenv("BREVIX_GANNET_HOST")) + "/s/", 0),
              0u)
        << gannet;
    // The same long address gets the same code from every stand-in.
    EXPECT_EQ(tern.substr(tern.rfind('/')), gannet.substr(gannet.rfind('/')));

    EXPECT_EQ(Shorten("plover", 0, nullptr, &longUrl), Gbk("错误：缺少 key\n"));
}

}  // namespace
}  // namespace brevix::test
