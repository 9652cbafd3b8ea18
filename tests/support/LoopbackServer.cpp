#include "LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>

#include "AsciiText.h"
#include "TestCertificates.h"
#include "UniqueFd.h"

namespace brevix::test {
namespace {

std::string_view NameOf(std::string_view line) {
    const auto colon = line.find(':');
    return colon == std::string_view::npos ? std::string_view() : line.substr(0, colon);
}

bool HasHeader(const std::vector<std::string>& lines, std::string_view name) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
        return EqualIgnoringAsciiCase(NameOf(l), name);
    });
}

struct SslDeleter {
    void operator()(SSL_CTX* ctx) const { SSL_CTX_free(ctx); }
    void operator()(SSL* ssl) const { SSL_free(ssl); }
};

// One accepted connection, plain or TLS.
class Connection {
  public:
    Connection(int fd, SSL_CTX* tls) : fd_(fd) {
        if (tls == nullptr) {
            return;
        }
        ssl_.reset(SSL_new(tls));
        if (!ssl_ || SSL_set_fd(ssl_.get(), fd_) != 1 || SSL_accept(ssl_.get()) != 1) {
            failed_ = true;
        }
    }
    // The socket itself is closed by the server, which tracks open sockets.
    ~Connection() {
        if (ssl_ && !failed_) {
            SSL_shutdown(ssl_.get());
        }
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool Failed() const { return failed_; }

    // Appends what arrives to `buffer`; false at the end of the stream or an error.
    bool ReadMore(std::string& buffer) {
        char chunk[4096];
        const long n =
            ssl_ ? SSL_read(ssl_.get(), chunk, sizeof chunk) : recv(fd_, chunk, sizeof chunk, 0);
        if (n <= 0) {
            return false;
        }
        buffer.append(chunk, static_cast<size_t>(n));
        return true;
    }

    bool WriteAll(std::string_view data) {
        while (!data.empty()) {
            const long n = ssl_ ? SSL_write(ssl_.get(), data.data(), static_cast<int>(data.size()))
                                : send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
            if (n <= 0) {
                return false;
            }
            data.remove_prefix(static_cast<size_t>(n));
        }
        return true;
    }

  private:
    int fd_;
    std::unique_ptr<SSL, SslDeleter> ssl_;
    bool failed_ = false;
};

// A reply that never ends: the body one byte at a time, or chunks of it without
// end; stops when the client has gone (or the server stops).
void SendSlowly(Connection& conn, const CannedReply& reply) {
    std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + reply.reason + "\r\n";
    for (const auto& line : reply.headers) {
        head += line + "\r\n";
    }
    head += reply.endless ? "Transfer-Encoding: chunked\r\n\r\n"
                          : "Content-Length: " + std::to_string(reply.body.size()) + "\r\n\r\n";
    if (!conn.WriteAll(head)) {
        return;
    }
    if (reply.endless) {
        char size[32];
        snprintf(size, sizeof size, "%zx\r\n", reply.body.size());
        const std::string chunk = size + reply.body + "\r\n";
        while (!reply.body.empty() && conn.WriteAll(chunk)) {
        }
        return;
    }
    for (char byte : reply.body) {
        std::this_thread::sleep_for(reply.drip);
        if (!conn.WriteAll(std::string_view(&byte, 1))) {
            return;
        }
    }
}

// Reads exactly `count` bytes from the front of `buffer`, reading more as needed.
bool Take(Connection& conn, std::string& buffer, size_t count, std::string& out) {
    while (buffer.size() < count) {
        if (!conn.ReadMore(buffer)) {
            return false;
        }
    }
    out.append(buffer, 0, count);
    buffer.erase(0, count);
    return true;
}

bool TakeLine(Connection& conn, std::string& buffer, std::string& line) {
    size_t end;
    while ((end = buffer.find("\r\n")) == std::string::npos) {
        if (!conn.ReadMore(buffer)) {
            return false;
        }
    }
    line.assign(buffer, 0, end);
    buffer.erase(0, end + 2);
    return true;
}

bool ReadChunkedBody(Connection& conn, std::string& buffer, std::string& body) {
    for (;;) {
        std::string sizeLine;
        if (!TakeLine(conn, buffer, sizeLine)) {
            return false;
        }
        const size_t size = std::strtoul(sizeLine.c_str(), nullptr, 16);
        if (size == 0) {
            std::string trailer;
            do {
                if (!TakeLine(conn, buffer, trailer)) {
                    return false;
                }
            } while (!trailer.empty());
            return true;
        }
        std::string crlf;
        if (!Take(conn, buffer, size, body) || !Take(conn, buffer, 2, crlf)) {
            return false;
        }
    }
}

std::optional<RecordedRequest> ReadRequest(Connection& conn, std::string& buffer) {
    size_t end;
    while ((end = buffer.find("\r\n\r\n")) == std::string::npos) {
        if (!conn.ReadMore(buffer)) {
            return std::nullopt;
        }
    }
    const std::string head = buffer.substr(0, end);
    buffer.erase(0, end + 4);

    RecordedRequest request;
    size_t lineStart = 0;
    bool first = true;
    while (lineStart <= head.size()) {
        size_t lineEnd = head.find("\r\n", lineStart);
        if (lineEnd == std::string::npos) {
            lineEnd = head.size();
        }
        const std::string line = head.substr(lineStart, lineEnd - lineStart);
        if (first) {
            const size_t s1 = line.find(' ');
            const size_t s2 = line.find(' ', s1 == std::string::npos ? s1 : s1 + 1);
            request.method = line.substr(0, s1);
            if (s1 != std::string::npos) {
                request.target = line.substr(s1 + 1, s2 == std::string::npos ? s2 : s2 - s1 - 1);
            }
            if (s2 != std::string::npos) {
                request.version = line.substr(s2 + 1);
            }
            first = false;
        } else {
            request.headerLines.push_back(line);
        }
        lineStart = lineEnd + 2;
    }

    const auto te = request.Header("Transfer-Encoding");
    if (te && EqualIgnoringAsciiCase(*te, "chunked")) {
        if (!ReadChunkedBody(conn, buffer, request.body)) {
            return std::nullopt;
        }
    } else if (const auto length = request.Header("Content-Length")) {
        if (!Take(conn, buffer, std::strtoul(length->c_str(), nullptr, 10), request.body)) {
            return std::nullopt;
        }
    }
    return request;
}

std::string Serialize(const CannedReply& reply, bool headRequest) {
    std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + reply.reason + "\r\n";
    for (const auto& line : reply.headers) {
        out += line + "\r\n";
    }
    const bool bodyAllowed =
        !headRequest && reply.status >= 200 && reply.status != 204 && reply.status != 304;
    if (reply.chunked) {
        out += "Transfer-Encoding: chunked\r\n\r\n";
        if (bodyAllowed) {
            // Three chunks or fewer, so the client has to join them.
            const size_t step = reply.body.size() / 3 + 1;
            for (size_t at = 0; at < reply.body.size(); at += step) {
                const std::string piece = reply.body.substr(at, step);
                char size[32];
                snprintf(size, sizeof size, "%zx\r\n", piece.size());
                out += size + piece + "\r\n";
            }
            out += "0\r\n\r\n";
        }
        return out;
    }
    if (!HasHeader(reply.headers, "Content-Length")) {
        out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    }
    out += "\r\n";
    if (bodyAllowed) {
        out += reply.body;
    }
    return out;
}

std::string ReasonFor(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 303:
            return "See Other";
        case 307:
            return "Temporary Redirect";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}

}  // namespace

