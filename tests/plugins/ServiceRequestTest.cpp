#include "ServiceRequest.h"

#include <gtest/gtest.h>

#include "Charset.h"

namespace brevix {
namespace {

TEST(ServiceRequest, StatusComesFromTheStatusLineOnly) {
    struct Row {
        const char* headers;
        std::optional<int> status;
    };
    const Row rows[] = {
        {"HTTP/1.1 503 Service Unavailable\r\nContent-Length: 3\r\n", 503},
        {"HTTP/1.0 200 OK\r\n", 200},
        {"HTTP/2 500\r\n", 500},
        {"HTTP/1.1 404", 404},
        {"", std::nullopt},  // no reply, or a header block too long to be handed over
        {"HTTP/1.1 20 OK\r\n", std::nullopt},
        {"HTTP/1.1 2000 OK\r\n", std::nullopt},
        {"X-Note: HTTP/1.1 500 x\r\n", std::nullopt},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ReplyStatus(row.headers), row.status) << row.headers;
    }
}

TEST(ServiceRequest, OnlyAStatusOutside2xxIsAnError) {
    EXPECT_EQ(ServiceError("HTTP/1.1 503 Service Unavailable\r\n"),
              Utf8ToLocal("服务出错（HTTP 503）"));
    EXPECT_EQ(ServiceError("HTTP/1.1 199 Early\r\n"), Utf8ToLocal("服务出错（HTTP 199）"));
    for (const char* fine : {"HTTP/1.1 200 OK\r\n", "HTTP/1.1 299 Odd\r\n", ""}) {
        EXPECT_EQ(ServiceError(fine), std::nullopt) << fine;
    }
}

}  // namespace
}  // namespace brevix
