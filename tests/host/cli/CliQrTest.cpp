// --qr=DIR's pictures: each short address gets a file of its own, and nothing that stands in
// the folder under a picture's name is written over or followed.
#include "CliQr.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QImage>

#include "CliRun.h"
#include "QrDecode.h"
#include "QrImage.h"
#include "TempDir.h"

namespace brevix::test {
namespace {

// The address the picture `file` holds; empty when it holds none.
std::string AddressIn(const std::filesystem::path& file) {
    const std::vector<std::string> addresses =
        DecodeQrImage(QImage(QString::fromStdString(file.string())));
    return addresses.size() == 1 ? addresses.front() : std::string();
}

TEST(CliQr, APictureNeverTakesANameThatIsHeld) {
    struct Case {
        const char* what;
        // Made in the folder before the picture of the first address.
        void (*prepare)(const TempDir& dir, const std::filesystem::path& folder);
        std::vector<std::string> addresses;
        std::vector<std::string> pictures;  // the file each address ends up in, in order
    };
    const std::vector<Case> cases = {
        {"two addresses, one name",
         [](const TempDir&, const std::filesystem::path&) {},
         {"https://x.test/a?b", "https://x.test/a_b"},
         {"x.test_a_b.png", "x.test_a_b-2.png"}},
        {"a file of that name",
         [](const TempDir&, const std::filesystem::path& folder) {
             std::ofstream(folder / "x.test_a.png") << "kept";
             std::ofstream(folder / "x.test_a-2.png") << "kept";
         },
         {"https://x.test/a"},
         {"x.test_a-3.png"}},
        {"a symbolic link of that name",
         [](const TempDir& dir, const std::filesystem::path& folder) {
             dir.Write("outside", "kept");
             std::filesystem::create_symlink(dir.path() / "outside", folder / "x.test_a.png");
             std::filesystem::create_symlink(dir.path() / "nowhere", folder / "x.test_a-2.png");
         },
         {"https://x.test/a"},
         {"x.test_a-3.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::filesystem::path folder = dir.MakeFolder("codes");
        c.prepare(dir, folder);
        for (const std::string& address : c.addresses) {
            EXPECT_EQ(cli::WriteQrPng(folder.string(), address), "");
        }
        for (size_t i = 0; i < c.pictures.size(); ++i) {
            EXPECT_EQ(AddressIn(folder / c.pictures[i]), c.addresses[i]) << c.pictures[i];
        }
        // What stood there is as it was, and no link was followed.
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.is_symlink() || ReadAll(entry.path()) == "kept") {
                continue;
            }
            EXPECT_NE(std::find(c.pictures.begin(), c.pictures.end(), entry.path().filename()),
                      c.pictures.end())
                << entry.path();
        }
        if (std::filesystem::exists(dir.path() / "outside")) {
            EXPECT_EQ(ReadAll(dir.path() / "outside"), "kept");
        }
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "nowhere"));
    }
}

TEST(CliQr, AFolderThatCannotHoldThePictureIsNamed) {
    TempDir dir;
    const std::filesystem::path file = dir.Write("file", "");
    EXPECT_EQ(cli::WriteQrPng((file / "codes").string(), "https://x.test/a"),
              "二维码图片无法保存：" + (file / "codes" / "x.test_a.png").string());
}

}  // namespace
}  // namespace brevix::test
