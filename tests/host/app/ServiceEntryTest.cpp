// The typed entry both front ends read: what each kind of file gives, read once.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "AppTestSupport.h"
#include "ServiceContext.h"
#include "ServiceEntry.h"
#include "TempDir.h"

namespace brevix::test {
namespace {

// One context reads all the files in turn, so a file that fails to load must not spoil the reads
// after it.
TEST(ServiceEntryTest, EachKindOfFileGivesItsEntry) {
    ServiceContext services;
    TempDir folder;
    CopyFixture("alpha.dll", folder.path(), "alpha.dll");
    CopyFixture("beta.dll", folder.path(), "beta.dll");
    folder.Write("short.sxcu", R"({"Name": "Short", "Version": "14.0.0",
        "DestinationType": "URLShortener", "RequestURL": "https://short.example/api"})");
    folder.Write("broken.dll", "not a library");
    // The JSON breaks off after the RequestURL key, so the whole text is unparsable and the Name
    // before it does not count.
    folder.Write("broken.sxcu", R"({"Name": "Broken", "RequestURL": )");
    // Well-formed, but its DestinationType is not URLShortener: the read gives no entry, whereas a
    // broken file still gives one, marked as failed.
    folder.Write("images.sxcu", R"({"Name": "Images", "DestinationType": "ImageUploader",
        "RequestURL": "https://images.example/upload"})");

    // The kind follows the file's ending even when loading fails; a failed entry has no
    // configuration, not even a description's.
    const struct {
        const char* file;
        ServiceKind kind;
        std::optional<std::string> name;  // nothing: a load failure
        bool configured;
    } cases[] = {
        {"alpha.dll", ServiceKind::Library, "Alpha", false},
        {"beta.dll", ServiceKind::Library, "Beta", true},
        {"short.sxcu", ServiceKind::Description, "Short", true},
        {"broken.dll", ServiceKind::Library, std::nullopt, false},
        {"broken.sxcu", ServiceKind::Description, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = (folder.path() / c.file).string();
        const std::optional<ServiceEntry> entry = ReadServiceEntry(services, path);
        // Must stop the test here, since the checks below dereference the entry.
        ASSERT_TRUE(entry.has_value());
        EXPECT_EQ(entry->kind, c.kind);
        EXPECT_EQ(entry->fileName, c.file);
        EXPECT_EQ(entry->path, path);
        EXPECT_EQ(entry->LoadFailed(), !c.name.has_value());
        EXPECT_EQ(entry->HasConfiguration(), c.configured);
        // A failed entry has no name to compare, so info is read only for rows that expect one.
        if (c.name) {
            EXPECT_EQ(entry->info->name, *c.name);
        }
    }
    // Another kind of uploader is no service at all.
    EXPECT_FALSE(ReadServiceEntry(services, (folder.path() / "images.sxcu").string()).has_value());
}

TEST(ServiceEntryTest, AFileGbkCannotNameIsALoadFailureWithoutAPath) {
    const ServiceEntry entry = UnnamableServiceEntry("/plugins/emoji😀.sxcu");
    EXPECT_EQ(entry.fileName, "emoji😀.sxcu") << "the exact name, for the command line";
    EXPECT_EQ(entry.kind, ServiceKind::Description);
    // With no path there is nothing to load; ShortenThrough answers an empty path with the load
    // failure text.
    EXPECT_TRUE(entry.path.empty());
    EXPECT_TRUE(entry.LoadFailed());
}

}  // namespace
}  // namespace brevix::test
