#pragma once

// A recording HTTP/HTTPS server on 127.0.0.1 for tests.
//
//   brevix::test::LoopbackServer server;                 // plain HTTP, free port
//   server.SetReply(CannedReply(302, "", {"Location: /b"}));
//   ... request server.BaseUrl() + "/a" ...
//   server.Requests()[0].headerLines                      // exactly as sent
//
// Every request is recorded exactly as it arrived: request line parts, each
// header line in order (without its CR LF) and the body (Content-Length or
// chunked). Replies come from SetReply (the same reply for every request) or
// SetHandler (chosen per request). Connections are kept alive, one thread each.
// The HTTPS server presents a certificate generated for this process (see
// TestCertificates.h), and starting one points BREVIX_CA_BUNDLE at the bundle.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace brevix::test {

struct RecordedRequest {
    std::string method;
    std::string target;   // as on the request line, e.g. "/path?q=1"
    std::string version;  // e.g. "HTTP/1.1"
    std::vector<std::string> headerLines;
    std::string body;
    int connection = 0;  // which accepted connection carried it: 1 for the first

    // The header lines joined by CR LF, without a CR LF at the end.
    std::string HeaderBlock() const;
    // The value (leading blanks removed) of the first line named `name`, any case.
    std::optional<std::string> Header(const std::string& name) const;
    // How many lines are named `name`, any case.
    int CountHeader(const std::string& name) const;
};

struct CannedReply {
    // Raw header lines without CR LF, e.g. "Set-Cookie: a=1; Path=/".
    // Content-Length (or Transfer-Encoding: chunked) is added by the server.
    explicit CannedReply(int status = 200, std::string body = {},
                         std::vector<std::string> headers = {});

    int status;
    std::string reason;  // "OK", "Found", ... chosen from the status
    std::string body;
    std::vector<std::string> headers;
    bool chunked = false;
    // Accept and read the request, then never answer (until the client leaves).
    bool neverAnswer = false;
    // Read the request, then close the connection without a word, as a server
    // does with a kept connection it has given up on.
    bool closeWithoutAnswer = false;
    // Close the connection after the reply without announcing it.
    bool closeAfterReply = false;
    // Send the body one byte per interval (0: all at once).
    std::chrono::milliseconds drip{0};
    // After the header lines, send chunks of `body` without end (chunked framing).
    bool endless = false;
};

enum class Certificate {
    kTrusted,    // in the bundle, names 127.0.0.1 and localhost
    kUntrusted,  // self-signed, not in the bundle
    kWrongName,  // in the bundle, but issued for another host name
};

class LoopbackServer {
  public:
    using Handler = std::function<CannedReply(const RecordedRequest&)>;

    // Plain HTTP.
    LoopbackServer();
    // HTTPS with the given certificate.
    explicit LoopbackServer(Certificate certificate);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // False when the server could not start (the tests then fail clearly).
    bool IsRunning() const;
    uint16_t Port() const;
    // "http://127.0.0.1:PORT" or "https://127.0.0.1:PORT", no slash at the end.
    std::string BaseUrl() const;

    void SetReply(CannedReply reply);
    void SetHandler(Handler handler);

    // Every request received so far, in arrival order.
    std::vector<RecordedRequest> Requests() const;
    // The most recent request; an empty record when none came.
    RecordedRequest LastRequest() const;
    // Connections accepted so far (a TCP connection counts even when TLS fails).
    int ConnectionCount() const;
    void ClearRequests();

  private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace brevix::test