CannedReply::CannedReply(int replyStatus, std::string replyBody,
                         std::vector<std::string> replyHeaders)
    : status(replyStatus),
      reason(ReasonFor(replyStatus)),
      body(std::move(replyBody)),
      headers(std::move(replyHeaders)) {}

std::string RecordedRequest::HeaderBlock() const {
    std::string block;
    for (const auto& line : headerLines) {
        if (!block.empty()) {
            block += "\r\n";
        }
        block += line;
    }
    return block;
}

std::optional<std::string> RecordedRequest::Header(const std::string& name) const {
    for (const auto& line : headerLines) {
        if (EqualIgnoringAsciiCase(NameOf(line), name)) {
            const size_t value = line.find_first_not_of(' ', name.size() + 1);
            return value == std::string::npos ? std::string() : line.substr(value);
        }
    }
    return std::nullopt;
}

int RecordedRequest::CountHeader(const std::string& name) const {
    return static_cast<int>(std::count_if(
        headerLines.begin(), headerLines.end(),
        [&](const std::string& l) { return EqualIgnoringAsciiCase(NameOf(l), name); }));
}

struct LoopbackServer::State {
    UniqueFd listenFd;
    uint16_t port = 0;
    bool https = false;
    std::unique_ptr<SSL_CTX, SslDeleter> tls;
    std::atomic<bool> stopping{false};
    std::thread acceptor;

    mutable std::mutex mutex;
    std::vector<RecordedRequest> requests;
    CannedReply reply;
    Handler handler;
    int connections = 0;
    std::set<int> openFds;
    std::vector<std::thread> workers;
    std::vector<std::thread::id> finished;  // workers done serving, not yet joined

    CannedReply ReplyFor(const RecordedRequest& request) {
        Handler chosen;
        {
            std::lock_guard lock(mutex);
            requests.push_back(request);
            if (!handler) {
                return reply;
            }
            chosen = handler;
        }
        return chosen(request);
    }

