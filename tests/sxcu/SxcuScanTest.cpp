// What the plug-in list learns from a description file.
#include <gtest/gtest.h>

#include "SxcuTestSupport.h"

namespace brevix::test {
namespace {

using sxcu::DescriptionKind;

TEST(ScanDescription, KindsNamesAndVersions) {
    const struct {
        const char* name;
        std::string bytes;
        DescriptionKind kind;
        std::string shownName;
        std::string version;
    } cases[] = {
        {"named shortener",
         R"({"Version":"14.0.1","Name":"短链","DestinationType":"URLShortener","RequestURL":"https://s.example/api"})",
         DescriptionKind::Shortener, "短链", "14.0.1"},
        {"one of several types, no name: the host",
         R"({"DestinationType":"ImageUploader, URLShortener","RequestURL":"https://API.S.example:8443/x"})",
         DescriptionKind::Shortener, "api.s.example", ""},
        {"byte-order mark",
         "\xEF\xBB\xBF"
         R"({"Name":"b","DestinationType":"URLShortener","RequestURL":"http://b/"})",
         DescriptionKind::Shortener, "b", ""},
        {"another kind of uploader",
         R"({"Name":"img","DestinationType":"ImageUploader","RequestURL":"https://i.example/"})",
         DescriptionKind::NotShortener, "img", ""},
        {"no type", R"({"RequestURL":"https://i.example/"})", DescriptionKind::NotShortener,
         "i.example", ""},
        {"not JSON", "{\"Name\": \"x\",", DescriptionKind::Invalid, "", ""},
        {"JSON but no object", "[1]", DescriptionKind::Invalid, "", ""},
        {"no RequestURL", R"({"Name":"x","DestinationType":"URLShortener"})",
         DescriptionKind::Invalid, "", ""},
        {"empty RequestURL", R"({"DestinationType":"URLShortener","RequestURL":" "})",
         DescriptionKind::Invalid, "", ""},
        {"empty file", "", DescriptionKind::Invalid, "", ""},
    };
    DescriptionRunner runner;
    const sxcu::DescriptionScan chineseName = sxcu::ScanDescription(Utf8ToLocal(runner.Write(
        R"({"DestinationType":"URLShortener","RequestURL":"http://c/"})", "短链服务.sxcu")));
    EXPECT_EQ(chineseName.kind, DescriptionKind::Shortener);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const sxcu::DescriptionScan scan =
            sxcu::ScanDescription(Utf8ToLocal(runner.Write(c.bytes)));
        EXPECT_EQ(scan.kind, c.kind);
        EXPECT_EQ(LocalToUtf8(scan.name), c.shownName);
        EXPECT_EQ(LocalToUtf8(scan.version), c.version);
    }
}

TEST(ScanDescription, WhatCannotBeReadIsInvalid) {
    TempDir dir;
    EXPECT_EQ(sxcu::ScanDescription((dir.path() / "missing.sxcu").string()).kind,
              DescriptionKind::Invalid);
    EXPECT_EQ(sxcu::ScanDescription(dir.MakeFolder("folder.sxcu").string()).kind,
              DescriptionKind::Invalid);
    EXPECT_EQ(sxcu::ScanDescription(dir.Write("big.sxcu", std::string(2 << 20, ' ')).string()).kind,
              DescriptionKind::Invalid);
}

}  // namespace
}  // namespace brevix::test
