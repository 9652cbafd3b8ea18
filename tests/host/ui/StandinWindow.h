#pragma once

// The real window over a plug-in folder, with the loopback stand-ins of every service
// running: tern, plover and gannet, and is.gd, v.gd, da.gd and TinyURL over HTTPS.
#include <gtest/gtest.h>
#include <QTabWidget>
#include <QTest>

#include <filesystem>
#include <memory>
#include <optional>

#include "Charset.h"
#include "GeneratePage.h"
#include "PluginPage.h"
#include "ReportList.h"
#include "Standins.h"
#include "TempDir.h"
#include "WindowTestSupport.h"

namespace brevix::test {

class StandinWindow : public testing::Test {
  protected:
    // One set of stand-ins for every case that this process runs (each start makes its
    // certificates with openssl, which takes a while). CTest runs each case in a process of
    // its own, so there it is one set per case; the program run whole shares one.
    static void SetUpTestSuite() { services_ = std::make_unique<Services>(); }
    static void TearDownTestSuite() { services_.reset(); }
    void TearDown() override { shown_.reset(); }

    // Shows the program over the plug-in folder `folder`.
    void Show(const std::filesystem::path& folder) {
        ASSERT_TRUE(services_->ready) << "the stand-in services did not start";
        shown_.emplace(Utf8ToLocal(folder.string()));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    }
    // Copies of the shipped description files pointed at the stand-ins (as the demo makes
    // them), beside the library tern.
    static const std::filesystem::path& DescriptionFolder() { return services_->descriptions; }

    MainWindow& window() { return shown_->window(); }
    GeneratePage& generate() { return *window().GenerateTab(); }
    const ReportList& plugins() { return *window().PluginTab()->PluginList(); }

    bool WaitForStatus(const QString& text) { return test::WaitForStatus(window(), text, 60'000); }
    // Refreshes the plug-in list and goes back to the page "生成".
    void Refresh() {
        ASSERT_TRUE(RefreshPluginList(window(), 60'000));
        window().Tabs()->setCurrentIndex(0);
    }

  private:
    struct Services {
        Services() {
            dir.Copy(BREVIX_PLUGIN_DIR "/tern.dll", "DLL/tern.dll");
            ready = standins.Announced() == 4;  // three hosts and the certificate
        }
        TempDir dir;
        std::filesystem::path descriptions = dir.MakeFolder("DLL");
        StandinServices standins{
            BREVIX_SOURCE_DIR "/tools/standins.py",
            dir.path(),
            {"--descriptions-from", BREVIX_PLUGIN_DIR, "--descriptions-to", descriptions.string()}};
        bool ready = false;
    };
    static inline std::unique_ptr<Services> services_;

    std::optional<ShownProgram> shown_;
};

}  // namespace brevix::test