    void Serve(int fd, int connection) {
        {
            Connection conn(fd, tls.get());
            if (conn.Failed()) {
                Forget(fd);
                return;
            }
            std::string buffer;
            while (auto request = ReadRequest(conn, buffer)) {
                request->connection = connection;
                const CannedReply answer = ReplyFor(*request);
                if (answer.neverAnswer) {
                    while (conn.ReadMore(buffer)) {
                    }
                    break;
                }
                if (answer.closeWithoutAnswer) {
                    break;
                }
                if (answer.endless || answer.drip.count() > 0) {
                    SendSlowly(conn, answer);
                    break;
                }
                const bool closeAfter =
                    request->version != "HTTP/1.1" ||
                    EqualIgnoringAsciiCase(request->Header("Connection").value_or(""), "close") ||
                    std::any_of(answer.headers.begin(), answer.headers.end(),
                                [](const std::string& l) {
                                    return EqualIgnoringAsciiCase(l, "Connection: close");
                                }) ||
                    answer.closeAfterReply;
                if (!conn.WriteAll(Serialize(answer, request->method == "HEAD")) || closeAfter) {
                    break;
                }
            }
        }
        Forget(fd);
    }

    // Closing under the lock keeps Stop() from shutting down a reused descriptor.
    void Forget(int fd) {
        std::lock_guard lock(mutex);
        openFds.erase(fd);
        close(fd);
        finished.push_back(std::this_thread::get_id());
    }

    // Joins the workers that are done, so a long run holds no dead threads.
    // Called with the mutex held.
    void JoinFinished() {
        for (const std::thread::id id : finished) {
            const auto worker =
                std::find_if(workers.begin(), workers.end(),
                             [id](const std::thread& t) { return t.get_id() == id; });
            if (worker != workers.end()) {
                worker->join();
                workers.erase(worker);
            }
        }
        finished.clear();
    }

    void Accept() {
        for (;;) {
            const int fd = accept(listenFd.get(), nullptr, nullptr);
            if (fd < 0) {
                if (stopping) {
                    return;
                }
                continue;
            }
            std::lock_guard lock(mutex);
            if (stopping) {
                close(fd);
                return;
            }
            // Replies go out at once, not held back for the client's ACK.
            const int on = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            JoinFinished();
            const int connection = ++connections;
            openFds.insert(fd);
            workers.emplace_back([this, fd, connection] { Serve(fd, connection); });
        }
    }

    bool Start(const CertificateFiles* certificate) {
        // A client that goes away mid-reply must not kill the test process.
        std::signal(SIGPIPE, SIG_IGN);
        if (certificate != nullptr) {
            https = true;
            tls.reset(SSL_CTX_new(TLS_server_method()));
            if (!tls || certificate->certificate.empty() ||
                SSL_CTX_use_certificate_chain_file(tls.get(), certificate->certificate.c_str()) !=
                    1 ||
                SSL_CTX_use_PrivateKey_file(tls.get(), certificate->privateKey.c_str(),
                                            SSL_FILETYPE_PEM) != 1) {
                return false;
            }
        }
        listenFd.Reset(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (!listenFd.valid()) {
            return false;
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (bind(listenFd.get(), reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            listen(listenFd.get(), 64) != 0 ||
            getsockname(listenFd.get(), reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            return false;
        }
        port = ntohs(address.sin_port);
        acceptor = std::thread([this] { Accept(); });
        return true;
    }

    void Stop() {
        stopping = true;
        if (listenFd.valid()) {
            shutdown(listenFd.get(), SHUT_RDWR);
        }
        if (acceptor.joinable()) {
            acceptor.join();
        }
        std::vector<std::thread> toJoin;
        {
            std::lock_guard lock(mutex);
            for (const int fd : openFds) {
                shutdown(fd, SHUT_RDWR);
            }
            toJoin.swap(workers);
        }
        for (auto& worker : toJoin) {
            worker.join();
        }
        listenFd.Reset();
    }
};

LoopbackServer::LoopbackServer() : state_(std::make_shared<State>()) {
    if (!state_->Start(nullptr)) {
        state_->port = 0;
    }
}

LoopbackServer::LoopbackServer(Certificate certificate) : state_(std::make_shared<State>()) {
    const CertificateFiles files = CertificateFilesFor(certificate);
    if (!TrustTestCertificates() || !state_->Start(&files)) {
        state_->port = 0;
    }
}

LoopbackServer::~LoopbackServer() {
    state_->Stop();
}

bool LoopbackServer::IsRunning() const {
    return state_->port != 0;
}

uint16_t LoopbackServer::Port() const {
    return state_->port;
}

std::string LoopbackServer::BaseUrl() const {
    return std::string(state_->https ? "https" : "http") +
           "://127.0.0.1:" + std::to_string(state_->port);
}

void LoopbackServer::SetReply(CannedReply reply) {
    std::lock_guard lock(state_->mutex);
    state_->reply = std::move(reply);
}

void LoopbackServer::SetHandler(Handler handler) {
    std::lock_guard lock(state_->mutex);
    state_->handler = std::move(handler);
}

std::vector<RecordedRequest> LoopbackServer::Requests() const {
    std::lock_guard lock(state_->mutex);
    return state_->requests;
}

RecordedRequest LoopbackServer::LastRequest() const {
    std::lock_guard lock(state_->mutex);
    return state_->requests.empty() ? RecordedRequest() : state_->requests.back();
}

int LoopbackServer::ConnectionCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->connections;
}

void LoopbackServer::ClearRequests() {
    std::lock_guard lock(state_->mutex);
    state_->requests.clear();
}

}  // namespace brevix::test
