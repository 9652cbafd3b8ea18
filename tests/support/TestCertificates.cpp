/*
 * Makes three self-signed certificates and a CA bundle with the openssl command and hands out
 * their paths. The first request for any path builds everything through the one static object
 * behind Files(), and later requests reuse it. If a step fails, every path comes back empty, which
 * callers have to check for.
 */
#include "TestCertificates.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

extern char** environ;

namespace brevix::test {
namespace {

namespace fs = std::filesystem;

// Runs a program found on PATH with its output discarded; true when it exits with 0.
bool Run(const std::vector<std::string>& args) {
    // posix_spawnp wants a null-terminated array of mutable char pointers; they point into `args`,
    // which has to stay alive until the spawn returns.
    std::vector<char*> argv;
    for (const auto& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns an error number directly; after a failure there is no child to wait
    // for.
    if (rc != 0) {
        return false;
    }
    int status = 0;
    // Waiting also reaps the child. One ended by a signal counts as failed.
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The key is left unencrypted (-nodes) so that a server can load it without a passphrase.
bool MakeSelfSigned(const fs::path& dir, const std::string& stem, const std::string& names) {
    return Run({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2", "-subj",
                "/CN=brevix test " + stem, "-addext", "subjectAltName=" + names, "-keyout",
                (dir / (stem + ".key")).string(), "-out", (dir / (stem + ".pem")).string()});
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class Generated {
  public:
    Generated() {
        std::string pattern = (fs::temp_directory_path() / "brevix-certs-XXXXXX").string();
        if (const char* dir = mkdtemp(pattern.data())) {
            // Set before anything is generated, so the destructor also removes what a failed
            // attempt left behind.
            dir_ = dir;
        } else {
            return;
        }
        // "untrusted" carries the same names as "trusted", so only the missing trust can get it
        // refused.
        const bool made = MakeSelfSigned(dir_, "trusted", "IP:127.0.0.1,DNS:localhost") &&
                          MakeSelfSigned(dir_, "untrusted", "IP:127.0.0.1,DNS:localhost") &&
                          MakeSelfSigned(dir_, "wrongname", "DNS:wrong-name.invalid");
        if (!made) {
            return;
        }
        std::ofstream bundle(dir_ / "bundle.pem", std::ios::binary);
        // "wrongname" is in the bundle so that a client refuses it for its name and not for its
        // issuer.
        bundle << ReadAll(dir_ / "trusted.pem") << ReadAll(dir_ / "wrongname.pem");
        ok_ = bundle.good();
    }
    ~Generated() {
        std::error_code ignored;
        if (!dir_.empty()) {
            fs::remove_all(dir_, ignored);
        }
    }
    Generated(const Generated&) = delete;
    Generated& operator=(const Generated&) = delete;

    std::string File(const std::string& name) const {
        return ok_ ? (dir_ / name).string() : std::string();
    }

  private:
    fs::path dir_;
    bool ok_ = false;
};

const Generated& Files() {
    // Built on the first call and destroyed at process exit, which removes the folder.
    static const Generated generated;
    return generated;
}

std::string Stem(Certificate certificate) {
    switch (certificate) {
        case Certificate::kTrusted:
            return "trusted";
        case Certificate::kUntrusted:
            return "untrusted";
        case Certificate::kWrongName:
            return "wrongname";
    }
    return "trusted";
}

}  // namespace

CertificateFiles CertificateFilesFor(Certificate certificate) {
    const std::string stem = Stem(certificate);
    return {Files().File(stem + ".pem"), Files().File(stem + ".key")};
}

std::string TestCaBundle() {
    return Files().File("bundle.pem");
}

bool TrustTestCertificates() {
    const std::string bundle = TestCaBundle();
    // The final 1 replaces a value already set; without a bundle the variable is left untouched.
    return !bundle.empty() && setenv("BREVIX_CA_BUNDLE", bundle.c_str(), 1) == 0;
}

}  // namespace brevix::test
