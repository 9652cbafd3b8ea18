#include "ServiceCall.h"

#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "ConfigFile.h"
#include "PluginFiles.h"
#include "StatusTexts.h"
#include "TempDir.h"

namespace brevix {
namespace {

TEST(ServiceCallTest, DescriptionFilesAreTheirEndingInAnyCase) {
    for (const char* path : {"/p/a.sxcu", "/p/A.SXCU", "a.SxCu", ".sxcu"}) {
        EXPECT_TRUE(IsDescriptionFile(path)) << path;
    }
    for (const char* path : {"/p/a.dll", "/p/a.sxcu.dll", "/p/a.sxcu/", "sxcu", "/p/a.sxc"}) {
        EXPECT_FALSE(IsDescriptionFile(path)) << path;
    }
}

TEST(ConfigPathForTest, OnlyTheFileNamesFinalDllBecomesIni) {
    const std::pair<Text, Text> rows[] = {
        {"/opt/DLL/Svc.DLL", "/opt/DLL/Svc.ini"},
        {"/DLL/X.Dll", "/DLL/X.ini"},
        {"/opt/a.dll.d/DLL/x.dll", "/opt/a.dll.d/DLL/x.ini"},
        {"/opt/DLL/x.dll.dll", "/opt/DLL/x.dll.ini"},
        {"/opt/\xB2\xE5\xBC\xFE/\xCD\xF8\xD6\xB7.dll",
         "/opt/\xB2\xE5\xBC\xFE/\xCD\xF8\xD6\xB7.ini"},
        {"/opt/DLL/x.so", "/opt/DLL/x.so.ini"},
    };
    for (const auto& [plugin, config] : rows) {
        EXPECT_EQ(ConfigPathFor(plugin), config) << plugin;
    }
}

TEST(ServiceCallTest, AnAnswerCountsAsShortenedOnlyWhenItIsAShortAddress) {
    ServiceContext services;
    test::TempDir folder;
    test::CopyFixture("alpha.dll", folder.path(), "alpha.dll");
    const Text library = (folder.path() / "alpha.dll").string();
    // The fixture answers with a text of its own, no address: shown, but no short address.
    const ServiceAnswer answered = ShortenThrough(services, library, false, "http://a.example/");
    EXPECT_EQ(answered.text, test::Answer("Alpha", 0, "", "http://a.example/"));
    EXPECT_FALSE(answered.shortened);

    const Utf8Text failed(status::kPluginLoadFailed);
    const Text text = folder.Write("text.dll", "no library").string();
    const ServiceAnswer unloadable = ShortenThrough(services, text, true, "http://a.example/");
    EXPECT_EQ(unloadable.text, failed);
    EXPECT_FALSE(unloadable.shortened);
    // The row of a file whose name GBK cannot hold has no path: a failure, never a load of
    // whatever an empty name would give the loader.
    EXPECT_EQ(ShortenThrough(services, "", false, "http://a.example/").text, failed);

    // A description goes to the description engine, never to the library loader.
    const Text description = folder.Write("broken.sxcu", "{not json").string();
    const ServiceAnswer unread = ShortenThrough(services, description, true, "http://a.example/");
    EXPECT_FALSE(unread.shortened);
    EXPECT_NE(unread.text, failed);
    EXPECT_FALSE(unread.text.empty());
}

}  // namespace
}  // namespace brevix
